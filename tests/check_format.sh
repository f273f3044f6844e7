#!/usr/bin/env bash
# Fails when clang-format, with the repository's own .clang-format, would change any C++ source.
# Usage: check_format.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail
clang_format=$1
cd "$2"
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked and new (not ignored) sources; build folders are ignored.
  while IFS= read -r -d '' f; do
    [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  while IFS= read -r -d '' f; do
    files+=("$f")
  done < <(find . \( -name 'build' -o -name 'build-*' -o -name '.git' \) -prune -o \
                \( -name '*.cpp' -o -name '*.h' \) -type f -print0)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "no C++ sources found in $PWD" >&2
  exit 1
fi
"$clang_format" --dry-run -Werror --style=file "${files[@]}"
echo "${#files[@]} sources are formatted"
