#!/usr/bin/env bash
# Runs a Windows program under wine in a private wine prefix:
#   wine-run.sh PREFIX PROGRAM [ARGS...]   runs PROGRAM
#   wine-run.sh PREFIX --init              makes PREFIX once (10-20 s) and starts its wineserver
#   wine-run.sh PREFIX --stop              stops PREFIX's wineserver and what runs in it
# CTest waits for every process holding a test's output pipe, so the wineserver and wine's
# background processes are started apart from any test, their output on /dev/null.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 PREFIX PROGRAM [ARGS...] | PREFIX --init | PREFIX --stop" >&2; exit 2; }
prefix=$1
shift
case $prefix in
  /*) ;;
  *) echo "$0: the wine prefix must be an absolute path: $prefix" >&2; exit 2 ;;
esac
export WINEPREFIX=$prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko: nothing here needs them, and asking for them would stall the prefix's making.
export WINEDLLOVERRIDES="mscoree,mshtml="

# A new server also gets wine's background processes (services, devices) started at once, on
# /dev/null: left to the first program run, they would hold on to that program's output.
start_server() {
  if wineserver -p </dev/null >/dev/null 2>&1; then
    wineboot </dev/null >/dev/null 2>&1 || true
  fi
}

case $1 in
  --init)
    mkdir -p "$prefix"
    start_server
    if [ ! -f "$prefix/.cesurix-ready" ]; then
      wineboot -i </dev/null >/dev/null 2>&1 || true
      # Windows may be made without a display: the null driver draws nothing.
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
      touch "$prefix/.cesurix-ready"
      # A new prefix's services answer as they should only under a new server: under the
      # first, a COM server could register and yet stay out of its clients' reach.
      wineserver -k </dev/null >/dev/null 2>&1 || true
      wineserver -w </dev/null >/dev/null 2>&1 || true
      start_server
    fi
    ;;
  --stop)
    [ -d "$prefix" ] && wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    [ -f "$prefix/.cesurix-ready" ] || { echo "$0: no wine prefix at $prefix (run $0 $prefix --init)" >&2; exit 2; }
    start_server
    exec wine "$@"
    ;;
esac
