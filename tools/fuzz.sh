#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a few seconds.
#   tools/fuzz.sh [seconds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-5}
bash "$top/tools/setup.sh"
bash "$top/tools/build.sh" fuzz
# Leaks inside system libraries are not the targets' own (tools/lsan.supp).
export LSAN_OPTIONS=suppressions="$top/tools/lsan.supp":print_suppressions=0
shopt -s nullglob
status=0
for target in "$top"/build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$top/build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$top/fuzz/seeds/${name#fuzz_}" ] && seeds=("$top/fuzz/seeds/${name#fuzz_}")
  dict=()
  [ -f "$top/fuzz/${name#fuzz_}.dict" ] && dict=(-dict="$top/fuzz/${name#fuzz_}.dict")
  echo "fuzz: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -print_final_stats=0 "${dict[@]}" "$corpus" "${seeds[@]}" >"$corpus.log" 2>&1; then
    echo "fuzz: $name FAILED"; tail -50 "$corpus.log"; status=1
  fi
done
exit $status
