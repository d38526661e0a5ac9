#!/usr/bin/env bash
# The link against korvato-sim: round trips against reference clients in
# interleaved rounds (a blocking UDP socket, libmodbus over the pty), the
# 16K two-channel capture cycle against the 2 000 000-baud wire limit with
# where its time goes besides the wire, and the CPU of an idle connected link.
set -euo pipefail
source "$(dirname "$0")/sim_env.sh"
ours="$BUILD/bench/link_e2e"
rounds="$BUILD/bench/link_rounds"
[ -x "$sim" ] && [ -x "$ours" ] && [ -x "$rounds" ] || { echo "scenario_link: not built" >&2; exit 0; }
ROUNDS=${LINK_ROUNDS:-20}
READS=${LINK_READS:-500}

# Per-round ratios of the link's median to the reference's, interleaved in
# one process: the median over the rounds, its 75th percentile, and the
# medians of the round trips and of the link thread's CPU per round trip.
summarise() {  # $1: figure suffix; stdin: "<ours> <ref> <cpu>" a round
  sort -n -k1,1 | awk -v s="$1" '
    { o[NR] = $1; r[NR] = $2; c[NR] = $3; q[NR] = $1 / $2 }
    function med(a, n,   i, j, t, b) { for (i = 1; i <= n; i++) b[i] = a[i];
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
      return b[int((n + 1) / 2)] }
    function p75(a, n,   i, j, t, b) { for (i = 1; i <= n; i++) b[i] = a[i];
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
      return b[int(0.75 * (n - 1)) + 1] }
    END {
      printf "figure link.rtt_ratio_%s = %.2f\n", s, med(q, NR)
      printf "figure link.rtt_ratio_%s_p75 = %.2f\n", s, p75(q, NR)
      printf "figure link.rtt_us_%s = %.1f us\n", s, med(o, NR)
      printf "figure link.rtt_ref_us_%s = %.1f us\n", s, med(r, NR)
      printf "figure link.cpu_us_per_rtt_%s = %.1f us\n", s, med(c, NR)
    }'
}

start_sim
udp_lines=$("$rounds" udp "$port" "$ROUNDS" "$READS")
pty_lines=$("$rounds" pty "$tmp/tty" "$ROUNDS" "$READS")
read -r _ window_udp < <("$ours" rtt-udp "$port" 500)
read -r _ window_pty < <("$ours" rtt-pty "$tmp/tty" 500)
idle=$("$ours" idle "$port" 10)
stop_sim

start_sim --baud 2000000 --wire-log "$tmp/wire.log"
read -r capture_ratio cycle_s timed_steps < <("$ours" capture "$tmp/tty" 3 "$tmp/host.log")
stop_sim

echo "figure link.capture_wire_ratio = $capture_ratio"
echo "figure link.capture_cycle_s = $cycle_s s"
# Where a cycle's time goes besides the wire, and the steps a wait's timer ran.
"$ours" breakdown "$tmp/host.log" "$tmp/wire.log" 2000000 link.capture
echo "figure link.capture_timed_steps_per_cycle = $timed_steps"
summarise udp <<<"$udp_lines"
summarise pty <<<"$pty_lines"
echo "figure link.window_rtt_us_pty = $window_pty us"
echo "figure link.window_rtt_us_udp = $window_udp us"
echo "figure link.idle_cpu_s = $idle s"
