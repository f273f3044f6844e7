#include "support/HeaderCases.h"

#include <vector>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/jet/JetHeader.h"
#include "support/FixturePasswords.h"
#include "support/JetBytes.h"

namespace testsupport {
namespace {

using data::errors::ErrorCode;

// A change of the creation date to `day`.
std::function<void(QByteArray&)> date(double day) {
    return [day](QByteArray& b) { setCreationDate(b, day); };
}

std::function<void(QByteArray&)> version(int value) {
    return [value](QByteArray& b) { b[kJetVersionAt] = char(value); };
}

// The engine name after the four leading bytes, with the version byte `value`.
std::function<void(QByteArray&)> signature(const char* name, int value) {
    return [name, value](QByteArray& b) {
        b.replace(kJetSignatureAt, int(std::strlen(name)), name);
        b[kJetVersionAt] = char(value);
    };
}

std::function<void(QByteArray&)> passwordByte(int offset, int xorValue) {
    return [offset, xorValue](QByteArray& b) {
        b[kJetPasswordAt + offset] = char(b[kJetPasswordAt + offset] ^ xorValue);
    };
}

}  // namespace

void setCreationDate(QByteArray& bytes, double day) {
    // The header's mask is a plain XOR: the stored bytes change as the unmasked ones do.
    std::vector<unsigned char> page(data::jet::kJet4Format.pageSize);
    std::memcpy(page.data(), bytes.constData(), page.size());
    data::jet::unmaskHeader(data::jet::kJet4Format, page.data());
    unsigned char wanted[8];
    std::memcpy(wanted, &day, sizeof wanted);
    for (int i = 0; i < 8; ++i)
        bytes[kJetCreationDateAt + i] = char(bytes[kJetCreationDateAt + i] ^
                                             page[std::size_t(kJetCreationDateAt + i)] ^ wanted[i]);
}

const std::vector<HeaderCase>& headerCases() {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    static const std::vector<HeaderCase> cases = {
        // Creation dates no file can have: damage, whatever the password bytes then decode to
        // and whatever password is given.
        {"date +inf", "club.mdb", kClubPassword, date(inf), ErrorCode::Damaged},
        {"date +inf, wrong password", "club.mdb", kWrongClubPassword, date(inf),
         ErrorCode::Damaged},
        {"date -inf", "club.mdb", kClubPassword, date(-inf), ErrorCode::Damaged},
        {"date NaN", "club.mdb", "", date(nan), ErrorCode::Damaged},
        {"date 1e9", "club.mdb", kClubPassword, date(1e9), ErrorCode::Damaged},
        {"date 1e9, no password given", "club.mdb", "", date(1e9), ErrorCode::Damaged},
        {"date 10000-01-01", "club.mdb", kClubPassword, date(2958466), ErrorCode::Damaged},
        {"date before 1899-12-30", "club.mdb", kClubPassword, date(-1), ErrorCode::Damaged},
        {"no password, date +inf", "club-nopass.mdb", "", date(inf), ErrorCode::Damaged},
        {"no password, date 1e9", "club-nopass.mdb", "", date(1e9), ErrorCode::Damaged},
        {"no password, date 10000-01-01, a password given", "club-nopass.mdb", kClubPassword,
         date(2958466), ErrorCode::Damaged},
        // Version bytes of a file signed "Standard Jet DB".
        {"version Jet 3", "club.mdb", kClubPassword, version(0), ErrorCode::NotJet4Jet3},
        {"version Jet 4", "club.mdb", kClubPassword, version(1), std::nullopt},
        {"version 2", "club.mdb", kClubPassword, version(2), ErrorCode::NotJet4UnknownFormat},
        {"version 3", "club-nopass.mdb", "", version(3), ErrorCode::NotJet4UnknownFormat},
        {"version 5", "club.mdb", kClubPassword, version(5), ErrorCode::NotJet4UnknownFormat},
        {"version 0x80", "club.mdb", "", version(0x80), ErrorCode::NotJet4UnknownFormat},
        {"version 0xff", "club.mdb", kClubPassword, version(0xff), ErrorCode::NotJet4UnknownFormat},
        // Signatures: ACE only where the file is signed so.
        {"ACE signature, version 2", "club.mdb", kClubPassword, signature("Standard ACE DB", 2),
         ErrorCode::NotJet4Ace},
        {"ACE signature, version 1", "club-nopass.mdb", "", signature("Standard ACE DB", 1),
         ErrorCode::NotJet4Ace},
        {"other engine name", "club.mdb", kClubPassword, signature("Standard Jet DX", 1),
         ErrorCode::NotJet4UnknownFormat},
        {"leading bytes changed", "club.mdb", kClubPassword, [](QByteArray& b) { b[1] = char(2); },
         ErrorCode::NotJet4UnknownFormat},
        // Password bytes no password can have are damage, never a wrong password.
        {"byte after the password's end", "club.mdb", kClubPassword, passwordByte(30, 0x41),
         ErrorCode::Damaged},
        {"control character in the password", "club-nopass.mdb", "", passwordByte(0, 0x07),
         ErrorCode::Damaged},
        // What a good header gives.
        {"right password", "club.mdb", kClubPassword, [](QByteArray&) {}, std::nullopt},
        {"wrong password", "club.mdb", kWrongClubPassword, [](QByteArray&) {},
         ErrorCode::WrongPassword},
        {"no password given", "club.mdb", "", [](QByteArray&) {}, ErrorCode::PasswordMissing},
        {"no password, any given", "club-nopass.mdb", "x", [](QByteArray&) {}, std::nullopt},
    };
    return cases;
}

}  // namespace testsupport
