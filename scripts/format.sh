#!/usr/bin/env bash
# Formats every C++ source of the tree (src tests tools bench) in the style of
# .clang-format. With --check it changes nothing, lists the files that differ
# and fails when there are any.
#
# Formatters of other major versions lay some code out differently, so the
# check runs only with the expected one and is skipped (with a note) otherwise;
# formatting with another version needs MX_FORMAT_ANY_VERSION=1.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
expected_major=14
formatter=${CLANG_FORMAT:-clang-format}

check=0
case "${1:-}" in
--check) check=1 ;;
"") ;;
*) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

if ! command -v "$formatter" >/dev/null; then
  echo "format: $formatter not found (scripts/deps.sh installs it)" >&2
  exit 1
fi
major=$("$formatter" --version 2>/dev/null | sed -n 's/.*version \([0-9]*\)\..*/\1/p' || true)
if [ "$major" != "$expected_major" ]; then
  if [ "$check" = 1 ]; then
    echo "format: skipping the check, $formatter is version ${major:-unknown}, not $expected_major"
    exit 0
  fi
  if [ "${MX_FORMAT_ANY_VERSION:-0}" != 1 ]; then
    echo "format: $formatter is version ${major:-unknown}, not $expected_major; set MX_FORMAT_ANY_VERSION=1 to use it" >&2
    exit 1
  fi
fi

cd "$here"
list_sources() {
  find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z
}

if [ "$check" = 0 ]; then
  list_sources | xargs -0 -P "$(nproc)" -n 16 "$formatter" -i --style=file
  exit 0
fi

differing=$(list_sources | xargs -0 -P "$(nproc)" -n 16 sh -c '
  for f do "$0" --style=file "$f" | cmp -s - "$f" || echo "$f"; done' "$formatter" | sort)
if [ -n "$differing" ]; then
  echo "format: these files are not formatted (run scripts/format.sh):" >&2
  echo "$differing" >&2
  exit 1
fi
echo "format: every source is formatted"
