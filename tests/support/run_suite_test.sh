#!/usr/bin/env bash
# The suite runner's exit statuses: a pass, a pass with absent files (77), a failure with or
# without absent files, a crash.
runner="$(dirname "$0")/../run_suite.sh"
problems=0
check() {
    local expected=$1 script=$2
    bash "$runner" bash -c "$script" >/dev/null
    local got=$?
    if [ "$got" -ne "$expected" ]; then
        echo "FAIL: '$script' gave $got, expected $expected"
        problems=1
    fi
}
skipLine='echo "SKIP   : TestX::y() ../shared/fixtures/real is absent: not checked"'
check 0 'echo "PASS   : TestX::y()"'
check 77 "$skipLine"
check 1 "$skipLine; echo 'FAIL!  : TestX::z() wrong'; exit 1"
check 3 'exit 3'
check 0 'echo "SKIP   : TestX::y() no reason to skip here"'
check 134 "$skipLine; kill -ABRT \$\$"
exit "$problems"
