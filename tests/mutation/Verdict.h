#pragma once
// The verdict on one run of the driver over a damaged file, against its run over the undamaged
// file: a damage or format message, output identical to the undamaged file's, or a success with
// other output only where nothing but row data was changed. Anything else is a problem, and so
// are a message that blames something else than the file (a column, a wrong password) and a
// failed open whose reported cause is not the code of the error it raised. Outcomes are told
// apart by their error codes, never by their texts.
#include <map>
#include <string>
#include <vector>

#include "mutation/ChildRun.h"

namespace mutation {

// The driver's "RESULT" line as key -> outcome ("ok:HASH", "empty", "error:TEXT", ...); empty
// when the output holds no such line.
std::map<std::string, std::string> parseResult(const std::string& output);

struct RunRecord {
    ChildEnd end;
    std::string output;  // the child's standard output
    std::string errors;  // its standard error
    bool sanitizerReport = false;
    bool databaseChanged = false;
};

struct Verdict {
    std::vector<std::string> problems;  // "cause: detail", empty when the run is good
    int errorItems = 0;                 // exports or scans that ended in a message
    int identicalItems = 0;             // that gave the undamaged file's output
    int changedDataItems = 0;           // that gave other output after a change of row data
    std::vector<std::string> messages;  // the messages seen, one per item that ended in one
};

// `label` names the damage (Variant::label); `otherOutputAllowed` is set when only row data
// changed, or what changed cannot be told from changed data (a renamed column's name is part
// of a scan's output); `renamed` when characters of column names changed.
Verdict judge(const std::map<std::string, std::string>& baseline, const RunRecord& run,
              const std::string& label, bool otherOutputAllowed, bool renamed,
              const std::string& password);

}  // namespace mutation
