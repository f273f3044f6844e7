#pragma once
// The program's own icon, shipped as a resource.
#include <QIcon>

// The program's own 32 x 32, 16-colour icon: a floppy disk going into a drive, a cyan arrow
// pointing up.
QIcon programIcon();
