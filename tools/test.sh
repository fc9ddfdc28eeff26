#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   tools/test.sh          debug build
#   tools/test.sh --asan   AddressSanitizer + UndefinedBehaviorSanitizer build
set -euo pipefail
cd "$(dirname "$0")/.."
preset=debug
[ "${1:-}" = "--asan" ] && preset=asan
tools/install-deps.sh --tests
jobs="$(nproc)"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --preset "$preset" -j"$jobs"
