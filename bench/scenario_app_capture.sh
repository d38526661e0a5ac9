#!/usr/bin/env bash
# The app as a user runs it, capturing 16K continuously over UDP against
# korvato-sim: under Xvfb at the window's size on start, the oscilloscope page
# at 5 MHz and 16K, run with the Space key. Over 10 s: captures a second (the
# last CH2 page of each read from the simulator), the app process's CPU in
# percent of one core, its CPU time per capture, and the part of that spent
# on the GUI thread (drawing, readouts) rather than the link's.
#   BUILD=<builddir> bash bench/scenario_app_capture.sh
set -euo pipefail
build="${BUILD:?BUILD=<builddir>}"
app="$build/app/korvato-app"
sim="$build/sim/korvato-sim"
[ -x "$app" ] && [ -x "$sim" ] || { echo "scenario_app_capture: not built" >&2; exit 0; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
  { echo "scenario_app_capture: needs Xvfb and xdotool" >&2; exit 0; }
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
hz=$(getconf CLK_TCK)
seconds=10

# A display of its own: Xvfb picks a free number and writes it.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "scenario_app_capture: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

# The app finds the instrument at its own scan port (30010), so the simulator
# takes that port on a loopback address no one else is likely to use.
simpid=""
for _ in $(seq 10); do
  addr="127.$((RANDOM % 250 + 1)).$((RANDOM % 250 + 1)).$((RANDOM % 250 + 2))"
  "$sim" --udp "$addr:30010" --verbose >"$work/sim.out" 2>"$work/sim.log" &
  simpid=$!
  for _ in $(seq 100); do
    grep -q 'korvato-sim: ready' "$work/sim.out" && break
    kill -0 "$simpid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q 'korvato-sim: ready' "$work/sim.out" && break
  wait "$simpid" 2>/dev/null || true
  simpid=""
done
[ -n "$simpid" ] || { echo "scenario_app_capture: the simulator did not start" >&2; exit 1; }
pids+=("$simpid")

mkdir -p "$work/conf"
printf '[Main]\nCommInterface=0\nIPAddr=%s\nBroadcastAddr=%s\n[Scope]\nComboBoxFreq=#14\nComboBoxSampleSize=#4\n' \
  "$addr" "$addr" >"$work/conf/app.ini"
"$app" --config-dir "$work/conf" >"$work/app.log" 2>&1 &
apppid=$!
pids+=("$apppid")
window=""
for _ in $(seq 200); do
  window=$(xdotool search --pid "$apppid" --onlyvisible --name 'KORVATO' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "scenario_app_capture: no window" >&2; exit 1; }
sleep 2  # the first paint and the link's first replies
# A click on the chart gives the page the keys; Space runs.
xdotool mousemove --window "$window" 300 150 click 1
sleep 0.3
xdotool key space
sleep 3

last_pages() { grep -c 'start=0x403F' "$work/sim.log" || true; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
gui_ticks() { awk '{ print $14 + $15 }' "/proc/$1/task/$1/stat"; }
c0=$(last_pages); t0=$(cpu_ticks "$apppid"); g0=$(gui_ticks "$apppid")
sleep "$seconds"
c1=$(last_pages); t1=$(cpu_ticks "$apppid"); g1=$(gui_ticks "$apppid")
captures=$((c1 - c0))
[ "$captures" -gt 0 ] || { echo "scenario_app_capture: no 16K capture ran" >&2; exit 1; }
awk -v n="$captures" -v d=$((t1 - t0)) -v g=$((g1 - g0)) -v hz="$hz" -v s="$seconds" 'BEGIN {
  printf "figure app.capture_rate_16k = %.1f /s\n", n / s
  printf "figure app.capture_cpu_percent_16k = %.1f %%\n", 100 * d / hz / s
  printf "figure app.capture_cpu_ms_per_capture_16k = %.2f ms\n", 1000 * d / hz / n
  printf "figure app.capture_gui_cpu_ms_per_capture_16k = %.2f ms\n", 1000 * g / hz / n
}'
