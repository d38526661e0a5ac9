# Sourced by the scenario scripts: a temporary folder, and korvato-sim on
# loopback (UDP on a free port) and a pty in it, ended by its PID.
: "${BUILD:?BUILD must name the build folder}"
sim="$BUILD/sim/korvato-sim"
tmp=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT

# Starts the simulator with the given extra options; sets pid and port.
start_sim() {
  : >"$tmp/out"
  "$sim" --udp 127.0.0.1:0 --pty "$tmp/tty" --fs "$tmp/fs" "$@" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  for _ in $(seq 100); do grep -q 'korvato-sim: ready' "$tmp/out" && break; sleep 0.05; done
  port=$(sed -n 's/^korvato-sim: udp [^:]*:\([0-9]*\)$/\1/p' "$tmp/out")
}
stop_sim() { kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""; }
