#!/usr/bin/env bash
# Instructions of each interpreter workload against its Tcl twin, under
# callgrind: a workload of bench/scripts is the count of two runs less that
# of one (bench_velscript --run NAME 2, 1; tclsh sourcing the twin and
# calling bench twice, once); a workload of bench/scripts/scale the count at
# SIZE less that at 1 (--runscale). What start-up and loading cost cancels
# out. Instruction counts hold on a loaded machine where times do not.
#   bench/velscriptcounts.sh [BUILD] [SIZE]   BUILD defaults to build, SIZE to 100000
#   WORKLOADS="3-appendlines" SCALED="5-itemi" bench/velscriptcounts.sh   some of them
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
size=${2:-100000}
bench=$build/bench/bench_velscript
scripts=$top/bench/scripts
[ -x "$bench" ] || { echo "velscriptcounts: no $bench (build the release folder)" >&2; exit 2; }
command -v tclsh > /dev/null || { echo "velscriptcounts: no tclsh" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
  valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" "$@" > /dev/null 2> "$out/stderr" ||
    { cat "$out/stderr" >&2; exit 1; }
  sed -n 's/^summary: \([0-9]*\).*/\1/p' "$out/callgrind.out"
}
tclruns() {
  printf 'source {%s}\nfor {set k 0} {$k < %d} {incr k} {bench}\n' "$1" "$2" > "$out/runs.tcl"
  count tclsh "$out/runs.tcl"
}
tclsized() {
  printf 'set N %d\nsource {%s}\nbench\n' "$2" "$1" > "$out/sized.tcl"
  count tclsh "$out/sized.tcl"
}
names() { for f in "$1"/*.vs; do basename "$f" .vs; done; }
line() { awk -v n="$1" -v v="$2" -v t="$3" 'BEGIN { printf "%-24s %14.0f %14.0f %7.3f\n", n, v, t, v / t }'; }
printf "%-24s %14s %14s %7s\n" workload Velscript Tcl ratio
for w in ${WORKLOADS-$(names "$scripts")}; do
  v=$(($(count "$bench" --run "$w" 2) - $(count "$bench" --run "$w" 1)))
  t=$(($(tclruns "$scripts/$w.tcl" 2) - $(tclruns "$scripts/$w.tcl" 1)))
  line "$w" "$v" "$t"
done
for w in ${SCALED-$(names "$scripts/scale")}; do
  v=$(($(count "$bench" --runscale "$w" "$size") - $(count "$bench" --runscale "$w" 1)))
  t=$(($(tclsized "$scripts/scale/$w.tcl" "$size") - $(tclsized "$scripts/scale/$w.tcl" 1)))
  line "$w@$size" "$v" "$t"
done
