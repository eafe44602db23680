#!/usr/bin/env bash
# Instructions of one record miss through the cache: runs bench_storage's
# MissesForCounting under callgrind, collecting only inside everymiss (one
# pass of misses over every card of the bench project, each reading,
# byte-swapping and unpacking a record and dropping the least recently used
# one), and divides by the misses it ran. Instruction counts hold on a
# loaded machine where times do not.
#   bench/storagemisses.sh [BUILD]     BUILD defaults to build
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
bench=$build/bench/bench_storage
[ -x "$bench" ] || { echo "storagemisses: no $bench (build the release folder)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" --toggle-collect='*everymiss*' \
  "$bench" --benchmark_filter='^MissesForCounting/' > "$out/stdout" 2> "$out/stderr" ||
  { cat "$out/stderr" >&2; exit 1; }
misses=$(sed -n 's/.*misses counted: \([0-9]*\).*/\1/p' "$out/stdout")
total=$(sed -n 's/^summary: \([0-9]*\).*/\1/p' "$out/callgrind.out")
[ -n "$misses" ] && [ -n "$total" ] || { echo "storagemisses: no count in the output" >&2; exit 1; }
echo "instructions a miss: $((total / misses)) ($total instructions, $misses misses)"
