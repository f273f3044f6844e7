#!/usr/bin/env bash
# Fails when a C++ source of the tests or the fuzz target spells out one of the passwords of
# tests/support/FixturePasswords.h (the club database's, the wrong one the tests try) instead of
# using its constant.
# Usage: check_fixture_passwords.sh SOURCE_DIR
set -euo pipefail
cd "$1"
constants=tests/support/FixturePasswords.h
passwords=$(sed -n -E 's/^inline constexpr char (k[A-Za-z]+Password)\[\] = "([^"]+)";$/\1 \2/p' \
  "$constants")
if [ -z "$passwords" ]; then
  echo "$constants: no passwords found" >&2
  exit 1
fi
status=0
while read -r name password; do
  if grep -rnF --include='*.cpp' --include='*.h' "$password" tests fuzz | grep -v "^$constants:"
  then
    echo "the lines above spell out a password of $constants: use testsupport::$name" >&2
    status=1
  fi
done <<<"$passwords"
[ "$status" -eq 0 ] && echo "no test spells out a fixture password"
exit "$status"
