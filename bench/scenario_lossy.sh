#!/usr/bin/env bash
# korvato-cli over a lossy link: 16K two-channel captures over UDP with 5 %
# and 1 % of the replies dropped and with 5 % damaged (median of 10 each,
# whole process), a 300 kB upload with one reply in five lost, and a 140 kB
# upgrade over the pty with one in ten lost.
set -euo pipefail
source "$(dirname "$0")/sim_env.sh"
cli="$BUILD/cli/korvato-cli"
[ -x "$sim" ] && [ -x "$cli" ] || { echo "scenario_lossy: not built" >&2; exit 0; }

median() { sort -n "$1" | awk '{ a[NR] = $1 } END { printf "%.2f", a[int((NR + 1) / 2)] }'; }
seconds() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1 || echo "failed: $*" >&2; t1=$(date +%s%N);
  awk -v d="$((t1 - t0))" 'BEGIN { printf "%.3f\n", d / 1e9 }'; }

# Median seconds of 10 captures against a simulator started with "$@".
capture_median() {
  start_sim "$@"
  : >"$tmp/s"
  for _ in $(seq 10); do seconds "$cli" --udp "127.0.0.1:$port" capture --samples 16K --out "$tmp/c.csv" >>"$tmp/s"; done
  stop_sim
  median "$tmp/s"
}

for pct in 5 1; do
  echo "figure lossy.capture_16k_${pct}pct_s = $(capture_median --drop-rate "0.0$pct" --seed 7) s"
done
# A damaged page is asked again as soon as it has come.
echo "figure lossy.capture_16k_5pct_damaged_s = $(capture_median --corrupt-rate 0.05 --seed 7) s"

# A block gets thirteen sends in the time of four full waits, so at one loss
# in five a 300-block upload practically never fails (0.2^13 a block):
# the figure counts the uploads that arrived whole.
mkdir -p "$tmp/root/up"
head -c 307200 /dev/urandom >"$tmp/root/up/fw.bin"
: >"$tmp/s"
ok=0
for seed in 1 2 3 4 5; do
  start_sim --drop-rate 0.2 --seed "$seed"
  seconds "$cli" --udp "127.0.0.1:$port" --timeout 100 upload "$tmp/root/up" --root "$tmp/root" >>"$tmp/s"
  cmp -s "$tmp/root/up/fw.bin" "$tmp/fs/KORVATO/up/fw.bin" && ok=$((ok + 1))
  rm -rf "$tmp/fs/KORVATO/up"
  stop_sim
done
echo "figure lossy.upload_300k_20pct_s = $(median "$tmp/s") s"
echo "figure lossy.upload_300k_20pct_whole = $ok of 5"

head -c 140000 /dev/urandom >"$tmp/fw.bin"
start_sim --drop-rate 0.1 --seed 5 --firmware-out "$tmp/fw.out"
t=$(seconds "$cli" --serial "$tmp/tty" upgrade "$tmp/fw.bin")
stop_sim
echo "figure lossy.upgrade_140k_10pct_s = $t s"
echo "figure lossy.upgrade_140k_10pct_whole = $(cmp -s "$tmp/fw.bin" "$tmp/fw.out" && echo 1 || echo 0) of 1"
