#!/usr/bin/env bash
# Authors an image with the Windows build (corvane.dll) under wine and
# compares what 7-Zip extracts with the source folder. Exit 77: skipped.
set -euo pipefail
win32_build="$1"
smoke="$win32_build/tests/win32/corvane_smoke.exe"
if [ ! -f "$smoke" ] || ! command -v wine >/dev/null || ! command -v 7zz >/dev/null; then
  echo "no Windows build or no wine: skipped"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all
src="$work/source"
mkdir -p "$src/Docs/Empty" "$src/Deep/a/b/c"
printf 'hello\n' > "$src/Readme.txt"
: > "$src/Docs/empty.txt"
printf 'deep\n' > "$src/Deep/a/b/c/bottom file.txt"
head -c 100000 /dev/urandom > "$src/Docs/random.bin"
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr '/' '\\')"; }
cp "$smoke" "$(dirname "$smoke")/corvane.dll" "$work/"
wine "$work/corvane_smoke.exe" "$(winpath "$src")" "$(winpath "$work/out.iso")"
test -f "$work/File.lst"   # beside the host executable
7zz x -y -o"$work/extracted" "$work/out.iso" >/dev/null
diff -r "$src" "$work/extracted"
echo "Windows build: image extracted by 7-Zip equals the source"
