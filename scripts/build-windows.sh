#!/usr/bin/env bash
# Cross-builds the Windows programs and tests into ./build-windows (or $CESURIX_BUILD_WINDOWS)
# with mingw-w64, installing what the cross-build needs first (nothing when it is present).
# Then `ctest --test-dir build-windows` runs the tests under wine. Extra arguments go to cmake.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${CESURIX_BUILD_WINDOWS:-$here/build-windows}

packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64
  googletest duktape-dev nlohmann-json3-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# No Qt for mingw is packaged: the window is not built here.
cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw64.cmake" -DCESURIX_GUI=OFF "$@" >/dev/null
cmake --build "$build"
