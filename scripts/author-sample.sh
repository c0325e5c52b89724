#!/usr/bin/env bash
# Builds corvane and authors an image of a folder (default: the sample folder).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target corvane_cli sample >/dev/null
source_dir="${1:-build/sample}"
image="${2:-build/sample.iso}"
shift $(( $# > 2 ? 2 : $# )) || true
./build/corvane "$@" "$source_dir" "$image"
