#!/usr/bin/env bash
# Checks the subsystem libraries for a stand-in that shares a name with
# another definition: a function or variable defined by a stand-in object (a
# source whose file name holds "standin") that any other object also defines,
# compared by name alone, so that two definitions with different parameter
# types (overloads, which the linker keeps apart) are caught as well.
#   tools/onedefinition.sh LIBRARY.a...
# Prints each such name with the objects that define it, and fails.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 library.a..." >&2
  exit 2
fi
# nm -A prints "library.a:object.o:address type name" (the name demangled).
# Only global definitions count (T text, D data, B zeroed data, R read-only);
# inline functions and templates are weak (W, V, u) and legitimately defined
# by many objects. A function's name is its demangled name without the
# parameter list.
nm -A -C --defined-only "$@" | awk '
  $2 !~ /^[TDBR]$/ { next }
  {
    where = $1
    sub(/:[0-9a-fA-F]+$/, "", where)
    sub(/^.*\//, "", where)
    name = $0
    sub(/^[^ ]+ [^ ]+ /, "", name)
    cut = index(name, "(")
    if (cut > 1) name = substr(name, 1, cut - 1)
    key = name SUBSEP where
    if (key in seen) next
    seen[key] = 1
    count[name]++
    objects[name] = objects[name] " " where
    if (where ~ /standin\.c(pp)?\.o$/) standin[name] = 1
  }
  END {
    bad = 0
    for (name in standin) {
      if (count[name] < 2) continue
      printf "one definition: %s is defined by a stand-in and elsewhere:%s\n", name, objects[name]
      bad = 1
    }
    exit bad
  }'
