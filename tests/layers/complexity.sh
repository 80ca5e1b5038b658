#!/bin/sh
# Fails when a function of engine/, game/ or platform/ is too complex to read in one go: a
# complexity above 30 or more than 100 lines, as pmccabe counts them (its modified cyclomatic
# complexity, where a switch counts once however many cases it has). The content
# generators (content/) are not checked. Lists every such function.
#
#   tests/layers/complexity.sh SOURCE_DIR
#
# Exits 77 (ctest's "skipped") with a line saying so when pmccabe is not installed.
set -eu

root=${1:?usage: complexity.sh SOURCE_DIR}
max_complexity=30
max_lines=100

if ! command -v pmccabe >/dev/null 2>&1; then
  echo "skipped: pmccabe is not installed (Debian package pmccabe, in the Makefile's DEB_PACKAGES)"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/complexity.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cd "$root"
# pmccabe reads files one at a time (a file it cannot parse would stop a longer run), and it
# does not know C++17's nested namespace names: `namespace mb::ui {` is read as `mb__ui`.
find engine game platform -name '*.cpp' -o -name '*.h' | sort | while read -r file; do
  sed -E 's/^([[:space:]]*namespace[[:space:]]+[A-Za-z_0-9]+)::([A-Za-z_0-9:]+)/\1__\2/' \
    "$file" >"$scratch/source.cpp"
  pmccabe "$scratch/source.cpp" 2>/dev/null | sed "s|$scratch/source.cpp|$file|" || true
done >"$scratch/all"

# Columns: modified complexity, complexity, statements, first line, lines, where: name.
awk -F '\t' -v c="$max_complexity" -v l="$max_lines" \
  '$1 + 0 > c || $5 + 0 > l { sub(/__/, "::", $6); printf "%s\tcomplexity %d, %d lines\n", $6, $1, $5 }' \
  "$scratch/all" >"$scratch/over"

checked=$(wc -l <"$scratch/all")
if [ -s "$scratch/over" ]; then
  echo "$(wc -l <"$scratch/over") of $checked functions are above complexity $max_complexity or $max_lines lines; split them into functions with one job each:"
  sort "$scratch/over"
  exit 1
fi
echo "all $checked functions are within complexity $max_complexity and $max_lines lines"
