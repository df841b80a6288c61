#!/usr/bin/env bash
# Sets up the machine, builds the Windows program and starts the test peer and the client under Wine.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
bash scripts/setup.sh
mkdir -p build/run-logs
cmake --preset win >build/run-logs/configure.log 2>&1
cmake --build build/win -j"$(nproc)" >build/run-logs/build.log 2>&1 || { tail -n 40 build/run-logs/build.log; exit 1; }

bin=build/win/bin
if [ ! -f "$bin/Quorvane.exe" ]; then
  echo "Quorvane.exe is not built yet: the program does not exist so far (see README: "What exists, and what the system does not do yet")."
  exit 0
fi
if [ -f "$bin/QuorvanePeer.exe" ]; then
  echo "starting the test peer (log: build/run-logs/peer.log)"
  KR_TIMEOUT=86400 scripts/wine-run.sh "$bin/QuorvanePeer.exe" >build/run-logs/peer.log 2>&1 &
  sleep 2
fi
echo "starting Quorvane (DISPLAY=${DISPLAY:-its own Xvfb})"
KR_TIMEOUT=86400 scripts/wine-run.sh "$bin/Quorvane.exe" >build/run-logs/client.log 2>&1
