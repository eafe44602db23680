#!/usr/bin/env bash
# Installs what is missing, builds, and runs the player on its demo project:
# in a window when a display is available, otherwise headless, writing what
# the screen shows to build/demo.png.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
bash "$top/tools/build.sh" release
player="$top/build/app/velmoraplayer"
demo=()
for candidate in "$top/build/demo/Demo.vl45" "$top/build/demo/demo.vl45"; do
  if [ -f "$candidate" ]; then demo=("$candidate"); break; fi
done
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${VELMORA_HOST:-}" != "headless" ]; then
  exec "$player" "${demo[@]}"
fi
"$player" --headless --quit --screenshot "$top/build/demo.png" "${demo[@]}" 'put "Velmora Player"'
echo "The player ran headless; what it showed is in build/demo.png"
