#pragma once
// The passwords of the fixture databases. Only club.mdb has one; club-nopass.mdb, types.mdb,
// big.mdb and the Access-written files under real/ have none and open with any password.
// Plain C++, so that the suites that do not use Qt (the mutation test) include it too.

namespace testsupport {

// The password of club.mdb (and of the club databases built from it).
inline constexpr char kClubPassword[] = "gezi2009";
// A wrong password for club.mdb: its own with the last digit changed.
inline constexpr char kWrongClubPassword[] = "gezi2010";

}  // namespace testsupport
