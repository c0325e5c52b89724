#!/usr/bin/env bash
# Times corvane against genisoimage (ISO 9660 + Joliet) on the same folder.
# usage: bench/compare.sh SOURCE_DIR   (needs hyperfine and genisoimage)
set -euo pipefail
src="${1:?source folder}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bin="$(dirname "$0")/../build/corvane"
hyperfine --warmup 1 \
  "$bin -q '$src' '$out/corvane.iso'" \
  "genisoimage -quiet -J -joliet-long -o '$out/genisoimage.iso' '$src'"
