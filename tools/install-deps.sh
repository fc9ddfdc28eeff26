#!/usr/bin/env bash
# Installs the Debian packages the game needs, by name, and only those that are missing.
#   tools/install-deps.sh            build and run the game
#   tools/install-deps.sh --tests    ... and run the tests (adds the window-test tools)
#   tools/install-deps.sh --bench    ... and build the benchmarks (adds OpenCV)
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
          libsqlite3-dev sqlite3 nlohmann-json3-dev fonts-dejavu-core)
for arg in "$@"; do
  case "$arg" in
    --tests) packages+=(libgtest-dev libgmock-dev xvfb xauth xdotool) ;;
    --bench) packages+=(libbenchmark-dev libopencv-dev) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
else
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
