#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   tools/test.sh             the normal build
#   tools/test.sh --sanitize  the same suite under AddressSanitizer and UBSan
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
kind=release
dir="$top/build"
if [ "${1:-}" = "--sanitize" ]; then
  kind=sanitize
  dir="$top/build-sanitize"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions="$top/tools/lsan.supp":print_suppressions=0
fi
bash "$top/tools/build.sh" "$kind"
cd "$dir"
ctest --output-on-failure -j "${VELMORA_JOBS:-$(nproc)}"
