#!/usr/bin/env bash
# Checks that code includes no stand-in header (a header whose name ends in
# "standin.h"): a stand-in's calls are declared in the header of the module
# that will replace it, so that no caller changes when the real code comes.
# Stand-in files (names holding "standin") may include stand-in headers. The
# includes that were there before the rule are listed in
# tools/standinheaders.allow ("file header" a line); that list may only shrink.
#   tools/standinheaders.sh [SOURCE-FOLDER]
# Fails on an include that is neither allowed nor in a stand-in file; names
# the entries of the list that no longer hold, so they can be deleted.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
allow="$top/tools/standinheaders.allow"
cd "$top"
found=$(grep -rE --include='*.cpp' --include='*.h' --include='*.c' --exclude-dir='build*' --exclude-dir='.git' \
          '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*standin\.h"' . |
        sed -E 's|^\./||; s|^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*$|\1 \2|' |
        awk '{ base = $1; sub(/.*\//, "", base); if (base !~ /standin/) print }' | sort -u)
listed=$(grep -vE '^[[:space:]]*(#|$)' "$allow" | sort -u)
bad=$(comm -23 <(printf '%s\n' "$found" | sed '/^$/d') <(printf '%s\n' "$listed"))
gone=$(comm -13 <(printf '%s\n' "$found" | sed '/^$/d') <(printf '%s\n' "$listed"))
if [ -n "$gone" ]; then
  printf '%s\n' "$gone" | sed 's/^/note: no longer included, delete from tools\/standinheaders.allow: /'
fi
if [ -n "$bad" ]; then
  printf '%s\n' "$bad" | sed 's/^/stand-in header included (declare the calls in the owner'"'"'s real header): /'
  exit 1
fi
echo "no new include of a stand-in header"
