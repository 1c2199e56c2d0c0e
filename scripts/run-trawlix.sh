#!/usr/bin/env bash
# Installs what building and running need (when missing), builds the three programs into
# build/bin, the program directory, and starts Trawlix from there. Arguments go to Trawlix.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
# A new tree is made without the tests, which the run set has no tools for; a tree made
# before keeps its generator (a second -G would be refused) and its test setting (the test
# command's tree keeps its tests).
first=()
[ -f build/CMakeCache.txt ] || first=(-G Ninja -DTRAWLIX_TESTS=OFF)
cmake -S . -B build "${first[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel --target Trawlix Updrift trawlix-crawl
exec build/bin/Trawlix "$@"
