#!/usr/bin/env bash
# Configures and builds into ./build (or $CESURIX_BUILD) with Ninja.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${CESURIX_BUILD:-$here/build}
cmake -S "$here" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build"
