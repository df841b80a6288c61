#!/usr/bin/env bash
# Runs one Windows program under Wine the way this project's tests expect:
#  - a 64-bit Wine prefix inside the build tree (build/wineprefix), created once and quietly, with
#    the font substitutes, unmanaged X11 windows, no crash dialog and Wine's own fonts;
#  - the Chinese locale (ANSI code page 936);
#  - a persistent wineserver, warmed up once, so each program starts in a fraction of a second;
#  - once the prefix, its server and the display are up, nothing started but the program itself (and `timeout`
#    and `tr`): a process start costs tens of milliseconds on a busy machine, and a test run starts this script
#    a few hundred times;
#  - an Xvfb display of its own when DISPLAY is not set, shared by later runs (scripts/test.sh brings its
#    own display and stops it at the end);
#  - Wine's output written to a file (Wine's daemons inherit pipes) and copied to our stdout at the end;
#  - the program's exit code returned (and named on stderr when it is not zero); a program still running after
#    KR_TIMEOUT seconds is killed; a program whose Wine server ended under it fails as a start failure;
#  - Wine started without address randomisation where the machine allows it (kr_launch below).
# KR_WINEPREFIX_FROM=<a ready prefix>: a prefix that does not exist yet is made as a copy of that one.
# Usage: wine-run.sh program.exe [arguments...]
set -uo pipefail

case ${BASH_SOURCE[0]} in */*) here=${BASH_SOURCE[0]%/*} ;; *) here=. ;; esac
[[ $here = /* ]] || here=$PWD/$here
root=$here/..
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
# How Wine is started (kr_launch sets it): with address randomisation off, or plainly where the machine refuses that.
WINE=("$WINE64")

export WINEPREFIX=${KR_WINEPREFIX:-$root/build/wineprefix}
# Under scripts/test.sh (KR_DISPLAY_LIST set) every test runs on one of the run's displays with that display's own
# Wine prefix (build/wine-d<N>/wineprefix), since a Wine server keeps its desktop on the display it started with: a
# test that takes the display's focus (KR_FOCUS=1) on the display ctest handed it (resource "focus"; its id is the
# display's place in the list), every other test on the first. So the run never shares a server with programs
# started by hand on the default prefix, whose server another display's run would have to end, and every program
# on it with it. Without the list (a program or ctest run by hand) the default prefix and display serve.
if [ -n "${KR_DISPLAY_LIST:-}" ]; then
  read -r -a run_displays <<<"$KR_DISPLAY_LIST"
  slot=0
  if [ "${KR_FOCUS:-0}" = 1 ] && [[ ${CTEST_RESOURCE_GROUP_0_FOCUS:-} =~ ^id:([0-9]+), ]] &&
     [ "${BASH_REMATCH[1]}" -lt ${#run_displays[@]} ]; then
    slot=${BASH_REMATCH[1]}
  fi
  export DISPLAY=${run_displays[$slot]}
  export WINEPREFIX=${WINEPREFIX%/*}/wine-d$slot/wineprefix
fi
export WINEARCH=win64
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export WINEDEBUG=${WINEDEBUG:--all}
export LC_ALL=zh_CN.UTF-8
export LANG=zh_CN.UTF-8
# The exchange's time, whatever the machine's zone: local time, request heads and trading-day checks agree.
export TZ=${TZ:-Asia/Shanghai}
unset WINELOADERNOEXEC

if [ $# -lt 1 ]; then echo "usage: wine-run.sh program.exe [args...]" >&2; exit 2; fi

state=${WINEPREFIX%/*}
logdir=$state/wine-logs
[ -d "$logdir" ] || mkdir -p "$logdir"

kr_prefix_settings() {
  # Registry settings, written as a UTF-16LE .reg file for regedit.
  local reg="$WINEPREFIX/kr-settings.reg" face="文泉驿微米黑" f
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n"Decorated"="Y"\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
    for f in "宋体" "SimSun" "新宋体" "NSimSun" "黑体" "SimHei" "微软雅黑" "Microsoft YaHei" "楷体" "KaiTi" \
             "仿宋" "FangSong" "MS Shell Dlg" "MS Shell Dlg 2"; do
      printf '"%s"="%s"\r\n' "$f" "$face"
    done
    printf '\r\n'
  } | iconv -f UTF-8 -t UTF-16LE > "$reg.body"
  printf '\xff\xfe' | cat - "$reg.body" > "$reg"
  rm -f "$reg.body"
  "${WINE[@]}" regedit /S "$reg" >>"$logdir/prefix.log" 2>&1
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
}

# A process that exists and is not a zombie.
kr_alive() {
  local stat=
  [ -n "$1" ] && read -r stat 2>/dev/null <"/proc/$1/stat" && [[ ! $stat =~ ^[0-9]+\ \(.*\)\ Z ]]
}

# The server's socket: /tmp/.wine-<uid>/ upstream, /tmp/wine-XXXXXX/ in Debian's build.
kr_server_socket() {
  local dev ino name f
  dev=$(stat -c '%d' "$WINEPREFIX") || return 1
  ino=$(stat -c '%i' "$WINEPREFIX") || return 1
  name=$(printf 'server-%x-%x' "$dev" "$ino")
  for f in /tmp/.wine-"$(id -u)"/"$name"/socket /tmp/wine-*/"$name"/socket; do
    if [ -S "$f" ]; then echo "$f"; return 0; fi
  done
  echo "/nonexistent/$name/socket"
}

# The pid of this prefix's server: the wineserver whose working folder is its socket's folder (the server changes
# into it as it starts). The pid of the command that starts it says nothing: that process hands over and ends.
kr_server_pid() {
  local p
  for p in $(pgrep -u "$(id -u)" '^wineserver'); do
    [ "/proc/$p/cwd" -ef "${1%/*}" ] && { echo "$p"; return 0; }
  done
  return 1
}

# server.run, as the last run that started or found the server left it: its socket, its pid, the display it
# was started for and how Wine is started (kr_launch) (run_sock, run_pid, run_disp, run_launch; empty when there
# is none).
kr_read_server_run() {
  run_sock= run_pid= run_disp= run_launch=
  { read -r run_sock && read -r run_pid && read -r run_disp && read -r run_launch; } 2>/dev/null <"$state/server.run"
}

# Wine's loader (at 0x7d000000) runs here without Wine's preloader, which Debian's wine64 does not ship: nothing
# reserves Wine's fixed addresses before the kernel lays the process out, and the kernel puts the loader's heap
# anywhere in the gigabyte above it. About one start in 6000 (6 of 38 000 here) the heap covers 0x7ffe0000,
# where Wine maps the system's shared data page; Wine then ends with exit code 1 in its first milliseconds,
# before the program has run or written a line, its one error line silenced by WINEDEBUG=-all (a quick test
# failed so, now and then, and passed when run again). Without randomisation the heap starts right behind the
# loader, far below that page. Every process Wine starts from the program inherits it. Where the machine refuses
# it (a container's system-call filter may), Wine starts plainly. $1: "fixed" (without randomisation) or "plain".
kr_launch() {
  if [ "$1" = plain ]; then WINE=("$WINE64"); else WINE=(setarch x86_64 -R "$WINE64"); fi
}

# Whether the server server.run names (kr_read_server_run) still runs: its pid is a process whose working folder
# is the socket's folder.
kr_run_server_alive() {
  [ -n "$run_pid" ] && [ "/proc/$run_pid/cwd" -ef "${run_sock%/*}" ]
}

# Whether the prefix, its server and its desktop's display are as the last run left them, tested without
# starting a process. A server that has ended (by hand it stays 120 s after its last program) or that another display's
# run replaced fails the test.
kr_server_ready() {
  [ -f "$WINEPREFIX/.kr-ready" ] && kr_read_server_run && [ "$run_disp" = "$DISPLAY" ] && [ -S "$run_sock" ] &&
    kr_run_server_alive
}

# The display comes first: Wine's desktop process binds to the display it was started with.
if [ -z "${DISPLAY:-}" ]; then
  # A display of our own, shared by the runs on this prefix and kept as long as the server.
  xvfb_pid= xvfb_display=
  read -r xvfb_pid 2>/dev/null <"$state/xvfb.pid"
  read -r xvfb_display 2>/dev/null <"$state/xvfb.display"
  if [ -z "$xvfb_display" ] || ! kr_alive "$xvfb_pid"; then
    (
      flock 8
      if kr_alive "$(cat "$state/xvfb.pid" 2>/dev/null)"; then exit 0; fi
      dfile=$(mktemp)
      setsid Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dfile" </dev/null >/dev/null 2>&1 8>&- &
      echo $! > "$state/xvfb.pid"
      for _ in $(seq 1 100); do [ -s "$dfile" ] && break; sleep 0.05; done
      echo ":$(head -n1 "$dfile" | tr -d '[:space:]')" > "$state/xvfb.display"
      rm -f "$dfile"
    ) 8>"$state/.xvfb.lock"
    read -r xvfb_display <"$state/xvfb.display"
  fi
  export DISPLAY=$xvfb_display
fi

kr_server_ready || (
  flock 9
  launch=plain
  setarch x86_64 -R true </dev/null >/dev/null 2>&1 9>&- && launch=fixed
  kr_launch "$launch"
  if [ ! -f "$WINEPREFIX/.kr-ready" ]; then
    rm -rf "$WINEPREFIX"
    if [ -n "${KR_WINEPREFIX_FROM:-}" ] && [ -f "$KR_WINEPREFIX_FROM/.kr-ready" ]; then
      # A copy of a ready prefix of this build (the same Wine, the same settings; nothing in it names its own
      # folder): a second in place of the twenty seconds of CPU that making one takes. Copied under another name
      # first, so that a copy cut short is never taken for a ready prefix.
      rm -rf "$WINEPREFIX.copy"
      cp -a "$KR_WINEPREFIX_FROM" "$WINEPREFIX.copy" && mv "$WINEPREFIX.copy" "$WINEPREFIX"
    else
      mkdir -p "$WINEPREFIX"
      "${WINE[@]}" wineboot --init >>"$logdir/prefix.log" 2>&1 </dev/null 9>&-
      "$WINESERVER" -w 9>&-
      kr_prefix_settings 9>&-
      "$WINESERVER" -w 9>&-
      touch "$WINEPREFIX/.kr-ready"
    fi
  fi
  sock=$(kr_server_socket)
  # A server started for another display would keep its desktop there: start afresh.
  kr_read_server_run
  if [ -S "$sock" ] && [ "$run_disp" != "$DISPLAY" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 9>&-
    "$WINESERVER" -w >/dev/null 2>&1 9>&-
  fi
  pid=
  [ -S "$sock" ] && pid=$(kr_server_pid "$sock")
  if [ -z "$pid" ]; then
    # A run's server (scripts/test.sh, which ends it at the end) stays for the whole run: one that ended by itself
    # after two idle minutes ended under a program that had just found it alive. By hand it goes after 120 s.
    persist=-p120
    [ -n "${KR_DISPLAY_LIST:-}" ] && persist=-p
    setsid "$WINESERVER" "$persist" </dev/null >>"$logdir/server.log" 2>&1 9>&- &
    for _ in $(seq 1 50); do sock=$(kr_server_socket); [ -S "$sock" ] && break; sleep 0.1; done
    "${WINE[@]}" cmd /c exit </dev/null >>"$logdir/server.log" 2>&1 9>&-
    pid=$(kr_server_pid "$sock")
  fi
  printf '%s\n%s\n%s\n%s\n' "$sock" "$pid" "$DISPLAY" "$launch" >"$state/server.run"
) 9>"$state/.wineprefix.lock"

# The server the program starts on (to tell a program that failed from one whose server went away under it), and
# how Wine is started on this machine.
kr_read_server_run
kr_launch "$run_launch"

# KR_WINE_OUT=<file>: the program's output goes straight to that file while it runs (a log to watch), and
# this script becomes the program's time-out wrapper, so the caller's pid of it is the one to signal.
if [ -n "${KR_WINE_OUT:-}" ]; then
  exec timeout -k 5 "${KR_TIMEOUT:-600}" "${WINE[@]}" "$@" </dev/null >"$KR_WINE_OUT" 2>&1
fi

cleanup() { rm -f "${out:-}"; }
trap cleanup EXIT

out=$logdir/run.$$.$RANDOM
timeout -k 5 "${KR_TIMEOUT:-600}" "${WINE[@]}" "$@" </dev/null >"$out" 2>&1
rc=$?
tr -d '\r' <"$out"
# A variable that narrows a test binary's run and reached the program is named after its output, where the
# suite's report check (scripts/ctest-check.py) reads it however long the output is.
narrow=
for v in GTEST_FILTER GTEST_SHARD_INDEX GTEST_TOTAL_SHARDS GTEST_FLAGFILE GTEST_FAIL_FAST; do
  [ -n "${!v+set}" ] && narrow+=" $v=${!v}"
done
[ -z "$narrow" ] || echo "wine-run: narrowed by$narrow"
# A server being stopped ends its programs first and itself only after them: a program that failed or wrote
# nothing is judged once the server it started on has had a moment to go (2 s at most).
if [ -n "$run_pid" ] && { [ $rc -ne 0 ] || ! [ -s "$out" ]; }; then
  for _ in $(seq 20); do kr_run_server_alive || break; sleep 0.1; done
fi
if [ -n "$run_pid" ] && ! kr_run_server_alive && { [ $rc -ne 0 ] || ! [ -s "$out" ]; }; then
  # A server that is stopped (wineserver -k) or shuts down ends every program still on it, with exit code 1 or
  # even 0, often before the program has written a line: a failure of the start, whatever the code says. (A
  # program that found the server gone as it started starts one of its own, and may run to its end on it.)
  echo "wine-run: start failure, not the program's: the Wine server of $WINEPREFIX (pid $run_pid) ended while" \
    "the program ran (its exit code $rc): $*" >&2
  [ $rc -ne 0 ] || rc=1
elif [ $rc -eq 124 ]; then
  echo "wine-run: killed after ${KR_TIMEOUT:-600} s: $*" >&2
elif [ $rc -ne 0 ]; then
  # The code says what ended a program that wrote nothing (Wine passes on the low byte of a Windows exit code:
  # 5 of 0xC0000005, an access violation; 53 of 0xC0000135, a DLL not found).
  echo "wine-run: exit code $rc: $*" >&2
fi
exit $rc
