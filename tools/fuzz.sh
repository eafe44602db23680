#!/usr/bin/env bash
# Builds the libFuzzer targets (they live in the sanitizer build, clang) and
# runs each for a few seconds, as many at once as there are processors
# (VELMORA_JOBS sets it): every target gets the same seconds however many run.
#   tools/fuzz.sh [seconds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-5}
bash "$top/tools/setup.sh"
bash "$top/tools/build.sh" sanitize
build="$top/build-sanitize"
# Leaks inside system libraries are not the targets' own (tools/lsan.supp).
export LSAN_OPTIONS=suppressions="$top/tools/lsan.supp":print_suppressions=0
export top build seconds

# Runs one target on its corpus, its seeds and its dictionary; a failure
# leaves NAME.failed beside the corpus.
fuzzone() {
  local target=$1 name corpus
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  rm -f "$corpus.failed"
  local seeds=() dict=()
  [ -d "$top/fuzz/seeds/${name#fuzz_}" ] && seeds=("$top/fuzz/seeds/${name#fuzz_}")
  [ -f "$top/fuzz/${name#fuzz_}.dict" ] && dict=(-dict="$top/fuzz/${name#fuzz_}.dict")
  echo "fuzz: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -print_final_stats=0 "${dict[@]}" "$corpus" "${seeds[@]}" >"$corpus.log" 2>&1; then
    touch "$corpus.failed"
  fi
}
export -f fuzzone

shopt -s nullglob
targets=()
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets in $build/fuzz" >&2; exit 1; }
printf '%s\n' "${targets[@]}" | xargs -P "${VELMORA_JOBS:-$(nproc)}" -I{} bash -c 'fuzzone "$1"' _ {} || true

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$(basename "$target")"
  if [ -f "$corpus.failed" ]; then
    echo "fuzz: $(basename "$target") FAILED"; tail -50 "$corpus.log"; status=1
  fi
done
echo "fuzz: ${#targets[@]} targets, ${seconds}s each"
exit $status
