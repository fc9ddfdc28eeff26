#!/usr/bin/env bash
# Installs what is missing, builds the game (release) and runs it: in a window when a display
# is there, otherwise as a headless demo that writes screenshots to out/screenshots/.
# Extra arguments go to the game (see README for the options).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset release -DMB_BUILD_BENCH=OFF >/dev/null
cmake --build --preset release --target makeover-battle -j"$(nproc)"
game=build/release/bin/makeover-battle
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi
echo "No display: running the headless demo; screenshots go to out/screenshots/"
mkdir -p out/screenshots
exec "$game" --headless --demo --screenshots out/screenshots --data-dir out/demo-data "$@"
