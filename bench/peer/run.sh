#!/bin/sh
# Times Debian's glabels-3-batch on the job of bench_labelpdf: 30-up address
# labels (3 x 10 on US Letter, 2.625 x 1 in at 2.75 x 1 in pitch), a
# three-line address from three merge fields and a POSTNET bar code from
# the ZIP field, the same addresses as a CSV merge source; then runs our
# benchmark, and prints pages/s for both.
#
#   bench/peer/run.sh BUILD_DIR [PAGES]
#
# PAGES defaults to 100: the peer's time grows faster than its pages, and
# 1000 pages do not finish in reasonable time. Not part of CI.
set -eu

build=${1:?usage: run.sh BUILD_DIR [PAGES]}
pages=${2:-100}
limit=${PEER_TIMEOUT:-600}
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

batch="glabels-3-batch"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    batch="xvfb-run -a glabels-3-batch"
fi

start=$(date +%s.%N)
status=0
timeout "$limit" $batch -o "$work/peer.pdf" "$work/job.glabels" >"$work/peer.log" 2>&1 || status=$?
end=$(date +%s.%N)
if [ "$status" -ne 0 ]; then
    echo "glabels-3-batch: did not finish ($status) within ${limit} s for $pages pages"
    tail -5 "$work/peer.log"
else
    printed=$(pdfinfo "$work/peer.pdf" | awk '/^Pages:/ {print $2}')
    python3 -c "import sys; s=float(sys.argv[2])-float(sys.argv[1]); \
print(f'glabels-3-batch: {sys.argv[3]} pages in {s:.2f} s = {int(sys.argv[3])/s:.1f} pages/s')" \
        "$start" "$end" "$printed"
fi

"$build/bench/bench_labelpdf" --benchmark_counters_tabular=true 2>/dev/null \
    | awk '/printThousandPages/ {print "ours:", $0}'
