#!/usr/bin/env bash
# korvato-cli's fleet form against one korvato-sim serving 32 instruments,
# each on its own 10 Mbit/s Ethernet link (--ethernet-rate): 1 MB uploaded to
# eight and to 32 at once against the same to one, and the CLI's CPU time for
# each link of the eight.
set -euo pipefail
source "$(dirname "$0")/sim_env.sh"
cli="$BUILD/cli/korvato-cli"
[ -x "$sim" ] && [ -x "$cli" ] || { echo "scenario_fleet: not built" >&2; exit 0; }
start_sim --instruments 32 --ethernet-rate 10000000

/usr/bin/python3 - "$cli" "$port" "$tmp" <<'PY'
import os, resource, shutil, statistics, subprocess, sys, time
cli, port, tmp = sys.argv[1], sys.argv[2], sys.argv[3]
tree = os.path.join(tmp, "tree", "Programmer", "User")
os.makedirs(tree)
fs = [os.path.join(tmp, "fs", "instrument%d" % i) for i in range(1, 33)]
targets = ["127.0.0.%d:%s" % (i, port) for i in range(1, 33)]

def upload(to):
    # Fresh content each time, so no instrument holds the file already.
    with open(os.path.join(tree, "one.bin"), "wb") as f:
        f.write(os.urandom(1 << 20))
    for d in fs:
        shutil.rmtree(os.path.join(d, "KORVATO"), ignore_errors=True)
    args = [cli]
    for t in to:
        args += ["--udp", t]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.perf_counter()
    subprocess.run(args + ["--json", "upload", tree, "--root", os.path.join(tmp, "tree")], check=True,
                   stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu

upload(targets[:1])  # warm
one = statistics.median(upload(targets[:1])[0] for _ in range(3))
runs = [upload(targets[:8]) for _ in range(3)]
eight = statistics.median(w for w, _ in runs)
cpu = statistics.median(c / w for w, c in runs) / 8 * 100
cpu_ms = statistics.median(c for _, c in runs) / 8 * 1000  # a link's CPU for its 1 MB, whatever the wall time
all32 = statistics.median(upload(targets)[0] for _ in range(3))
print("figure fleet.upload_1mb_one_s = %.3f s" % one)
print("figure fleet.upload_1mb_eight_s = %.3f s" % eight)
print("figure fleet.upload_8_vs_1_ratio = %.3f" % (eight / one))
print("figure fleet.cpu_per_link_percent = %.2f %%" % cpu)
print("figure fleet.cpu_ms_per_link_mb = %.1f ms" % cpu_ms)
print("figure fleet.upload_1mb_32_s = %.3f s" % all32)
print("figure fleet.upload_32_vs_1_ratio = %.3f" % (all32 / one))
PY
stop_sim
