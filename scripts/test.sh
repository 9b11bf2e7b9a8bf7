#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer), runs every test with CTest and checks that every
# source is formatted (scripts/format.sh --check). Then builds the release
# configuration players run and runs on it what hosts and joins games: the
# end-to-end, tool, soak and play-script tests and the thread and path-search tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/deps.sh"
mx_install_deps clang libclang-rt-14-dev imagemagick

build="$here/build/test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMX_SANITIZE=ON -DMX_TESTS=ON -DMX_BENCH=ON >/dev/null
cmake --build "$build" --parallel

# LeakSanitizer's walk of dynamic TLS blocks reads a bogus block in some builds once Mesa's
# driver (loaded with dlopen, with TLS of its own) has run, and its tracer dies at exit with
# signal 11 after the test passed: the walk is off. Heap blocks are still scanned.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Mesa's software rasteriser starts a worker per core in every GL test; eight tests run at once.
export LP_NUM_THREADS=4
cd "$build"
status=0
failed_in=()
# What failed is printed again at the very end, where a log cut to its last lines still shows it.
# A test whose body passed can still fail when LeakSanitizer's tracer itself dies at exit
# beside Mesa's threads (a fault of the tool, seen about once in a few thousand tests): such
# tests, and only they, are run once more.
mx_ctest() {
  local dir=$PWD log
  log=$(mktemp)
  ctest --output-on-failure --timeout 300 "$@" 2>&1 | tee "$log"
  if [ "${PIPESTATUS[0]}" -eq 0 ]; then rm -f "$log"; return 0; fi
  if python3 "$here/scripts/tracer_deaths.py" "$log"; then
    echo "== only the sanitizer's tracer died: running those tests once more"
    if ctest --output-on-failure --timeout 300 --rerun-failed; then rm -f "$log"; return 0; fi
  fi
  rm -f "$log"
  failed_in+=("$dir")
  return 1
}
mx_ctest --parallel "$(nproc)" || status=$?
"$here/scripts/format.sh" --check || status=1
"$here/scripts/check_layers.sh" || status=1

# ThreadSanitizer, in its own build folder, over the tests where threads meet: the shared tile
# projects and the server's and the client's level builds, the transport's workers, the sound
# thread, and a hosted game (the host's process runs under it too). A race fails the run.
tsan="$here/build/tsan"
tsan_start=$SECONDS
cmake -S "$here" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMX_TSAN=ON -DMX_TESTS=ON >/dev/null
if cmake --build "$tsan" --parallel --target test_levels test_util test_net test_sound test_tools mxtool \
  mx_sample_data >"$tsan/build.log" 2>&1; then
  cd "$tsan"
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  mx_ctest --parallel "$(nproc)" \
    -R '^(TileProjects\.|Acts\.|Outdoor\.TwoThreads|QServer\.|QSSocket\.|Transport\.|NetCore\.|Sample|SoundList\.|MusicTest\.|GameTool\.)' ||
    status=1
else
  tail -n 40 "$tsan/build.log"
  status=1
fi
echo "ThreadSanitizer tests: $((SECONDS - tsan_start)) s with their build"

# Every libFuzzer program builds with clang and survives a few seconds on its corpus.
bash "$here/scripts/fuzz.sh" 5 || status=1

# The release build, as scripts/run.sh makes it: no sanitizers, small thread stacks, full speed.
release="$here/build/release"
cmake -S "$here" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMX_TESTS=ON >/dev/null
cmake --build "$release" --parallel --target morvex2 mxtool mx_sample_data \
  test_server_e2e test_tools test_soak test_platform test_model test_play
cd "$release"
mx_ctest --parallel "$(nproc)" -L 'e2e|tools|soak|play' || status=1
mx_ctest --parallel "$(nproc)" -R '^(Threads|PathSearch)\.' || status=1

for dir in "${failed_in[@]}"; do
  echo "== tests that failed in $dir:"
  cat "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true
  for log in "$dir"/Testing/Temporary/LastTest*.log; do
    [[ $log == *Failed* ]] && continue
    grep -n -E '(\[  FAILED  \]|Failure$|ERROR: |runtime error:|Expected|Which is|Value of|Actual|^failed: )' "$log" | tail -n 40 || true
  done
done
exit "$status"
