#!/usr/bin/env bash
# Installs what is missing, builds, and runs the player on its demo project.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
bash "$top/tools/build.sh" release
exec "$top/build/app/velmoraplayer" --version
