#!/usr/bin/env bash
# korvato-cli against korvato-sim: a 16K two-channel capture over the pty at
# the 2 000 000-baud wire pacing (whole process, as a script sees it) next to
# the link's own capture cycle, and the time from process start to the first
# request on the wire.
set -euo pipefail
source "$(dirname "$0")/sim_env.sh"
cli="$BUILD/cli/korvato-cli"
link="$BUILD/bench/link_e2e"
[ -x "$sim" ] && [ -x "$cli" ] || { echo "scenario_cli: not built" >&2; exit 0; }
start_sim --baud 2000000

runs=5
median() { sort -n "$1" | awk '{ a[NR] = $1 } END { printf "%.1f", a[int((NR + 1) / 2)] }'; }
"$cli" --serial "$tmp/tty" capture --depth 16K --out "$tmp/warm.csv" >/dev/null  # the instrument set up once
: >"$tmp/process_ms"
: >"$tmp/inside_ms"
for _ in $(seq $runs); do
  t0=$(date +%s%N)
  "$cli" --serial "$tmp/tty" --json capture --depth 16K --out "$tmp/cap.csv" >"$tmp/cap.json"
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 ))" | awk '{ print $1 / 1000 }' >>"$tmp/process_ms"
  # Acquisition block written to CSV committed, as the command reports it.
  sed -n 's/.*"ms":\([0-9]*\).*/\1/p' "$tmp/cap.json" >>"$tmp/inside_ms"
done
process_ms=$(median "$tmp/process_ms")
inside_ms=$(median "$tmp/inside_ms")
echo "figure cli.capture_16k_ms = $process_ms ms"
echo "figure cli.capture_16k_inside_ms = $inside_ms ms"
if [ -x "$link" ]; then
  read -r _ cycle_s < <("$link" capture "$tmp/tty" 3)
  cycle_ms=$(awk -v s="$cycle_s" 'BEGIN { printf "%.1f", s * 1000 }')
  echo "figure cli.app_capture_cycle_ms = $cycle_ms ms"
  echo "figure cli.capture_vs_app_ratio = $(awk -v c="$process_ms" -v a="$cycle_ms" 'BEGIN { printf "%.3f", c / a }')"
  echo "figure cli.capture_inside_vs_app_ratio = $(awk -v c="$inside_ms" -v a="$cycle_ms" 'BEGIN { printf "%.3f", c / a }')"
fi
stop_sim

# Process start to the first datagram, for the raw path (read) and for the
# communication host (measure); a listener stands in for the instrument.
/usr/bin/python3 - "$cli" <<'PY'
import socket, statistics, subprocess, sys, time
cli = sys.argv[1]
def first_request_ms(args):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    s.settimeout(5)
    port = s.getsockname()[1]
    t0 = time.perf_counter()
    p = subprocess.Popen([cli, "--udp", f"127.0.0.1:{port}", "--timeout", "20"] + args,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.recvfrom(4096)
    t1 = time.perf_counter()
    p.wait()
    s.close()
    return (t1 - t0) * 1000
for name, args in (("start_ms", ["read", "CH1_VOLT"]), ("start_host_ms", ["measure"])):
    first_request_ms(args)  # page cache warm
    ms = statistics.median(first_request_ms(args) for _ in range(15))
    print(f"figure cli.{name} = {ms:.1f} ms")
PY
