#!/usr/bin/env bash
# Installs what building and running need (when missing), builds the three programs into
# build/bin, the program directory, and starts Trawlix from there. Arguments go to Trawlix.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
# A tree made before keeps its generator (a second -G would be refused). The tests stay
# on only in a tree that already builds them (the test command's); otherwise they are left
# out, as the run set has no tools for them.
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
tests=OFF
if grep -qx 'TRAWLIX_TESTS:BOOL=ON' build/CMakeCache.txt 2>/dev/null &&
    grep -q '^GTest_DIR:PATH=/' build/CMakeCache.txt &&
    grep -q '^benchmark_DIR:PATH=/' build/CMakeCache.txt; then
    tests=ON
fi
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAWLIX_TESTS=$tests \
    >/dev/null
cmake --build build --parallel --target Trawlix Updrift trawlix-crawl
exec build/bin/Trawlix "$@"
