#!/usr/bin/env bash
# Median round trip of a 24-register read served by korvato-sim, with a
# libmodbus client: over UDP loopback and over the pty (unpaced, and paced at
# the instrument's 2 000 000 baud).
set -euo pipefail
: "${BUILD:?BUILD must name the build folder}"
sim="$BUILD/sim/korvato-sim"
client="$BUILD/bench/sim_roundtrip"
[ -x "$sim" ] && [ -x "$client" ] || { echo "sim_roundtrip: not built" >&2; exit 0; }
tmp=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT

# Starts the simulator with the given options; sets pid and port.
start_sim() {
  "$sim" --udp 127.0.0.1:0 --pty "$tmp/tty" --fs "$tmp/fs" "$@" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  for _ in $(seq 100); do grep -q 'korvato-sim: ready' "$tmp/out" && break; sleep 0.05; done
  port=$(sed -n 's/^korvato-sim: udp [^:]*:\([0-9]*\)$/\1/p' "$tmp/out")
}
stop_sim() { kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""; }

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
