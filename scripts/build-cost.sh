#!/usr/bin/env bash
# What a build cost: reads the .ninja_log of a preset's build folder and prints the units compiled and the
# binaries linked with the seconds each took (summed over units: CPU-seconds when every job has a core of its
# own), the build's wall time and the most expensive units. When the build was configured with
# -DKR_COMPILE_TIMER=ON, the compilers' own user+sys CPU time from compile-times.txt is printed beside it
# (less sensitive to a loaded machine than the wall time of each unit).
# Only each output's last entry counts, so read it after a build from a clean folder.
# Usage: scripts/build-cost.sh [preset|build folder] [number of units listed, default 20]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
arg=${1:-win}
top=${2:-20}
if [ -d "$arg" ]; then dir=$arg; else dir=$root/build/$arg; fi
log=$dir/.ninja_log
[ -f "$log" ] || { echo "build-cost: no $log (build the preset first)" >&2; exit 1; }

awk -v top="$top" -v dir="$dir" '
  function kind(o) {
    if (o ~ /\.(o|obj)$/) return (o ~ /cmake_pch/ ? "pch" : "compile")
    if (o ~ /\.gch$|\.pch$/) return "pch"
    if (o ~ /\.(exe|dll|so|a|lib|dll\.a)$/ || o ~ /\/bin\/[^\/.]+$/) return "link"
    return "other"
  }
  /^#/ { next }
  NF >= 4 {
    s = $1; e = $2; o = $4
    # ninja restarts its clock on each run: a finish before the last one begins a new run (a log that ninja
    # has compacted mixes its runs, so the wall time printed is the longest run: the build, from a clean folder)
    if (NR > 1 && e < last) run++
    last = e
    if (e > wall) wall = e
    dur[o] = (e - s) / 1000.0
    edge[o] = run ":" s ":" e ":" $5   # one step with several outputs (a DLL and its import library) counts once
  }
  END {
    for (o in dur) {
      k = kind(o)
      if (edge[o] in counted) continue
      counted[edge[o]] = 1
      n[k]++; sum[k] += dur[o]
      if (k == "compile" || k == "pch") { units[++u] = o }
    }
    printf "build folder: %s\n", dir
    printf "compile: %4d units  %9.1f s\n", n["compile"], sum["compile"]
    if (n["pch"]) printf "pch:     %4d headers %8.1f s\n", n["pch"], sum["pch"]
    printf "link:    %4d outputs %8.1f s\n", n["link"], sum["link"]
    if (n["other"]) printf "other:   %4d steps  %9.1f s\n", n["other"], sum["other"]
    printf "wall:    %9.1f s (longest ninja run)\n", wall / 1000.0
    # the most expensive units (simple selection: the lists are a few hundred long)
    printf "most expensive units:\n"
    for (i = 1; i <= top && i <= u; i++) {
      best = 0
      for (j = 1; j <= u; j++) if (!(units[j] in shown) && (best == 0 || dur[units[j]] > dur[units[best]])) best = j
      shown[units[best]] = 1
      printf "  %7.1f s  %s\n", dur[units[best]], units[best]
    }
  }' "$log"

times=$dir/compile-times.txt
if [ -f "$times" ]; then
  # each object's last run (a compile cut short by an interrupted build is run again)
  awk '$1 ~ /^[0-9.]+$/ && NF >= 4 { cu[$4] = $1; cs[$4] = $2; cw[$4] = $3 }
       END { for (o in cu) { n++; u += cu[o]; s += cs[o]; w += cw[o] }
             printf "compilers (compile-times.txt): %d runs, %.1f s user + %.1f s sys = %.1f CPU-s (%.1f s wall)\n", n, u, s, u + s, w }' "$times"
fi
