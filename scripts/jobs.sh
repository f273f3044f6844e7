# shellcheck shell=bash disable=SC2034
# Sourced by the build and test scripts: how many jobs to run at once. CMAKE_BUILD_PARALLEL_LEVEL,
# when set, holds for the builds and (at most 8 of them) for the tests; otherwise one per core.
level=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
case $level in '' | *[!0-9]* | 0) level=$(nproc) ;; esac
build_jobs=$level
test_jobs=$level
if [ "$test_jobs" -gt 8 ]; then test_jobs=8; fi
