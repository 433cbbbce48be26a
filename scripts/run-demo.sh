#!/usr/bin/env bash
# Starts Cesurix on the bundled demo InDesign session: the window when a display is
# available, otherwise the headless check of the demo book.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${CESURIX_BUILD:-$here/build}
session=$here/samples/demo/session.json

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/app/cesurix" ]; then
  exec "$build/app/cesurix" --session "$session"
fi
if [ -x "$build/app/cesurix" ]; then
  echo "No display: running the headless check of the demo book instead of the window." >&2
else
  echo "The window is not built (-DCESURIX_GUI=ON): running the headless check of the demo book." >&2
fi
out=$(mktemp -d)
"$build/app/cesurix-check" --session "$session" book --save --out "$out"
echo "The three list files are in $out" >&2
