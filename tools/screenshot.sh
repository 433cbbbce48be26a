#!/usr/bin/env bash
# Takes the README's pictures on the demo session under a virtual X display, in English and in
# Dutch: the list after "Check book", the options menu, and a question box (About). They go to
# docs/screenshots/ (or the folder given) as <language>-list.png, -menu.png and -box.png.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${CESURIX_BUILD:-$here/build}
out=${1:-$here/docs/screenshots}

if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: install the xvfb package (scripts/install-deps.sh)." >&2
  exit 1
fi
if [ ! -x "$build/app/cesurix" ]; then
  echo "$build/app/cesurix is not built: configure with -DCESURIX_GUI=ON and build it." >&2
  exit 1
fi
mkdir -p "$out"
for lang in en nl; do
  for view in list menu box; do
    case $view in
      list) what=window ;;
      *) what=$view ;;
    esac
    xvfb-run -a -s "-screen 0 1280x800x24" \
      "$build/app/cesurix" --session "$here/samples/demo/session.json" --lang "$lang" \
      --check-book-on-start --screenshot "$out/$lang-$view.png" --screenshot-of "$what" 2> >(grep -v '^host: ' >&2)
    echo "Saved $out/$lang-$view.png" >&2
  done
done
