#!/usr/bin/env bash
# Configures and builds one build folder.
#   tools/build.sh [release|sanitize]
#   release   build/           gcc, RelWithDebInfo: the player, tests, benchmarks
#   sanitize  build-sanitize/  clang with AddressSanitizer and UBSan: the tests
#                              and the libFuzzer targets (tools/fuzz.sh runs them)
# "fuzz" is another name for sanitize. VELMORA_JOBS sets the parallel jobs
# (all processors by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
case "$kind" in
  release)  dir="$top/build"
            # Line tables are all a backtrace needs; full debug information
            # makes the player's code build a third slower.
            flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
                   -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG") ;;
  sanitize|fuzz)
            dir="$top/build-sanitize"
            # -O1 runs the suite and the fuzz targets several times faster
            # than -O0; line tables are all the sanitizers' reports need.
            flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
                   -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                   -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF) ;;
  *) echo "usage: $0 [release|sanitize]" >&2; exit 2 ;;
esac
# Configured again when the flags above change; a folder made with another
# compiler starts afresh, since CMake cannot change a folder's compiler.
stamp="$dir/velmora-configuration"
if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${flags[*]}" ]; then
  if [ "$kind" != release ] && [ -f "$dir/CMakeCache.txt" ] &&
     ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  echo "${flags[*]}" > "$stamp"
fi
cmake --build "$dir" -j "${VELMORA_JOBS:-$(nproc)}"
