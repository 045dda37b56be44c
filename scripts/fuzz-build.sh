#!/usr/bin/env bash
# Builds fuzz targets of tests/fuzz with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ (or $VESKOR_FUZZ_BUILD_DIR), the libraries they
# link instrumented as well; used by the fuzz scripts. Usage: scripts/fuzz-build.sh TARGET...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESKOR_FUZZ_BUILD_DIR:-$root/build-fuzz}"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVESKOR_FUZZ=ON \
  -DVESKOR_BUILD_TESTS=OFF -DVESKOR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-g -O1" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "$@"
