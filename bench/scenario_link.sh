#!/usr/bin/env bash
# The link against korvato-sim: round trips against reference clients, the
# 16K two-channel capture cycle against the 2 000 000-baud wire limit, and
# the CPU of an idle connected link.
set -euo pipefail
source "$(dirname "$0")/sim_env.sh"
ours="$BUILD/bench/link_e2e"
ref="$BUILD/bench/sim_roundtrip"
[ -x "$sim" ] && [ -x "$ours" ] && [ -x "$ref" ] || { echo "scenario_link: not built" >&2; exit 0; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

start_sim
read -r ours_pty window_pty < <("$ours" rtt-pty "$tmp/tty" 500)
ref_pty=$("$ref" pty "$tmp/tty" 500)
read -r ours_udp window_udp < <("$ours" rtt-udp "$port" 500)
ref_udp=$("$ref" udp-raw "$port" 500)
idle=$("$ours" idle "$port" 10)
stop_sim

start_sim --baud 2000000
read -r capture_ratio cycle_s < <("$ours" capture "$tmp/tty" 3)
stop_sim

echo "figure link.capture_wire_ratio = $capture_ratio"
echo "figure link.capture_cycle_s = $cycle_s s"
echo "figure link.rtt_ratio_pty = $(ratio "$ours_pty" "$ref_pty")"
echo "figure link.rtt_ratio_udp = $(ratio "$ours_udp" "$ref_udp")"
echo "figure link.rtt_us_pty = $ours_pty us"
echo "figure link.rtt_us_udp = $ours_udp us"
echo "figure link.window_rtt_us_pty = $window_pty us"
echo "figure link.window_rtt_us_udp = $window_udp us"
echo "figure link.rtt_ref_us_pty = $ref_pty us"
echo "figure link.rtt_ref_us_udp = $ref_udp us"
echo "figure link.idle_cpu_s = $idle s"
