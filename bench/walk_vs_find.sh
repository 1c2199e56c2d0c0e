#!/usr/bin/env bash
# Times the local search walk (local_walk, its sleeps left out) beside GNU find on the
# same generated tree, in the same run, and prints the processor time (user + system)
# per entry of each. The tree has ~220,000 entries (--quick: ~22,000): ASCII names and
# Korean names, some stored decomposed into jamo, a few of which hold the term 보고.
# Usage: bench/walk_vs_find.sh [--quick] [build-dir] [runs]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
subfolders=100
if [ "${1:-}" = "--quick" ]; then
    subfolders=10
    shift
fi
build=${1:-$here/build}
runs=${2:-5}
walker=$build/bench/local_walk
[ -x "$walker" ] || { echo "no $walker: build the target local_walk first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
term='보고'

# 20 folders of $subfolders folders of 109 files each.
python3 - "$tree" "$subfolders" <<'PY'
import os, sys, unicodedata
tree, subfolders = sys.argv[1], int(sys.argv[2])
names = ["file_{:05d}.txt", "문서_{}.hwp", "report-{}.xls", "회의록_{}.doc",
         "image{}.png", "보고서_{}.pdf", "data.{}.csv", "사진{}.jpg"]
n = 0
for top in range(20):
    for sub in range(subfolders):
        folder = os.path.join(tree, f"dir{top:02d}", f"폴더{sub:03d}" if sub % 2 else f"sub{sub:03d}")
        os.makedirs(folder)
        for i in range(109):
            name = names[n % len(names)].format(n)
            if n % 3 == 0:
                name = unicodedata.normalize("NFD", name)  # as macOS archives leave them
            os.close(os.open(os.path.join(folder, name), os.O_CREAT | os.O_WRONLY, 0o644))
            n += 1
PY

# user + system seconds of one command, its output discarded.
cpu_of() {
    local TIMEFORMAT='%3U %3S'
    { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f", $1 + $2 }'
}

export LC_ALL=C.UTF-8  # find matches '*보고*' as characters, as a Korean desktop does
entries=$(find "$tree" -mindepth 1 | wc -l)
find_hits=$(find "$tree" -name "*$term*" | wc -l)
read -r _ walk_entries _ walk_hits _ _ < <("$walker" "$tree" "$term")
echo "tree: $entries entries; find finds $find_hits, the walk $walk_hits ($walk_entries examined)"

best_find=
best_walk=
for ((r = 0; r < runs; r++)); do
    f=$(cpu_of find "$tree" -name "*$term*")
    w=$(cpu_of "$walker" "$tree" "$term")
    best_find=$(awk -v a="$f" -v b="${best_find:-$f}" 'BEGIN { print (a < b ? a : b) }')
    best_walk=$(awk -v a="$w" -v b="${best_walk:-$w}" 'BEGIN { print (a < b ? a : b) }')
done
awk -v f="$best_find" -v w="$best_walk" -v n="$entries" 'BEGIN {
    printf "processor time per entry (best of runs): find %.3f us, walk %.3f us, walk/find %.2f\n",
           f * 1e6 / n, w * 1e6 / n, w / f
}'
