#!/usr/bin/env bash
# Installs what is missing, then:
#  - builds the test configuration with clang (AddressSanitizer and UndefinedBehaviorSanitizer,
#    the libFuzzer programs in the same build), runs every test there but the long ones that host
#    games (one hosted game stays), fuzzes every target a few seconds, and checks the formatting
#    and the layering;
#  - builds the ThreadSanitizer set and runs it;
#  - builds the release configuration players run with gcc, the benchmarks among it, and runs
#    there what hosts and joins games: the end-to-end, tool, soak and play-script tests and the
#    thread and path-search tests.
# Prints the time of each stage at its end. ccache is used when it is installed (MX_NO_CCACHE=1
# turns it off; CCACHE_DISABLE=1 measures a cold build).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/deps.sh"
mx_install_deps clang lld libclang-rt-14-dev imagemagick ccache

jobs=$(nproc)
if [ "${MX_NO_CCACHE:-0}" != 1 ] && command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
# Paths below the checkout are hashed relative to it, so a clone elsewhere reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# The test programs build against precompiled headers, which ccache takes only when told so.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# Line tables are all a sanitizer's report needs, and keep the statically linked test programs small.
debug_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

stages=()
run_start=$SECONDS
# mx_stage NAME COMMAND...: runs the command and keeps its time and result for the summary.
mx_stage() {
  local name=$1 start=$SECONDS rc=0
  shift
  echo "== $name"
  "$@" || rc=$?
  stages+=("$(printf '%6d s  %-44s %s' $((SECONDS - start)) "$name" "$([ $rc -eq 0 ] && echo ok || echo "FAILED ($rc)")")")
  return $rc
}

status=0
failed_in=()
# What failed is printed again at the very end, where a log cut to its last lines still shows it.
# A test whose body passed can still fail when LeakSanitizer's tracer itself dies at exit
# beside Mesa's threads (a fault of the tool, seen about once in a few thousand tests): such
# tests, and only they, are run once more.
# Each run leaves a JUnit report in build/junit, from which scripts/ctest_costs.py writes the costs.
junit="$here/build/junit"
rm -rf "$junit"
mkdir -p "$junit"
mx_ctest() {
  local dir=$PWD log
  log=$(mktemp)
  ctest --output-on-failure --timeout 300 --output-junit "$junit/$(basename "$dir")-${#stages[@]}.xml" "$@" 2>&1 |
    tee "$log"
  if [ "${PIPESTATUS[0]}" -eq 0 ]; then rm -f "$log"; return 0; fi
  if python3 "$here/scripts/tracer_deaths.py" "$log"; then
    echo "== only the sanitizer's tracer died: running those tests once more"
    if ctest --output-on-failure --timeout 300 --rerun-failed; then rm -f "$log"; return 0; fi
  fi
  rm -f "$log"
  failed_in+=("$dir")
  return 1
}

summary() {
  echo
  echo "== stages"
  printf '%s\n' "${stages[@]}"
  printf '%6d s  %s\n' $((SECONDS - run_start)) "in all"
  for dir in "${failed_in[@]}"; do
    echo "== tests that failed in $dir:"
    cat "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true
    for log in "$dir"/Testing/Temporary/LastTest*.log; do
      [[ $log == *Failed* ]] && continue
      grep -n -E '(\[  FAILED  \]|Failure$|ERROR: |runtime error:|Expected|Which is|Value of|Actual|^failed: )' "$log" | tail -n 40 || true
    done
  done
}

# The sanitizer build is clang's: its libFuzzer programs come from the same objects, so the
# fuzzers need no build of their own. A folder configured with another compiler starts afresh.
build="$here/build/test"
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
configure_test() {
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${debug_flags[@]}" \
    -DMX_SANITIZE=ON -DMX_TESTS=ON -DMX_FUZZ=ON -DMX_BENCH=OFF >/dev/null &&
    cmake --build "$build" --parallel "$jobs"
}
if ! mx_stage "build: clang, ASan+UBSan, tests and fuzzers" configure_test; then
  summary
  exit 1
fi

# LeakSanitizer's walk of dynamic TLS blocks reads a bogus block in some builds once Mesa's
# driver (loaded with dlopen, with TLS of its own) has run, and its tracer dies at exit with
# signal 11 after the test passed: the walk is off. Heap blocks are still scanned.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Mesa's software rasteriser starts a worker per core in every GL test; many tests run at once.
export LP_NUM_THREADS=4
# The games hosted over loopback, the soak and the play scripts run on the release build; under
# the sanitizers one hosted game stays, where a fault in the host's or the bot's memory shows, and
# an act change there and back (the client's act freed under its units is the fault it catches).
long_labels='e2e|soak|play'
asan_hosted='^BotGameTest\.(TwoClientsJoinSeeEachOtherWalkLeaveAndComeBack|AWaypointTakesAPlayerIntoTheNextActAndBack)$'
# The rooms compared over every build order are a question of order, not of memory, and take
# minutes under the sanitizers: they run on the release build only.
asan_skip='^LevelTool\.RoomsAreTheSameInAnyBuildOrder$'
cd "$build"
mx_stage "tests: ASan+UBSan" mx_ctest --parallel "$jobs" -LE "$long_labels" -E "$asan_skip" || status=1
mx_stage "tests: ASan+UBSan, one hosted game" mx_ctest -R "$asan_hosted" || status=1

# Every libFuzzer program survives a few seconds on its corpus.
mx_stage "fuzz: every target 5 s" env MX_FUZZ_BUILD="$build" bash "$here/scripts/fuzz.sh" 5 || status=1
mx_stage "check: format" "$here/scripts/format.sh" --check || status=1
mx_stage "check: layering" "$here/scripts/check_layers.sh" || status=1

# ThreadSanitizer, in its own build folder, over the tests where threads meet: the shared tile
# projects and the server's and the client's level builds, the transport's workers, the sound
# thread, the online client's connect and receive threads, and a hosted game (the host's process
# runs under it too). A race fails the run.
tsan="$here/build/tsan"
build_tsan() {
  mkdir -p "$tsan"
  cmake -S "$here" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${debug_flags[@]}" -DMX_TSAN=ON \
    -DMX_TESTS=ON >/dev/null &&
    cmake --build "$tsan" --parallel "$jobs" --target test_levels test_util test_net test_sound test_tools test_online mxtool \
      mx_sample_data >"$tsan/build.log" 2>&1 || { tail -n 40 "$tsan/build.log"; return 1; }
}
if mx_stage "build: gcc, ThreadSanitizer set" build_tsan; then
  cd "$tsan"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 mx_stage "tests: ThreadSanitizer" mx_ctest --parallel "$jobs" \
    -R '^(TileProjects\.|Acts\.|Outdoor\.TwoThreads|QServer\.|QSSocket\.|Transport\.|NetCore\.|Sample|SoundList\.|MusicTest\.|GameTool\.|Online)' ||
    status=1
else
  status=1
fi

# The release build, as scripts/run.sh makes it: no sanitizers, small thread stacks, full speed.
release="$here/build/release"
build_release() {
  cmake -S "$here" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMX_TESTS=ON -DMX_BENCH=ON >/dev/null &&
    cmake --build "$release" --parallel "$jobs" --target morvex2 mxtool mx_sample_data mx_benchmarks \
      test_server_e2e test_tools test_soak test_platform test_model test_play test_online
}
if mx_stage "build: gcc, release, benchmarks" build_release; then
  cd "$release"
  mx_stage "tests: release, hosted games, tools, soak, play" mx_ctest --parallel "$jobs" -L "e2e|tools|$long_labels" ||
    status=1
  mx_stage "tests: release, threads and path search" mx_ctest --parallel "$jobs" -R '^(Threads|PathSearch)\.' || status=1
else
  status=1
fi

summary
exit "$status"
