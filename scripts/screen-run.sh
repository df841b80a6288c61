#!/usr/bin/env bash
# Runs one Windows program under Wine on a screen of a size of its own: an Xvfb display of that size and a Wine
# prefix of its own (build/wine-screen-<size>/wineprefix, a copy of a ready prefix of the build where there is
# one), both ended when the program ends. A Wine server keeps its desktop on the display it started with, so a
# screen of another size needs a server of its own; the program is run by scripts/wine-run.sh (its time-out, its
# output, its exit code). Used to run the windows smoke on the screens traders have besides the run's 1600 x 1000.
# Usage: screen-run.sh <width>x<height> program.exe [arguments...]
set -uo pipefail

size=${1:-}
if ! [[ $size =~ ^[0-9]+x[0-9]+$ ]] || [ $# -lt 2 ]; then
  echo "usage: screen-run.sh <width>x<height> program.exe [arguments...]" >&2
  exit 2
fi
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
state=$root/build/wine-screen-$size
mkdir -p "$state"
prefix=$state/wineprefix
# One run at a time on a size's prefix: its Wine server is that run's alone, and the end of a run ends the server
# with every program on it, so a second run beside it would lose its program as it starts (the tests of one size
# also hold a ctest resource lock of that name, so the wait below is only for runs by hand).
exec 9>"$state/.run-lock"
flock 9

dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$dfile" </dev/null >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$dfile" ] && break; sleep 0.05; done
display=":$(head -n1 "$dfile" | tr -d '[:space:]')"
rm -f "$dfile"
if [ "$display" = ":" ]; then
  kill "$xvfb" 2>/dev/null
  echo "screen-run: no Xvfb display of $size" >&2
  exit 1
fi

done_run() {
  # The prefix's server (and every program left on it), then the display.
  [ -d "$prefix" ] && WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1
  [ -d "$prefix" ] && WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w >/dev/null 2>&1
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
}
trap done_run EXIT

# A ready prefix of this build to copy (the default one, or one of scripts/test.sh's displays).
from=
for p in "$root/build/wineprefix" "$root"/build/wine-d*/wineprefix; do
  if [ -f "$p/.kr-ready" ]; then from=$p; break; fi
done

env -u KR_DISPLAY_LIST DISPLAY="$display" KR_WINEPREFIX="$prefix" KR_WINEPREFIX_FROM="$from" \
  bash "$here/wine-run.sh" "$@"
