#!/usr/bin/env bash
# Builds every libFuzzer program with clang (build/fuzz) and runs them all at once,
# each for SECONDS on a scratch copy of its seed corpus. Fails when a program does not
# build, crashes, times out on one input or does not end in time.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]     (default 5 seconds, every target)
# MX_FUZZ_BUILD names a clang build folder configured with -DMX_FUZZ=ON to take the programs
# from (scripts/test.sh passes its sanitizer build). Set MX_FUZZ_JOBS to limit the build's parallel jobs and MX_FUZZ_WORKERS to run
# each target with that many libFuzzer workers (for long runs of one target).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-5}
[ "$seconds" -ge 1 ] || { echo "fuzz.sh: SECONDS must be at least 1" >&2; exit 2; }
shift || true

build=${MX_FUZZ_BUILD:-$here/build/fuzz}
if [ -z "${MX_FUZZ_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMX_SANITIZE=ON -DMX_TESTS=ON -DMX_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target mx_fuzzers --parallel ${MX_FUZZ_JOBS:-}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$here"/tests/fuzz/*.cpp; do
    stem=$(basename "$src" .cpp)
    [ "$stem" = replay_main ] || targets+=("$stem")
  done
fi

# The program's operator new goes through its own allocator, so ASan must not pair them.
export ASAN_OPTIONS=alloc_dealloc_mismatch=0:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
work=$(mktemp -d "${TMPDIR:-/tmp}/mx-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
workers=${MX_FUZZ_WORKERS:-1}
extra=()
# Fork mode ignores timeouts and running out of memory unless told otherwise.
[ "$workers" -gt 1 ] && extra=(-fork="$workers" -ignore_timeouts=0 -ignore_ooms=0)

declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/new"
  # New inputs go to the scratch folder; the seed corpus in the tree is only read.
  ( cd "$work/$t" &&
    timeout --kill-after=10 $((seconds + 120)) "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$work/$t/" -print_final_stats=1 "${extra[@]}" \
      new "$here/tests/fuzz/corpus/$t" >"$work/$t/log" 2>&1 ) &
  pids[$t]=$!
done

failed=()
for t in "${targets[@]}"; do
  if ! wait "${pids[$t]}"; then
    failed+=("$t")
  fi
done
for t in "${targets[@]}"; do
  # One process prints its final stats; fork mode only its progress lines ("#N: ... timeout/crash").
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t/log" | grep -o '[0-9]*$' | tail -1 || true)
  [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$work/$t/log" | tail -1 | tr -d '#' || true)
  faults=$(grep -oE 'oom/timeout/crash: *[0-9]+/[0-9]+/[0-9]+' "$work/$t/log" | tail -1 || true)
  echo "fuzz_$t: ${runs:-?} inputs in ${seconds}s${faults:+ ($faults)}"
done
if [ ${#failed[@]} -ne 0 ]; then
  for t in "${failed[@]}"; do
    echo "---- fuzz_$t failed; the end of its log:"
    tail -n 40 "$work/$t/log"
  done
  exit 1
fi
