#!/bin/sh
# Usage: bench/compare_with_grep.sh [SIZE_MB] [BIN_DIR]
# Generates a log of SIZE_MB (default 1024) with dravik-loggen, then times on that same file, in
# this order: wc -l, grep -c -i -F -f bench/dravik_phrases.txt (the phrases of the line rules), and
# dravik-bench (the whole engine, read-only) with one thread and with one for each core (nproc).
# Prints each tool's seconds, the engine's closing lines, its peak memory, and the engine's time
# over the phrase grep's for one thread and for all cores.
set -eu
size=${1:-1024}
bin=${2:-build/bin}
here=$(dirname "$0")
cores=$(nproc)
log=$(mktemp "${TMPDIR:-/tmp}/dravik-compare-XXXXXX.txt")
out=$(mktemp "${TMPDIR:-/tmp}/dravik-compare-XXXXXX.out")
trap 'rm -f "$log" "$out"' EXIT
"$bin/dravik-loggen" "$size" "$log"
# Output goes to a file: GNU grep stops at the first match when its output is /dev/null.
# The time of the command, in seconds, into $took.
timed() { start=$(date +%s.%N); "$@" >"$out"; end=$(date +%s.%N); took=$(echo "$end - $start" | bc); }
cat "$log" >/dev/null # the same warm page cache for every tool
timed wc -l "$log"
echo "wc -l:               $took s ($(cat "$out"))"
timed grep -c -i -F -f "$here/dravik_phrases.txt" "$log"
grep=$took
echo "phrase grep:         $grep s ($(cat "$out"))"
timed "$bin/dravik-bench" --threads 1 "$log"
one=$took
echo "dravik-bench 1 thread: $one s; $(tail -n 1 "$out")"
timed "$bin/dravik-bench" --threads "$cores" "$log"
all=$took
echo "dravik-bench $cores threads: $all s; $(tail -n 1 "$out")"
/usr/bin/time -f "dravik-bench 1 thread peak RSS: %M KB" -o "$out" "$bin/dravik-bench" --threads 1 "$log" >/dev/null
cat "$out"
/usr/bin/time -f "dravik-bench $cores threads peak RSS: %M KB" -o "$out" "$bin/dravik-bench" --threads "$cores" "$log" >/dev/null
cat "$out"
echo "engine / phrase grep: 1 thread $(echo "scale=2; $one / $grep" | bc)x, $cores threads $(echo "scale=2; $all / $grep" | bc)x"
