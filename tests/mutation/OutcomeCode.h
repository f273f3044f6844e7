#pragma once
// How the driver's verdict line names the code of an error: "D" and the number of the data
// layer's code, "W" and the number of the worksheet's. The verdict compares these, never texts.
#include <string>

#include "data/errors/ErrorCode.h"

namespace mutation {

inline std::string outcomeCode(data::errors::ErrorCode code) {
    return "D" + std::to_string(static_cast<int>(code));
}

// The worksheet's codes by number, so that this header needs only the data layer's enum.
inline std::string worksheetOutcomeCode(int code) { return "W" + std::to_string(code); }

}  // namespace mutation
