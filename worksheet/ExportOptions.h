#pragma once
// How a result set is written: the choices an export makes besides its file and its rows.
namespace worksheet {

// The file formats an export writes; exportToFile() (ExportFile.h) picks the writer by it.
enum class OutputFormat {
    Xls,   // a bare BIFF record stream (ExportToWorksheet.h); the window writes only this
    Xlsx,  // an xlsx workbook of one sheet, texts in full Unicode (TypedExport.h)
    Csv,   // UTF-8 csv with the values as the xlsx holds them (TypedExport.h)
};

struct ExportOptions {
    // A first row of the column names. The export command always asks for it.
    bool withHeadings = true;
    OutputFormat format = OutputFormat::Xls;
};

}  // namespace worksheet
