#!/usr/bin/env bash
# Installs what is missing, builds, and runs the player on its demo project
# (made at build time from demo/demo.txt): in a window when a display is
# available, otherwise headless, where it shows the first card, clicks
# "Start the tour" and writes what the screen showed before and after.
# Each run opens a fresh copy of the demo, so that what an earlier run
# changed in it (a zoomed window, a field's text) is not seen again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
bash "$top/tools/build.sh" release
player="$top/build/app/velmoraplayer"
fresh=$(mktemp -d "${TMPDIR:-/tmp}/velmora-demo.XXXXXX")
trap 'rm -rf "$fresh"' EXIT
# The project with its sidecar (its Finder information), when it has one.
cp "$top/build/demo/Demo.vl45" "$fresh/"
if [ -e "$top/build/demo/._Demo.vl45" ]; then cp "$top/build/demo/._Demo.vl45" "$fresh/"; fi
demo="$fresh/Demo.vl45"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${VELMORA_HOST:-}" != "headless" ]; then
  "$player" "$demo"
  exit
fi
# The demo window's content starts at (256, 120) on the 1024 x 768 screen;
# "Start the tour" lies 256 pixels right of that and 270 down.
script="$fresh/demo-run.txt"
# The first steps pass while the player starts; the screen shows the window
# once the event loop has run with the mouse moving.
cat > "$script" <<SCRIPT
wait 30
move 600 600
wait 10
move 610 600
wait 30
screenshot $top/build/demo-welcome.png
click 512 390
wait 30
screenshot $top/build/demo-tour.png
SCRIPT
"$player" --headless --quit --script "$script" "$demo"
echo "The player ran the demo headless; what it showed is in:"
echo "  $top/build/demo-welcome.png (the first card)"
echo "  $top/build/demo-tour.png (the next card, after a click on \"Start the tour\")"
