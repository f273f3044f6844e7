#!/usr/bin/env bash
# The window's module is loaded with its own libraries looked in first (app/Modules.h). The
# program keeps its own copy of some of the standard libraries' objects (copy relocations);
# the module and its libraries then find the libraries' originals instead. That is harmless for
# what never changes after the start (the stdio pointers, a type's identity and table, an empty
# tag) and for the C library's single-thread flag, which the C library keeps in both places;
# anything else, a stream object above all (constructed in the program's copy only), would be a
# different and broken object in the window.
#     check_window_bindings.sh PROGRAM WINDOW_MODULE
set -euo pipefail
program=$1
module=$2
for f in "$program" "$module"; do [ -f "$f" ] || { echo "missing: $f"; exit 1; }; done
copies=$(readelf -rW "$program" | awk '$3 == "R_X86_64_COPY" {print $5}' | sed 's/@.*//' | sort -u)
[ -n "$copies" ] || { echo "no copy relocation in $program"; exit 0; }
harmless='^(stdin|stdout|stderr|__libc_single_threaded|_ZSt7nothrow|_ZTI.*|_ZTV.*|_ZTS.*)$'
libraries=$(ldd "$module" | awk '$2 == "=>" && $3 ~ /^\// {print $3}')
status=0
for object in "$module" $libraries; do
    used=$(nm -D --undefined-only "$object" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
    bad=$(comm -12 <(printf '%s\n' "$copies") <(printf '%s\n' "$used") | grep -Ev "$harmless" || true)
    if [ -n "$bad" ]; then
        echo "$object uses the program's copies of: $(echo $bad)"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "the window's module and its $(echo $libraries | wc -w) libraries use no copy but harmless ones"
exit "$status"
