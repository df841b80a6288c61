#!/usr/bin/env bash
# Runs every libFuzzer target of a host build for a budget of inputs and prints, per target, the inputs run and
# the executions a second of its own CPU time; exits non-zero when a target failed (a crash, a leak, a time-out
# of one input) or ran fewer inputs than its budget. scripts/test.sh runs it beside the Windows tests.
#   bash scripts/fuzz.sh [build folder, default build/host] [log folder, default build/test-logs/fuzz]
# The budget does not depend on what else runs on the machine:
#   KR_FUZZ_RUNS          inputs every target runs at least (default 10000);
#   KR_FUZZ_CPU_SECONDS   a target that ran its inputs in less of its own CPU time than this runs on with the
#                         same corpus for the rest of it (default 1; 0: the inputs only);
#   KR_FUZZ_MAX_SECONDS   wall-time bound of each target's run (default 900): only a target that cannot reach
#                         its inputs meets it, and it fails;
#   KR_FUZZ_ONLY          an extended regular expression: only the targets whose names match it;
#   KR_JOBS               targets run at a time (default: the cores).
# Under CI (CI set to true, 1 or yes, in any case) a run may not be narrowed: KR_FUZZ_ONLY or KR_FUZZ_RUNS set in
# the environment fails it at once, with a line naming the variable.
# Each target's log is <log folder>/<name>.log; its corpus grows in <build folder>/fuzz-corpus/<name> (seeded
# from the folder its CMakeLists.txt names), and what it found goes to <log folder>/<name>-crash-... .
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd -P)
build=${1:-$root/build/host}
out=${2:-$root/build/test-logs/fuzz}
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
ci=${CI:-}
if [[ ${ci,,} =~ ^(true|1|yes)$ ]]; then
  narrowed=0
  for v in KR_FUZZ_ONLY KR_FUZZ_RUNS; do
    if [ -n "${!v+set}" ]; then
      echo "fuzz: FAILED: $v is set ($v=${!v}) under CI=$CI: a CI run fuzzes every target for its whole budget"
      narrowed=1
    fi
  done
  [ "$narrowed" = 0 ] || exit 2
fi
runs=${KR_FUZZ_RUNS:-10000}
cpu_seconds=${KR_FUZZ_CPU_SECONDS:-1}
max_seconds=${KR_FUZZ_MAX_SECONDS:-900}
only=${KR_FUZZ_ONLY:-}
jobs=${KR_JOBS:-$(nproc)}
for v in runs cpu_seconds max_seconds jobs; do
  [[ ${!v} =~ ^[0-9]+$ ]] || { echo "fuzz: $v must be a whole number (${!v})" >&2; exit 2; }
done
[ "$runs" -ge 1 ] || { echo "fuzz: KR_FUZZ_RUNS must be at least 1" >&2; exit 2; }
[ "$jobs" -ge 1 ] || jobs=1

list=$build/fuzzers.txt
# The log folder is emptied first: never a build or source folder handed over by mistake.
if [ -e "$out/CMakeCache.txt" ] || [ -e "$out/fuzzers.txt" ] || [ -e "$out/.git" ] || [ -e "$out/CMakeLists.txt" ]; then
  echo "fuzz: $out is a build or source folder, not a log folder" >&2
  exit 2
fi
rm -rf "$out"
mkdir -p "$out"
results=$out/results.txt
: >"$results"
# Every source of the tree that defines a fuzz entry point must be built by a target (kr_add_fuzzer writes their
# sources into fuzz-sources.txt), so that none is forgotten; a tree with such sources and a build without targets
# has lost them.
entry_sources=()
while IFS= read -r -d '' f; do entry_sources+=("$f"); done < <(
  find "$root" \( -path "$root/build" -o -path "$root/.git" \) -prune -o \
       \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) -type f -print0 |
  xargs -0 -r grep -lZ -E 'LLVMFuzzerTestOneInput[[:space:]]*\(')
if [ ! -s "$list" ]; then
  if [ ${#entry_sources[@]} -gt 0 ]; then
    echo "fuzz: FAILED: $build registers no fuzz target, while ${#entry_sources[@]} sources of the tree define one"
    exit 1
  fi
  echo "no fuzz targets (no source defines one)"
  exit 0
fi
unregistered=0
for f in "${entry_sources[@]}"; do
  if ! grep -qxF "$f" "$build/fuzz-sources.txt" 2>/dev/null; then
    echo "fuzz: FAILED: ${f#"$root"/} defines a fuzz entry point that no target builds (kr_add_fuzzer)"
    unregistered=$((unregistered + 1))
  fi
done
[ "$unregistered" -eq 0 ] || exit 1

# The CPU time (user + system, in milliseconds) of the processes this shell has waited for, into cpu_ms: the
# second line of bash's `times`, written to a file (a command substitution would run it in a new process, which
# has no children yet). Each target runs in a shell of its own, so that is the target's own time.
cpu_ms=0
children_time() {
  local tf=$out/.$1.times u s
  times >"$tf"
  { read -r _; read -r u s; } <"$tf"
  rm -f "$tf"
  to_ms "$u"
  cpu_ms=$ms
  to_ms "$s"
  cpu_ms=$((cpu_ms + ms))
}
ms=0
to_ms() {  # 1m2.345s -> ms=62345
  local t=$1 m sec whole frac
  m=${t%%m*}
  sec=${t#*m}
  sec=${sec%s}
  whole=${sec%%.*}
  frac=${sec#*.}
  [ "$frac" = "$sec" ] && frac=0
  frac=${frac:0:3}
  while [ ${#frac} -lt 3 ]; do frac="${frac}0"; done
  ms=$(( 10#$m * 60000 + 10#$whole * 1000 + 10#$frac ))
}
# Inputs the last libFuzzer run of a log executed (its final statistics), 0 when it printed none.
executed() {
  local n
  n=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$1" | tail -n1 | grep -Eo '[0-9]+$')
  echo "${n:-0}"
}
# One libFuzzer run of target $name for $1 inputs over its corpus folder and seeds.
#   -reload=0: nothing else writes that folder while it runs, so it is not read again;
#   -print_funcs=0: no symbolizer run for each newly covered function (up to a third of a record codec target's
#     CPU time); a fault's report is still symbolized;
#   -entropic_feature_frequency_threshold=16: the entropic schedule counts a feature seen 16 times as common
#     rather than 255. Its bookkeeping of rare features took 40-60 % of the CPU time of the targets whose inputs
#     reach thousands of features (the record and market codecs): with 16 they ran 1.5-2.5 times the inputs a
#     second and reached as many edges in 10,000 inputs (measured: four targets, three seeds of one).
fuzz_run() {
  "$build/bin/$name" -runs="$1" -max_total_time="$max_seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -print_funcs=0 -entropic_feature_frequency_threshold=16 -reload=0 \
    -artifact_prefix="$out/$name-" "$work" "${seeds[@]}" >>"$log" 2>&1
}

# One target: its inputs, then (when they cost less than the CPU allowance) as many more as the rest of the
# allowance buys at the rate the first run measured. Writes "<name> <exit code> <inputs> <CPU ms>".
fuzz_one() {
  local name=$1 corpus=$2 work log seeds=() rc inputs more
  work=$build/fuzz-corpus/$name
  log=$out/$name.log
  mkdir -p "$work"
  case "$corpus" in /*) ;; ?*) corpus="$root/$corpus" ;; esac
  [ -n "$corpus" ] && [ -d "$corpus" ] && seeds+=("$corpus")
  : >"$log"
  fuzz_run "$runs"
  rc=$?
  children_time "$name"
  inputs=$(executed "$log")
  if [ "$rc" -eq 0 ] && [ "$inputs" -ge "$runs" ] && [ "$cpu_seconds" -gt 0 ] && [ "$cpu_ms" -gt 0 ] &&
     [ "$cpu_ms" -lt $((cpu_seconds * 1000)) ]; then
    more=$(( inputs * (cpu_seconds * 1000 - cpu_ms) / cpu_ms ))
    if [ "$more" -ge $((runs / 10)) ]; then
      echo "== $more more inputs for the rest of its ${cpu_seconds} s of CPU time" >>"$log"
      fuzz_run "$more"
      rc=$?
      children_time "$name"
      inputs=$(( inputs + $(executed "$log") ))
    fi
  fi
  echo "$name $rc $inputs $cpu_ms" >>"$results"
}

names=()
pids=()
while IFS='|' read -r name corpus; do
  [ -n "$name" ] || continue
  if [ -n "$only" ] && ! [[ $name =~ $only ]]; then continue; fi
  names+=("$name")
  if [ ! -x "$build/bin/$name" ]; then
    echo "$name 127 0 0" >>"$results"
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  fuzz_one "$name" "$corpus" &
  pids+=($!)
done <"$list"
wait "${pids[@]}" 2>/dev/null

# The report: one line per target, a failure's log tail, then the totals and the slowest target.
failed=0
total=0
slowest=
slowest_rate=
for name in "${names[@]}"; do
  line=$(grep -E "^$name " "$results" | tail -n1)
  if [ -z "$line" ]; then
    echo "fuzz $name: FAILED (no result)"
    failed=$((failed + 1))
    continue
  fi
  read -r _ rc inputs cpu <<<"$line"
  rate=0
  [ "$cpu" -gt 0 ] && rate=$(( inputs * 1000 / cpu ))
  total=$((total + inputs))
  what="$inputs inputs, $rate exec/s of its own CPU time ($((cpu / 1000)).$(printf '%03d' $((cpu % 1000))) s)"
  if [ "$rc" -eq 127 ]; then
    echo "fuzz $name: FAILED (not built)"
    failed=$((failed + 1))
  elif [ "$rc" -ne 0 ]; then
    echo "fuzz $name: FAILED (exit code $rc; $what)"
    tail -n 40 "$out/$name.log"
    failed=$((failed + 1))
  elif [ "$inputs" -lt "$runs" ]; then
    echo "fuzz $name: FAILED (ran $inputs of its $runs inputs within $max_seconds s; $rate exec/s of its own CPU time)"
    failed=$((failed + 1))
  else
    echo "fuzz $name: ok ($what)"
  fi
  if [ "$rc" -eq 0 ] && { [ -z "$slowest_rate" ] || [ "$rate" -lt "$slowest_rate" ]; }; then
    slowest=$name
    slowest_rate=$rate
  fi
done
echo "fuzzing: ${#names[@]} targets, $total inputs, budget $runs inputs each (and up to ${cpu_seconds} s of CPU time);" \
     "slowest: ${slowest:-none} at ${slowest_rate:-0} exec/s; $failed failed"
[ "$failed" -eq 0 ]
