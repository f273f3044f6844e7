// The xlsx writer's module: the worksheet layer's xlsx file (worksheet/XlsxFile.cpp, linked into
// this module alone) and libxlsxwriter with it; the layers' own code comes from the program.
#include "app/XlsxModule.h"

#include "worksheet/XlsxFile.h"

extern "C" __attribute__((visibility("default"))) worksheet::XlsxFileMaker raceexport_xlsx_maker() {
    return &worksheet::makeXlsxFile;
}
