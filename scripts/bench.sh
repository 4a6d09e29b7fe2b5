#!/usr/bin/env bash
# The one bench command. Builds the Windows x64 bench programs and a native Release build of the
# native bench, makes a fresh Wine prefix, writes a synthetic registry tree of about 100,000 and
# about 300,000 keys below HKEY_LOCAL_MACHINE\Software\QZBench, and measures, alternating the
# contenders within each repetition:
#   - our deep scan (ScanRegistryForProduct, reportMatches) in a real window with a real results
#     pane and the pump running;
#   - the plain walk (every key opened, every value read, the same calls, nothing else);
#   - what a user could run instead: "reg query HKLM\<tree> /s" and "regedit /E", each searched
#     for the product's names;
# then the results pane (100,000 lines through AppendResult, last 10,000 against first 10,000),
# key-tree removal of 10,000 keys in really-remove mode against the plain walk of the same tree,
# and the deep scan natively over the in-memory platform. Prints tables of medians.
#
#   scripts/bench.sh            full run (hours under Wine on a shared 2-core machine: the tool's
#                               results pane costs tens of ms per line there; see bench/README.md)
#   scripts/bench.sh --smoke    small trees, one repetition: checks only that every program runs
#                               and prints its table (exit code 0 when all did)
# Options: --sizes "N M", --reps N, --pane-lines N (0 skips), --pane-reps N, --remove-keys N
# (0 skips), --native-sizes "N M" ("none" skips), --out FILE (also write the tables there).
# "plain walk, separate reads" is the floor with the value reads the scan made before it took a
# value's name, type and data in one call: the gain of that change, measured in the same run.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib/wine_env.sh

smoke=0
sizes="100000 300000"
reps=3
pane_lines=100000
pane_block=10000
remove_keys=10000
pane_reps=""
native_sizes=""
out=""
# The fleet summary's part: --summary-reports N of --summary-entries M entries each (0 reports
# skips it); the smoke run: 200 of 10.
summary_reports=10000
summary_entries=100
[[ " $* " == *" --smoke "* ]] && summary_reports=200 && summary_entries=10
while [ $# -gt 0 ]; do
  case $1 in
    --smoke) smoke=1; sizes="1000"; reps=1; pane_lines=100; pane_block=10; remove_keys=30 ;;
    --sizes) sizes=$2; shift ;;
    --reps) reps=$2; shift ;;
    --pane-lines) pane_lines=$2; pane_block=$((pane_lines / 10)); shift ;;
    --remove-keys) remove_keys=$2; shift ;;
    --pane-reps) pane_reps=$2; shift ;;
    --native-sizes) native_sizes=$2; shift ;;
    --out) out=$2; shift ;;
    --summary-reports) summary_reports=$2; shift ;;
    --summary-entries) summary_entries=$2; shift ;;
    *) echo "unknown option $1"; exit 2 ;;
  esac
  shift
done

[ -n "$pane_reps" ] || pane_reps=$reps
[ -n "$native_sizes" ] || native_sizes=$sizes
seed=20261216
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# ---- builds ----
echo "== building"
cmake --preset win64 >/dev/null || exit 1
cmake --build --preset win64 --target make_registry plain_walk qz_bench || exit 1
if [ $smoke -eq 1 ]; then
  # The smoke run only checks that the native bench runs: the test build's copy will do.
  native_dir=build/native
  cmake --preset native >/dev/null || exit 1
  cmake --build --preset native --target qz_bench_native || exit 1
else
  # Figures come from an optimised build without sanitizers.
  native_dir=build/bench-native
  cmake -S . -B "$native_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZ_SANITIZE=OFF >/dev/null ||
    exit 1
  cmake --build "$native_dir" --target qz_bench_native || exit 1
fi
bin=$root/build/win64/bench

# ---- Wine: a fresh prefix, a display, a persistent wineserver ----
work=$(mktemp -d "${TMPDIR:-/tmp}/qzremove-bench.XXXXXX")
template=${QZ_WINE_TEMPLATE:-$root/build/wine-template}
cleanup() {
  wineserver -k >/dev/null 2>&1
  qz_stop_display
  rm -rf "$work"
}
trap cleanup EXIT
qz_prepare_template "$template" || { echo "no Wine template"; exit 1; }
qz_ensure_display || { echo "no display"; exit 1; }

# Each part of the bench gets a prefix of its own, so that no contender walks a registry swollen by
# another part's trees. The wineserver keeps the registry in memory and writes all of it to disk
# some 30 s after it changed (every Wine program start changes a value): with hundreds of
# thousands of keys that write holds the server for seconds, falling on whichever contender runs
# then. So after the trees are written the server is restarted (it saves on the way out), and a
# run starts only after the start-up that follows it.
prefix_number=0
new_prefix() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  # Only the bench's own earlier prefix, inside its work folder, goes.
  [ $prefix_number -gt 0 ] && rm -rf "$work/run$prefix_number"
  prefix_number=$((prefix_number + 1))
  qz_fresh_prefix "$template" "$work/run$prefix_number" || exit 1
  settle
}
settle() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1  # starts the prefix's services before anything is timed
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
field() { sed -n "s/.*[[:space:]]$2=\([^[:space:]]*\).*/\1/p" <<<"$1" | head -1; }
# Every measurement goes to one file, a line each (bench/analyse.py reads it and prints the tables).
results=$work/results.tsv
: >"$results"
record() { local IFS=$'\t'; echo "$*" >>"$results"; }

# ---- the synthetic trees ----
declare -A tree_keys tree_expected
write_tree() {
  local size=$1 line
  echo "== writing a tree of $size keys"
  line=$(wine "$bin/make_registry.exe" "Software\\QZBench\\Tree$size" "$size" "$seed" | tr -d '\r')
  [ $? -eq 0 ] || fail "make_registry $size"
  echo "   $line"
  tree_keys[$size]=$(awk '{ print $2 }' <<<"$line")
  tree_expected[$size]=$(awk '{ print $6 }' <<<"$line")
  settle
}

# ---- one contender, one run; prints its seconds ----
product_pattern='quazium|quazapp|\.qzp|\.qzi|qz[ip]$'
run_scan() {
  local size=$1 variant=$2 line
  local output
  output=$(wine "$bin/qz_bench.exe" scan "Software\\QZBench\\Tree$size" "${tree_keys[$size]}" \
    "${tree_expected[$size]}" "$variant" | tr -d '\r')
  # Where the time went (pump, pane, dispatched messages), for the log.
  grep -E '^result (breakdown|window)' <<<"$output" | sed "s/^/   $variant: /" >&2
  line=$(grep '^result scan' <<<"$output")
  [ -n "$line" ] || { fail "qz_bench scan $size $variant"; echo "$variant nan"; return; }
  [ "$(field "$line" found)" = "${tree_expected[$size]}" ] ||
    fail "deep scan of $size keys: $(field "$line" found) lines, ${tree_expected[$size]} expected"
  echo "$variant $(field "$line" seconds) $(field "$line" found)"
}
run_ours() { run_scan "$1" full; }
run_plain() {
  local size=$1 mode=${2:-} line
  line=$(wine "$bin/plain_walk.exe" "Software\\QZBench\\Tree$size" $mode | tr -d '\r' |
    grep '^result plain')
  [ -n "$line" ] || { fail "plain_walk $size $mode"; echo nan; return; }
  [ "$(field "$line" keys)" = "${tree_keys[$size]}" ] ||
    fail "plain walk of $size keys met $(field "$line" keys)"
  echo "plain $(field "$line" seconds) -"
}
run_separate() { run_plain "$1" separate; }
run_reg() {
  local size=$1 start end hits
  start=$(now)
  hits=$(wine reg query "HKLM\\Software\\QZBench\\Tree$size" /s 2>/dev/null | grep -ciE "$product_pattern")
  end=$(now)
  [ "${hits:-0}" -gt 0 ] || fail "reg query $size found nothing"
  echo "reg $(elapsed "$start" "$end") $hits"
}
run_regedit() {
  local size=$1 start end hits file=$work/export$size.reg
  rm -f "$file"
  start=$(now)
  wine regedit /E "$(winepath -w "$file")" "HKEY_LOCAL_MACHINE\\Software\\QZBench\\Tree$size" \
    >/dev/null 2>&1
  hits=$(iconv -f UTF-16LE -t UTF-8 "$file" 2>/dev/null | grep -ciE "$product_pattern")
  end=$(now)
  [ "${hits:-0}" -gt 0 ] || fail "regedit /E $size found nothing"
  echo "regedit $(elapsed "$start" "$end") $hits"
}

# ---- the walks, alternating: each repetition starts one contender later ----
contenders=(ours plain separate reg regedit)
for size in $sizes; do
  new_prefix
  write_tree "$size"
  for rep in $(seq 1 "$reps"); do
    for i in "${!contenders[@]}"; do
      name=${contenders[$(((i + rep - 1) % ${#contenders[@]}))]}
      result=$("run_$name" "$size")
      seconds=$(awk '{ print $2 }' <<<"$result")
      echo "   $size keys, repetition $rep: $name ${seconds}s"
      record walk "$size" "${tree_keys[$size]}" "$name" "${seconds:-nan}" \
        "$(awk '{ print $3 }' <<<"$result")"
    done
  done
done

# ---- results pane ----
if [ "$pane_lines" -gt 0 ]; then
  new_prefix
  for rep in $(seq 1 "$pane_reps"); do
    for variant in full; do
      echo "== results pane, $pane_lines lines, $variant, repetition $rep"
      output=$(wine "$bin/qz_bench.exe" pane "$pane_lines" "$pane_block" "$variant" | tr -d '\r')
      [ $? -eq 0 ] || fail "qz_bench pane $variant (pane text differs from the lines appended)"
      line=$(grep '^result pane ' <<<"$output")
      [ -n "$line" ] || { fail "qz_bench pane $variant printed nothing"; continue; }
      grep '^result pane-block' <<<"$output" | sed 's/^/   /'
      record pane "$variant" "$pane_lines" "$(field "$line" first)" "$(field "$line" last)" \
        "$(field "$line" ratio)" "$(grep '^result pane-block' <<<"$output" |
          awk -F'seconds=' '{ s += $2 } END { printf "%.3f", s }')"
    done
  done
fi

# ---- key-tree removal: each tree walked, then removed ----
remove_count=0
if [ "$remove_keys" -gt 0 ]; then
  new_prefix
  # The same tree twice per repetition (same seed): one removed as the tool removes without a
  # backup, one with the backup of every removed key.
  for rep in $(seq 1 "$reps"); do
    for tree in Remove Backup; do
      wine "$bin/make_registry.exe" "Software\\QZBench\\$tree$rep" "$remove_keys" \
        $((seed + rep)) >"$work/$tree$rep.txt" || fail "make_registry removal tree $tree$rep"
    done
  done
  remove_count=$(awk '{ print $2; exit }' "$work/Remove1.txt")
  settle
  for rep in $(seq 1 "$reps"); do
    for variant in full backup; do
      echo "== key-tree removal of $remove_count keys, $variant, repetition $rep"
      tree="Remove$rep"
      [ "$variant" = backup ] && tree="Backup$rep"
      line=$(wine "$bin/plain_walk.exe" "Software\\QZBench\\$tree" | tr -d '\r' | grep '^result plain')
      [ -n "$line" ] || fail "plain_walk removal tree $tree"
      walk_seconds=$(field "$line" seconds)
      output=$(wine "$bin/qz_bench.exe" remove "Software\\QZBench" "$tree" "$remove_count" \
        "$variant" | tr -d '\r')
      line=$(grep '^result remove' <<<"$output")
      [ -n "$line" ] || { fail "qz_bench remove $tree"; continue; }
      grep '^result' <<<"$output" | sed 's/^/   /'
      [ "$(field "$line" gone)" = 1 ] && [ "$(field "$line" removed)" = "$remove_count" ] ||
        fail "removal $tree: $line"
      record remove "$variant" "$remove_count" "$(field "$line" seconds)" "${walk_seconds:-nan}"
    done
  done
fi

# ---- fleet summary ----
# QZRemove.exe /summary over synthetic reports (bench/make_reports.py) of $summary_entries entries
# each, written to the host's disk and reached through Wine's Z: drive: its time and its peak
# working set (bench/summary_bench.py), alternating within each repetition the folder of
# $summary_reports reports of as many computers, the same number of reports of a tenth as many
# computers (ten runs each: the history grows, the summary does not), a tenth as many reports,
# and an empty folder (Wine's and the program's own floor).
summary_table="(fleet summary skipped)"
if [ "$summary_reports" -gt 0 ]; then
  echo "== fleet summary, $summary_reports reports of $summary_entries entries"
  cmake --build --preset win64 --target QZRemove >/dev/null || fail "build QZRemove"
  new_prefix
  tenth=$((summary_reports / 10))
  summary_results=$work/summary.tsv
  : >"$summary_results"
  declare -A summary_folder summary_computers summary_count
  for part in many shared tenth empty; do
    case $part in
      many) count=$summary_reports; computers=$summary_reports ;;
      shared) count=$summary_reports; computers=$tenth ;;
      tenth) count=$tenth; computers=$tenth ;;
      empty) count=0; computers=0 ;;
    esac
    summary_folder[$part]=$work/fleet-$part
    summary_count[$part]=$count
    summary_computers[$part]=$computers
    mkdir -p "${summary_folder[$part]}"
    if [ "$count" -gt 0 ]; then
      python3 bench/make_reports.py "${summary_folder[$part]}" "$count" "$summary_entries" \
        --computers "$computers" | sed "s/^/   $part: /" || fail "make_reports $part"
    fi
  done
  parts=(many shared tenth empty)
  for rep in $(seq 1 "$reps"); do
    for i in "${!parts[@]}"; do
      part=${parts[$(((i + rep - 1) % ${#parts[@]}))]}
      echo "   repetition $rep: $part"
      # Exit code 1: the synthetic fleet has computers that are not clean, and the empty folder
      # holds no report at all.
      python3 bench/summary_bench.py run "$summary_results" "$part" "${summary_count[$part]}" \
        "${summary_computers[$part]}" "$summary_entries" \
        wine "$root/build/win64/QZRemove.exe" /summary "$(winepath -w "${summary_folder[$part]}")" \
        /out "$(winepath -w "$work/fleet-out/$part")" | sed 's/^/   /'
      [ "${PIPESTATUS[0]}" -eq 1 ] || fail "QZRemove.exe /summary of $part"
      if [ "${summary_count[$part]}" -gt 0 ] && [ ! -s "$work/fleet-out/$part.html" ]; then
        fail "no page for $part"
      fi
    done
  done
  summary_table=$(echo "Fleet summary, QZRemove.exe /summary under Wine, medians of $reps"
    python3 bench/summary_bench.py table "$summary_results")
  rm -rf "$work"/fleet-many "$work"/fleet-shared "$work"/fleet-tenth
fi

# ---- native ----
echo "== native deep scan over the in-memory platform"
native_table="(native bench skipped)"
if [ "$native_sizes" != none ]; then
  native_args=()
  [ $smoke -eq 1 ] && native_args=(--smoke)
  # shellcheck disable=SC2086
  native_table=$("$native_dir/bench/qz_bench_native" "${native_args[@]}" $native_sizes) ||
    fail "qz_bench_native"
fi

# ---- the tables ----
report() {
  echo
  echo "Machine: $(nproc) cores, shared with other work; Wine $(wine --version 2>/dev/null);" \
    "medians of $reps alternating repetitions (pane: $pane_reps); $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo
  python3 "$root/bench/analyse.py" "$results" --pane-block "$pane_block" ||
    echo "(the tables could not be made from $results)"
  echo "$native_table"
  echo
  echo "$summary_table"
}
table=$(report)
echo "$table"
[ -n "$out" ] && echo "$table" >"$out"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "bench: every program ran and printed its results"
