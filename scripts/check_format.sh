#!/usr/bin/env bash
# Fails when a C++ file that git knows of is not formatted by the project's .clang-format. Reads the
# files as they are in the work tree; changes nothing (clang-format -i on a file fixes it).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
files=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] && files+=("$file") # a file deleted but not yet committed is skipped
done < <(git ls-files -z -- '*.cpp' '*.hpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "Some files are not clang-formatted (above); run: clang-format -i FILE..." >&2
  exit 1
fi
echo "Format check: ${#files[@]} files formatted"
