#!/usr/bin/env bash
# The oscilloscope page, offscreen: both channels of a finished 16K and 256K
# capture refreshed and replotted (with the measurement table under the
# chart), the CPU time of the page's thread for one frame of a continuous
# 16K capture (drawn, painted, on the screen), the measurements and spectrum
# of both channels of a 16K capture, and a 16K capture from korvato-sim
# through the real link to the replotted chart.
set -euo pipefail
source "$(dirname "$0")/sim_env.sh"
bench="$BUILD/bench/scope_bench"
[ -x "$sim" ] && [ -x "$bench" ] || { echo "scenario_scope: not built" >&2; exit 0; }
export QT_QPA_PLATFORM=offscreen

refresh_16k=$("$bench" refresh 16384 50)
refresh_256k=$("$bench" refresh 262144 20)
frame_16k=$("$bench" frame 16384 100)
analysis_16k=$("$bench" analysis 16384 50 2>/dev/null)
start_sim
to_screen=$("$bench" capture "$port" 20)
stop_sim

echo "figure scope.refresh_16k_ms = $refresh_16k ms"
echo "figure scope.refresh_256k_ms = $refresh_256k ms"
echo "figure scope.frame_16k_cpu_ms = $frame_16k ms"
echo "figure scope.analysis_2x16k_ms = $analysis_16k ms"
echo "figure scope.capture_to_screen_ms = $to_screen ms"
