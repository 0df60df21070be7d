#!/bin/sh
# Times Debian's glabels-3-batch on the job of bench_labelpdf: 30-up address
# labels (3 x 10 on US Letter, 2.625 x 1 in at 2.75 x 1 in pitch), a
# three-line address from three merge fields and a POSTNET bar code from
# the ZIP field, the same addresses as a CSV merge source; then times our
# bench_labelpdf on the same number of pages.
#
#   bench/peer/run.sh BUILD_DIR [PAGES]
#
# Both sides are timed as whole processes, start-up included, by wall clock
# (CPU time beside it, the machine being shared): the peer from its start to
# its PDF, ours from the benchmark program's start to its exit, which also
# counts our pages with pdfinfo. An X server for the peer is started before
# the timing and is not counted. Prints both and the ratio.
#
# PAGES is 100 (the default) or 1000, the page counts bench_labelpdf prints:
# the peer's time grows faster than its pages, and 1000 pages may not finish
# within PEER_TIMEOUT seconds. Not part of CI.
set -eu

# The peer needs a display: without one the script runs again inside a
# virtual X server, started before any timing.
if [ -z "${DISPLAY:-}" ] && [ -z "${PEER_IN_XVFB:-}" ]; then
    PEER_IN_XVFB=1 exec xvfb-run -a "$0" "$@"
fi

build=${1:?usage: run.sh BUILD_DIR [PAGES]}
pages=${2:-100}
limit=${PEER_TIMEOUT:-600}
case "$pages" in
    100|1000) ;;
    *) echo "run.sh: PAGES is 100 or 1000, the page counts bench_labelpdf prints" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

labels=$((pages * 30))
python3 - "$work/addresses.csv" "$labels" <<'EOF'
import csv, sys
path, count = sys.argv[1], int(sys.argv[2])
with open(path, "w", newline="") as out:
    rows = csv.writer(out)
    rows.writerow(["NAME", "STREET", "CITY", "ZIP"])
    for i in range(1, count + 1):
        # The peer's POSTNET takes digits only.
        rows.writerow([f"Household {i}", f"{i} Oak Street", "Dayton, OH  45402",
                       f"45402{1000 + i % 9000}"])
EOF
sed "s|@CSV@|$work/addresses.csv|" "$here/thirtyup.glabels" > "$work/job.glabels"

# Runs a command as a whole process; writes "status wall cpu" (seconds) to
# the file named first.
cat > "$work/timed.py" <<'EOF'
import resource, subprocess, sys, time
out, limit, command = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.monotonic()
try:
    status = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=limit).returncode
except subprocess.TimeoutExpired:
    status = 124
wall = time.monotonic() - start
after = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
with open(out, "w") as f:
    f.write(f"{status} {wall:.3f} {cpu:.3f}\n")
EOF

if ! command -v glabels-3-batch >/dev/null; then
    echo "glabels-3-batch is not installed (make bench-peer installs it)"
    exit 1
fi

python3 "$work/timed.py" "$work/peer.time" "$limit" \
    glabels-3-batch -o "$work/peer.pdf" "$work/job.glabels"
python3 "$work/timed.py" "$work/ours.time" "$limit" \
    env QT_QPA_PLATFORM=offscreen "$build/bench/bench_labelpdf" \
    "--benchmark_filter=printThousandPages/$pages/" "--benchmark_out=$work/ours.json"

python3 - "$work" "$pages" <<'EOF'
import json, os, subprocess, sys
work, pages = sys.argv[1], int(sys.argv[2])

def read(name):
    status, wall, cpu = open(os.path.join(work, name + ".time")).read().split()
    return int(status), float(wall), float(cpu)

def pdf_pages(path):
    try:
        text = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    except OSError:
        return -1
    for line in text.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return -1

peer = read("peer")
ours = read("ours")
peer_pages = pdf_pages(os.path.join(work, "peer.pdf")) if peer[0] == 0 else -1
ours_ok = ours[0] == 0
if ours_ok:
    run = json.load(open(os.path.join(work, "ours.json")))["benchmarks"][0]
    ours_ok = not run.get("error_occurred", False)
for name, (status, wall, cpu), printed in (("glabels-3-batch", peer, peer_pages),
                                            ("ours", ours, pages if ours_ok else -1)):
    if status != 0 or printed != pages:
        print(f"{name}: did not print {pages} pages (status {status}, {printed} pages)"
              f" in {wall:.2f} s")
    else:
        print(f"{name}: {pages} pages in {wall:.2f} s wall ({cpu:.2f} s CPU)"
              f" = {pages / wall:.1f} pages/s, whole process")
if peer[0] == 0 and peer_pages == pages and ours_ok:
    print(f"ratio: ours takes {ours[1] / peer[1]:.3f} x the peer's wall time"
          f" ({ours[2] / peer[2]:.3f} x its CPU time)")
EOF
