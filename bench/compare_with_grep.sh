#!/bin/sh
# Usage: bench/compare_with_grep.sh [SIZE_MB] [BIN_DIR]
# Generates a log of SIZE_MB (default 1024) with dravik-loggen, then times on that same file, in
# this order: wc -l, grep -c -i -F -f bench/dravik_phrases.txt (the phrases of the line rules), and
# dravik-bench (the whole engine, read-only). Prints each tool's seconds and the engine's closing line.
set -eu
size=${1:-1024}
bin=${2:-build/bin}
here=$(dirname "$0")
log=$(mktemp "${TMPDIR:-/tmp}/dravik-compare-XXXXXX.txt")
out=$(mktemp "${TMPDIR:-/tmp}/dravik-compare-XXXXXX.out")
trap 'rm -f "$log" "$out"' EXIT
"$bin/dravik-loggen" "$size" "$log"
# Output goes to a file: GNU grep stops at the first match when its output is /dev/null.
seconds() { start=$(date +%s.%N); "$@" >"$out"; end=$(date +%s.%N); echo "$(echo "$end - $start" | bc) s ($(cat "$out"))"; }
cat "$log" >/dev/null # the same warm page cache for every tool
echo "wc -l:        $(seconds wc -l "$log")"
echo "phrase grep:  $(seconds grep -c -i -F -f "$here/dravik_phrases.txt" "$log")"
"$bin/dravik-bench" "$log" | tail -n 1
/usr/bin/time -f "dravik-bench peak RSS: %M KB" "$bin/dravik-bench" "$log" >/dev/null
