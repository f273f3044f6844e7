#!/usr/bin/env bash
# Fails when a suite's test class is not named Test<Name>. A suite, tests/**/tst_*.cpp, runs its
# class through QTEST_MAIN (or its GUILESS and APPLESS forms) or through QTest::qExec in a main
# of its own; every such class has the one prefix.
# Usage: check_test_classes.sh SOURCE_DIR
set -euo pipefail
cd "$1/tests"
status=0
suites=0
while IFS= read -r -d '' file; do
  suites=$((suites + 1))
  names=$(sed -n -E 's/.*QTEST_(GUILESS_|APPLESS_)?MAIN\(([A-Za-z0-9_:]+)\).*/\2/p' "$file")
  for object in $(sed -n -E 's/.*QTest::qExec\(&([A-Za-z0-9_]+).*/\1/p' "$file"); do
    names+=" $(sed -n -E "s/^ *([A-Za-z0-9_:]+) +$object( *\{\})?;.*/\1/p" "$file")"
  done
  if [ -z "${names// /}" ]; then
    echo "$file: no test class found (QTEST_MAIN or QTest::qExec)" >&2
    status=1
  fi
  for name in $names; do
    case ${name##*::} in
      Test[A-Z]*) ;;
      *) echo "$file: the test class $name: name it Test<Name>, as every suite's class is" >&2
         status=1 ;;
    esac
  done
done < <(find . -name 'tst_*.cpp' -print0)
[ "$status" -eq 0 ] && echo "the test classes of all $suites suites are named Test<Name>"
exit "$status"
