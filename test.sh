#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. The benchmarks are built
# too (not run), so that they keep building.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --with-postgres

# With ccache a second run on the same machine compiles only what changed.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  export CCACHE_BASEDIR="$PWD"
  # The precompiled headers are made in the same build: without these, ccache
  # would refuse every file that uses one. Depend mode takes the compiler's
  # own dependency list instead of running the preprocessor once more.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_DEPEND=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Ninja keeps both cores busy to the end of the build; a folder configured
# earlier with another generator is configured anew.
generator=()
if command -v ninja >/dev/null; then
  generator=(-G Ninja)
  if [ -f build-test/CMakeCache.txt ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' build-test/CMakeCache.txt; then
    rm -rf build-test/CMakeCache.txt build-test/CMakeFiles
  fi
fi
cmake "${generator[@]}" -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DQUENDO_SANITIZE=ON -DQUENDO_TESTS=ON -DQUENDO_BENCH=ON \
  "${launcher[@]}"
cmake --build build-test -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The tests' folders go to memory where there is room: the crash tests kill
# processes, they do not cut the power, so nothing needs a real disk.
testdir=""
pgdir="$(mktemp -d /tmp/quendo-pg.XXXXXX)"
cleanup() {
  tools/pg-test-server.sh stop "$pgdir"
  if [ -n "$testdir" ]; then rm -rf "$testdir"; fi
}
trap cleanup EXIT
if [ -d /dev/shm ] && [ "$(df --output=avail -k /dev/shm | tail -1)" -gt 2000000 ]; then
  testdir="$(mktemp -d /dev/shm/quendo-test.XXXXXX)"
  export TMPDIR="$testdir"
fi
# The store's suites run a second time on a PostgreSQL server: a throwaway
# one in a folder of its own, stopped at the end whatever the outcome.
QUENDO_TEST_PG="$(tools/pg-test-server.sh start "$pgdir")"
export QUENDO_TEST_PG
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
