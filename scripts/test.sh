#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_BENCH=ON
cmake --build build -j"$(nproc)"
# The Windows DLL, cross-compiled and then tested under wine by the test suite.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build-win32 -j"$(nproc)"
fi
ctest --test-dir build --output-on-failure -j"$(nproc)"
