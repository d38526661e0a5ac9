#!/usr/bin/env bash
# Median round trip of a 24-register read served by korvato-sim, with a
# libmodbus client: over UDP loopback and over the pty (unpaced, and paced at
# the instrument's 2 000 000 baud).
set -euo pipefail
source "$(dirname "$0")/sim_env.sh"
client="$BUILD/bench/sim_roundtrip"
[ -x "$sim" ] && [ -x "$client" ] || { echo "sim_roundtrip: not built" >&2; exit 0; }

start_sim
echo "figure sim_udp_read24_median_us = $("$client" udp "$port") us"
echo "figure sim_udp_raw_read24_median_us = $("$client" udp-raw "$port") us"
echo "figure sim_pty_read24_median_us = $("$client" pty "$tmp/tty") us"
stop_sim

start_sim --baud 2000000
paced=$("$client" pty "$tmp/tty" 1000)
stop_sim
# The simulator paces its reply only: 53 bytes x 10 bits at 2 000 000 baud = 265 us.
echo "figure sim_pty_paced_read24_median_us = $paced us"
echo "figure sim_pty_paced_reply_wire_share = $(awk -v m="$paced" 'BEGIN { printf "%.2f", 265 / m }')"
