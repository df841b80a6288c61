#!/usr/bin/env bash
# Compiler launcher that records each compile's CPU time: runs the rest of its command line (the compiler,
# through ccache when ccache is found) under /usr/bin/time and appends one line per unit to
# compile-times.txt in the build folder (KR_COMPILE_TIMES_LOG overrides the file):
#   <user s> <sys s> <wall s> <object>
# Configure a build with -DKR_COMPILE_TIMER=ON to use it; scripts/build-cost.sh reads the file.
out=-
prev=
for a in "$@"; do
  [ "$prev" = "-o" ] && out=$a
  prev=$a
done
log=${KR_COMPILE_TIMES_LOG:-$PWD/compile-times.txt}
if [ -z "${KR_TIMER_NO_CCACHE:-}" ] && command -v ccache >/dev/null 2>&1; then
  set -- ccache "$@"
fi
exec /usr/bin/time -a -o "$log" -f "%U %S %e $out" "$@"
