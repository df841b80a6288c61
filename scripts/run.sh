#!/usr/bin/env bash
# Sets up the machine, builds the Windows program and runs it beside the local test peer under Wine.
#   bash scripts/run.sh           starts QuorvanePeer.exe, then Quorvane.exe; log in with the printed demo
#                                 account; the peer is stopped when the client ends
#   bash scripts/run.sh --smoke   runs the run's smoke instead (QuorvaneSmokeTests: the road in-process and
#                                 the real programs driven from outside) and exits with its result
# Both programs run with the program folder (build/win/bin) as working folder and its shipped
# configuration (config/UserConfig.ini, config/QuorvanePeer.ini: fixed loopback ports).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"

smoke=0
case "${1:-}" in
  --smoke) smoke=1 ;;
  "") ;;
  *) echo "usage: bash scripts/run.sh [--smoke]" >&2; exit 2 ;;
esac

bash scripts/setup.sh
logs=$root/build/run-logs
mkdir -p "$logs"
cmake --preset win >"$logs/configure.log" 2>&1 || { tail -n 40 "$logs/configure.log"; exit 1; }
cmake --build build/win -j"${KR_JOBS:-$(nproc)}" >"$logs/build.log" 2>&1 || { tail -n 40 "$logs/build.log"; exit 1; }

bin=$root/build/win/bin
for f in Quorvane.exe QuorvanePeer.exe config/UserConfig.ini config/QuorvanePeer.ini; do
  [ -f "$bin/$f" ] || { echo "$f is not built: see build/run-logs/build.log."; exit 1; }
done

if [ $smoke = 1 ]; then
  echo "running the smoke (log: build/run-logs/smoke.log)"
  rc=0
  (cd "$bin" && KR_TIMEOUT=300 "$root/scripts/wine-run.sh" QuorvaneSmokeTests.exe --gtest_color=no) \
    >"$logs/smoke.log" 2>&1 || rc=$?
  tr -d '\r' <"$logs/smoke.log" | grep -E '^smoke:|^\[  (PASSED|FAILED) |^\[==========\]|Failure$' || true
  echo "screenshots: build/win/bin/screenshots/smoke/"
  [ $rc -eq 0 ] && echo "smoke passed" || echo "smoke FAILED ($rc): see build/run-logs/smoke.log"
  exit $rc
fi

# The shipped peer's settings name the demo account and its password.
ini_value() { tr -d '\r' <"$bin/config/QuorvanePeer.ini" | sed -n "/^\[$1\]/,/^\[/s/^$2=//p" | head -n1; }
port=$(ini_value Peer TradePort)

echo "starting the test peer (log: build/run-logs/peer.log)"
rm -f "$logs/peer.log"
(cd "$bin" && KR_WINE_OUT="$logs/peer.log" KR_TIMEOUT=86400 exec "$root/scripts/wine-run.sh" QuorvanePeer.exe \
  'config\QuorvanePeer.ini') &
peer_pid=$!
stop_peer() {
  # The pid is the peer's time-out wrapper, which passes the signal on to the peer.
  if kill -0 "$peer_pid" 2>/dev/null; then
    kill -INT "$peer_pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$peer_pid" 2>/dev/null || break; sleep 0.1; done
    kill -TERM "$peer_pid" 2>/dev/null || true
  fi
  wait "$peer_pid" 2>/dev/null || true
}
trap stop_peer EXIT
# Waits (at most a minute) until the peer's log names its trade port, or the peer has ended.
for _ in $(seq 1 600); do
  grep -q "^trade .*:$port" "$logs/peer.log" 2>/dev/null && break
  if ! kill -0 "$peer_pid" 2>/dev/null; then
    echo "the test peer ended without listening (is another run using port $port?):"
    tr -d '\r' <"$logs/peer.log" | tail -n 20
    exit 1
  fi
  sleep 0.1
done
grep -q "^trade .*:$port" "$logs/peer.log" || { echo "the test peer did not start listening within a minute"; exit 1; }
tr -d '\r' <"$logs/peer.log" | sed 's/^/  peer /'

echo "starting Quorvane (DISPLAY=${DISPLAY:-a virtual display of its own})"
echo "  log in with the demo account $(ini_value Demo Account), password $(ini_value Peer Password)"
echo "  logs: build/run-logs/client.log, the program's own in build/win/bin/Log, its files in build/win/bin/Data"
rc=0
(cd "$bin" && KR_TIMEOUT=86400 "$root/scripts/wine-run.sh" Quorvane.exe) >"$logs/client.log" 2>&1 || rc=$?
echo "Quorvane ended ($rc); stopping the test peer"
exit $rc
