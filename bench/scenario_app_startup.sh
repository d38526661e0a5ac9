#!/usr/bin/env bash
# The app as a whole process, offscreen: time to the first drawn main window
# (median of 5), resident memory after start-up, and CPU use over 10 s while
# idle (Ethernet to the simulated instrument, automatic refresh off) and while
# live (USB on the simulator's pty at the wire rate, the watchdog has started
# the capture).
#   BUILD=<builddir> bash bench/scenario_app_startup.sh
set -euo pipefail
build="${BUILD:?BUILD=<builddir>}"
app="$build/app/korvato-app"
sim="$build/sim/korvato-sim"
[ -x "$app" ] || { echo "scenario_app_startup: $app not built" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
hz=$(getconf CLK_TCK)

ms_now() { date +%s%N | awk '{ printf "%d", $1 / 1000000 }'; }

# Start-up to first paint, whole process.
times=()
for i in 1 2 3 4 5; do
  mkdir -p "$work/s$i"
  t0=$(date +%s%N)
  "$app" --config-dir "$work/s$i" --quit-after-first-paint >/dev/null 2>&1
  t1=$(date +%s%N)
  times+=($(( (t1 - t0) / 1000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
echo "figure app_startup_first_paint = $(awk -v u="$median" 'BEGIN { printf "%.1f", u / 1000 }') ms"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
# CPU use of a process over 10 s, in percent of one core.
cpu_over_10s() {
  local a b
  a=$(cpu_ticks "$1"); sleep 10; b=$(cpu_ticks "$1")
  awk -v d=$((b - a)) -v hz="$hz" 'BEGIN { printf "%.2f", 100 * d / hz / 10 }'
}
start_sim() {  # $1: extra arguments; prints nothing, sets simpid
  "$sim" --udp 127.0.0.1:0 $1 >"$work/sim.out" 2>/dev/null &
  simpid=$!
  pids+=("$simpid")
  for _ in $(seq 50); do grep -q ready "$work/sim.out" && return 0; sleep 0.1; done
  return 1
}

start_app() {  # $1: folder name, $2: [Main] lines; sets apppid
  mkdir -p "$work/$1"
  printf "[Main]\n$2IPAddr=127.0.0.1\nBroadcastAddr=127.0.0.1\n" >"$work/$1/app.ini"
  "$app" --config-dir "$work/$1" >/dev/null 2>&1 &
  apppid=$!
  pids+=("$apppid")
}

if [ -x "$sim" ]; then
  # Idle: Ethernet towards the simulator, nothing polled.
  start_sim ""
  start_app idle 'CommInterface=0\n'
  sleep 2
  echo "figure app_rss_after_startup = $(rss_mb "$apppid") MB"
  echo "figure app_idle_cpu = $(cpu_over_10s "$apppid") %"
  kill -TERM "$apppid"; wait "$apppid" || true
  kill "$simpid"; wait "$simpid" 2>/dev/null || true

  # Live: USB on the pty, the watchdog starts the automatic waveform cycle.
  # Paced at the wire rate of the real USB link.
  start_sim "--no-udp --baud 2000000 --pty $work/tty"
  start_app live "CommInterface=2\nSerialPortName=$work/tty\n"
  sleep 3
  echo "figure app_live_cpu = $(cpu_over_10s "$apppid") %"
  echo "figure sim_live_cpu = $(cpu_over_10s "$simpid") %"
  kill -TERM "$apppid"; wait "$apppid" || true
else
  echo "scenario_app_startup: korvato-sim not built, no idle and live figures" >&2
fi
