#pragma once
// Page 0 of the club files changed in one header field each (creation date, version byte,
// signature, password bytes), with the cause the open must decide for each: the suites of the
// data layer check it through the open, those of the program through its diagnostics line.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "data/errors/ErrorCode.h"

namespace testsupport {

struct HeaderCase {
    const char* name;
    const char* fixture;   // "club.mdb" (password kClubPassword) or "club-nopass.mdb"
    const char* password;  // the password the open is given
    std::function<void(QByteArray&)> change;
    std::optional<data::errors::ErrorCode> cause;  // none: the file opens
};

const std::vector<HeaderCase>& headerCases();

// `bytes` with the unmasked creation date of page 0 made `day` (days since 1899-12-30).
void setCreationDate(QByteArray& bytes, double day);

}  // namespace testsupport
