#pragma once
// The program's xlsx writer: the worksheet layer's loader (worksheet/XlsxFileLoader.h) that loads
// the xlsx module at the first xlsx export, so that a run that writes none maps neither it nor
// libxlsxwriter. A module that is missing or cannot be loaded fails that export, with its path
// in the error's text; xls and csv exports do not need it.

// Installs the loader; called once at the program's start.
void useXlsxModule();
