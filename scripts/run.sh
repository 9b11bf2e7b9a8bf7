#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the game.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/deps.sh"
mx_install_deps

build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The program and its data only: the same folder holds the tests once scripts/test.sh ran.
cmake --build "$build" --parallel --target morvex2 mxtool mx_sample_data
exec "$build/bin/morvex2" "$@"
