#!/usr/bin/env bash
# The Python module against korvato-sim, next to the same work without it:
# a 16K two-channel capture into a CSV over the pty at the 2 000 000-baud
# wire pacing (korvato-cli's own time for it, as its JSON reports it), and
# the round trip of the measurement block's read over UDP (the link's C++
# client, link_e2e, as the windows post it).
set -euo pipefail
source "$(dirname "$0")/sim_env.sh"
cli="$BUILD/cli/korvato-cli"
link="$BUILD/bench/link_e2e"
pkg="$BUILD/python"
[ -x "$sim" ] && [ -x "$cli" ] && [ -x "$link" ] && [ -d "$pkg/korvato" ] || { echo "scenario_python: not built" >&2; exit 0; }
start_sim --baud 2000000

runs=5
median() { sort -n "$1" | awk '{ a[NR] = $1 } END { printf "%.3f", a[int((NR + 1) / 2)] }'; }
"$cli" --serial "$tmp/tty" capture --depth 16K --out "$tmp/warm.csv" >/dev/null  # the instrument set up once
: >"$tmp/cli_ms"
for _ in $(seq $runs); do
  "$cli" --serial "$tmp/tty" --json capture --depth 16K --out "$tmp/cap.csv" >"$tmp/cap.json"
  sed -n 's/.*"ms":\([0-9]*\).*/\1/p' "$tmp/cap.json" >>"$tmp/cli_ms"
done
cli_ms=$(median "$tmp/cli_ms")

read -r py_capture_ms py_read_us < <(PYTHONPATH="$pkg" /usr/bin/python3 - "$tmp/tty" "$port" "$tmp/py.csv" <<'PY'
import statistics, sys, time
import korvato
tty, port, csv = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with korvato.connect(f"serial://{tty}") as inst:
    times = []
    for i in range(6):
        t0 = time.perf_counter()
        inst.capture(depth="16K").save(csv)
        if i:  # the first sets the instrument up, as the CLI's warm-up does
            times.append((time.perf_counter() - t0) * 1000)
with korvato.connect(f"udp://127.0.0.1:{port}") as inst:
    rtts = []
    for i in range(510):
        t0 = time.perf_counter()
        inst.read(0x0008, 24)
        if i >= 10:
            rtts.append((time.perf_counter() - t0) * 1e6)
print(f"{statistics.median(times):.3f} {statistics.median(rtts):.1f}")
PY
)
read -r _ cpp_read_us < <("$link" rtt-udp "$port" 500)
stop_sim

echo "figure python.capture_16k_ms = $py_capture_ms ms"
echo "figure python.cli_capture_16k_ms = $cli_ms ms"
echo "figure python.capture_16k_vs_cli_ratio = $(awk -v p="$py_capture_ms" -v c="$cli_ms" 'BEGIN { printf "%.3f", p / c }')"
echo "figure python.read_rtt_us = $py_read_us us"
echo "figure python.cpp_read_rtt_us = $cpp_read_us us"
echo "figure python.read_rtt_vs_cpp_ratio = $(awk -v p="$py_read_us" -v c="$cpp_read_us" 'BEGIN { printf "%.3f", p / c }')"
