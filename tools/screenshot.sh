#!/usr/bin/env bash
# Saves a picture of the window after "Check book" on the demo session (docs/screenshot.png, or
# the file given), taken under a virtual X display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${CESURIX_BUILD:-$here/build}
out=${1:-$here/docs/screenshot.png}

if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: install the xvfb package (scripts/install-deps.sh)." >&2
  exit 1
fi
if [ ! -x "$build/app/cesurix" ]; then
  echo "$build/app/cesurix is not built: configure with -DCESURIX_GUI=ON and build it." >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/app/cesurix" --session "$here/samples/demo/session.json" \
  --check-book-on-start --screenshot "$out"
echo "Saved $out" >&2
