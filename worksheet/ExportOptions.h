#pragma once
// How a result set is written: the choices an export makes besides its file and its rows.
namespace worksheet {

// The file formats an export writes; exportToFile() (ExportFile.h) picks the writer by it.
enum class OutputFormat {
    Xls,  // a bare BIFF record stream (ExportToWorksheet.h)
};

struct ExportOptions {
    // A first row of the column names. The export command always asks for it.
    bool withHeadings = true;
    OutputFormat format = OutputFormat::Xls;
};

}  // namespace worksheet
