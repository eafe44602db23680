#!/usr/bin/env bash
# Builds the player with clang's source-based coverage (build-coverage/), runs
# every test, and reports the lines of the player's code that ran: a line per
# folder, then the whole. Not part of CI.
#   tools/coverage.sh [--files]     --files: a line per source file as well
# The full report (llvm-cov's) is in build-coverage/coverage/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build-coverage"
bash "$top/tools/setup.sh"
flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g0" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g0"
       -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_COVERAGE=ON -DVELMORA_BENCH=OFF
       -DCMAKE_EXE_LINKER_FLAGS="-Wl,--allow-multiple-definition")
# Test programs define routines the player exports to its plug-ins
# (vltemporaryfolder, vlshowpoof) as their own; in this build the link can
# pull in the player's definitions as well, and the test's own,
# which come first, must win as they do in the other builds.
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
cmake --build "$dir" -j "${VELMORA_JOBS:-$(nproc)}"

out="$dir/coverage"
rm -rf "$out"
mkdir -p "$out/profiles"
# One profile pool per program (%m), shared by all its processes: the tests
# start many players and plug-ins.
export LLVM_PROFILE_FILE="$out/profiles/%4m.profraw"
(cd "$dir" && ctest -j "${VELMORA_JOBS:-$(nproc)}" --output-on-failure) || echo "coverage: some tests failed; the figures count what ran" >&2
llvm-profdata merge -sparse "$out"/profiles/*.profraw -o "$out/all.profdata"

# Every program and plug-in that carries coverage.
objects=()
while IFS= read -r file; do
  if llvm-objdump --section-headers "$file" 2>/dev/null | grep -q __llvm_covmap; then
    objects+=(-object "$file")
  fi
done < <(find "$dir" -type f \( -name 'test_*' -o -name velscripttest -o -name velmoraplayer -o -name '*.so' \) -perm -u+x)
# Sources are named from the build folder (build-coverage/../foundation/...):
# only what lies inside a build folder itself is generated.
ignore='(^|/)(tests|tools|fuzz|bench)/|(^|/)build[^/]*/[^.]|^/usr/'
llvm-cov report "${objects[@]:1}" -instr-profile="$out/all.profdata" -ignore-filename-regex="$ignore" \
  >"$out/files.txt"

# llvm-cov's table, a row per file: name; regions, missed, cover;
# functions, missed, executed; lines, missed, cover; branches, missed, cover.
# The lines of the player's code, per top folder.
awk -v top="$top/" -v files="${1:-}" '
  $1 ~ /\.(cpp|h|c)$/ && NF >= 10 {
    path = $1; sub("^" top, "", path); sub("^(\\.\\./)+", "", path)
    n = split(path, part, "/"); folder = n > 1 ? part[1] : "."
    lines[folder] += $8; missed[folder] += $9
    if (files == "--files") printf "  %-58s %6d lines %6.1f%%\n", path, $8, $8 ? 100 * ($8 - $9) / $8 : 0
  }
  END {
    for (f in lines) {
      all += lines[f]; allmissed += missed[f]
      printf "%-14s %8d lines %8d run %6.1f%%\n", f, lines[f], lines[f] - missed[f], 100 * (lines[f] - missed[f]) / lines[f] | "sort"
    }
    close("sort")
    printf "%-14s %8d lines %8d run %6.1f%%\n", "all", all, all - allmissed, 100 * (all - allmissed) / all
  }' "$out/files.txt" | tee "$out/summary.txt"
