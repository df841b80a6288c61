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
  echo "Quorvane.exe is not built: see build/run-logs/build.log."
  exit 1
fi
# The peer and the client meet on fixed loopback ports; a config already there is left as it is.
mkdir -p "$bin/config"
peer_ini="$bin/config/QuorvanePeer.ini"
user_ini="$bin/config/UserConfig.ini"
if [ ! -f "$peer_ini" ]; then
  printf '[Peer]\r\nAddress=127.0.0.1\r\nMarketPort=17710\r\nTradePort=17711\r\nBalancePort=17712\r\n' >"$peer_ini"
fi
if [ ! -f "$user_ini" ]; then
  printf '[SYSTEM]\r\nSetSite=0\r\n[TradeServerOne]\r\nType=Option\r\nIP=127.0.0.1\r\nPort=17711\r\nName=期权交易\r\n[TradeServerTwo]\r\nType=Normal\r\nIP=127.0.0.1\r\nPort=17711\r\nName=普通交易\r\n[MarketServerOption]\r\nIP=127.0.0.1\r\nPort=17710\r\n[MarketServerNormal]\r\nIP=127.0.0.1\r\nPort=17710\r\n' |
    iconv -f UTF-8 -t GBK >"$user_ini"
fi
echo "starting the test peer (log: build/run-logs/peer.log)"
KR_TIMEOUT=86400 scripts/wine-run.sh "$bin/QuorvanePeer.exe" "Z:$root/$peer_ini" >build/run-logs/peer.log 2>&1 &
peer_pid=$!
trap 'kill "$peer_pid" 2>/dev/null || true' EXIT
# Wait until the peer's trade port answers.
for _ in $(seq 1 300); do
  (exec 3<>/dev/tcp/127.0.0.1/17711) 2>/dev/null && break
  kill -0 "$peer_pid" 2>/dev/null || { echo "the test peer ended:"; tail -n 20 build/run-logs/peer.log; exit 1; }
  sleep 0.2
done
echo "starting Quorvane (DISPLAY=${DISPLAY:-its own Xvfb}; accounts: 10000003 option, 10000001 stock, password 123456)"
KR_TIMEOUT=86400 scripts/wine-run.sh "$bin/Quorvane.exe" >build/run-logs/client.log 2>&1
