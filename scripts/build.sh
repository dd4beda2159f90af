#!/usr/bin/env bash
# Configures and builds one variant. Usage: scripts/build.sh [release|asan]
#   release: g++, optimised, no debug information (build/)
#   asan:    clang++ with AddressSanitizer and UndefinedBehaviorSanitizer, light optimisation and
#            line tables for readable reports, and the libFuzzer executables (build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
variant=${1:-release}
case "$variant" in
  release)
    dir=build
    flags=(-DCMAKE_BUILD_TYPE=Release)
    ;;
  asan)
    dir=build-asan
    export CC=clang CXX=clang++
    flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only"
           "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" -DQORTA_SANITIZE=ON -DQORTA_FUZZ=ON
           -DQORTA_BUILD_BENCH=OFF)
    ;;
  *) echo "unknown variant $variant" >&2; exit 2 ;;
esac
# ccache keeps repeated builds on one machine short; the build works without it. Precompiled
# headers need the sloppiness below for ccache to cache the files that use them.
# Paths are taken relative to the checkout, so that another clone of the project hits the same cache.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  flags+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The build's own output goes to standard error: standard output carries only the folder's name.
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" >&2
echo "$dir"
