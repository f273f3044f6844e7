#pragma once
// What the xlsx writer's module (raceexport-xlsx.so, app/XlsxModule.cpp) gives the program: the
// maker of the xlsx file's writer (worksheet/XlsxFile.h) with libxlsxwriter, loaded only when an
// xlsx file is written (app/XlsxModuleLoader.h).

// The module's one entry, found by this name: a function of no argument that returns the maker
// (worksheet::XlsxFileMaker).
inline constexpr const char* xlsxModuleEntry = "raceexport_xlsx_maker";
