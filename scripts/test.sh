#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer), runs every test with CTest and checks that every
# source is formatted (scripts/format.sh --check). Then builds the release
# configuration players run and runs on it what hosts and joins games: the
# end-to-end, tool and soak tests and the thread and path-search tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/deps.sh"
mx_install_deps clang libclang-rt-14-dev imagemagick

build="$here/build/test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMX_SANITIZE=ON -DMX_TESTS=ON -DMX_BENCH=ON >/dev/null
cmake --build "$build" --parallel

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$build"
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 || status=$?
"$here/scripts/format.sh" --check || status=1

# Every libFuzzer program builds with clang and survives a few seconds on its corpus.
bash "$here/scripts/fuzz.sh" 5 || status=1

# The release build, as scripts/run.sh makes it: no sanitizers, small thread stacks, full speed.
release="$here/build/release"
cmake -S "$here" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMX_TESTS=ON >/dev/null
cmake --build "$release" --parallel --target morvex2 mxtool mx_sample_data \
  test_server_e2e test_tools test_soak test_platform test_model
cd "$release"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 -L 'e2e|tools|soak' || status=1
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 -R '^(Threads|PathSearch)\.' || status=1
exit "$status"
