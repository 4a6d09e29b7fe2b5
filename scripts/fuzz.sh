#!/usr/bin/env bash
# Builds the shell-link fuzzer with clang (build/fuzz) and runs it from the committed seeds.
# Usage: scripts/fuzz.sh [seconds]   (default 30). New inputs go to a scratch corpus, so the
# committed seeds stay as the shell's link writer made them. A crash leaves its input in
# build/fuzz/artifacts/ and fails the run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build="$root/build/fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQZ_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target shell_link_fuzzer

work=$(mktemp -d "${TMPDIR:-/tmp}/qz-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
"$build/tests/fuzz/shell_link_fuzzer" -max_total_time="$seconds" -max_len=4096 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
  "$work" "$root/tests/fuzz/corpus"

# Then the same, for as long, for the fleet summary's report reader (/summary), from its seeds:
# reports as the tool writes them and hostile ones (tests/fuzz/report_corpus), with a dictionary
# of the report's own words. A crash leaves its input in build/fuzz/artifacts/report-*.
cmake --build "$build" --target fleet_report_fuzzer
mkdir -p "$work/reports"
"$build/tests/fuzz/fleet_report_fuzzer" -max_total_time="$seconds" -max_len=16384 \
  -dict="$root/tests/fuzz/report.dict" -artifact_prefix="$build/artifacts/report-" \
  -print_final_stats=1 "$work/reports" "$root/tests/fuzz/report_corpus"
