#!/usr/bin/env bash
# Installs what the build needs, builds everything twice (release, and debug with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test.
# Window tests run under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

# Every option is named: a tree configured before by another command (or by
# hand) keeps its cache, and must still build every test of the code as it is.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNERIO_SANITIZE=OFF -DNERIO_BUILD_TESTS=ON -DNERIO_BUILD_BENCH=ON
cmake --build build/release -j "$jobs"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNERIO_SANITIZE=ON -DNERIO_BUILD_TESTS=ON -DNERIO_BUILD_BENCH=OFF
cmake --build build/sanitize -j "$jobs" --target nerio_engine_tests nerio_tests nerio_kit_tests nerio_updates_tests nerio_editor_tests

# The tests never see the real home folder.
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox/home" APPDATA="$sandbox/appdata" XDG_CONFIG_HOME="$sandbox/config"
mkdir -p "$HOME" "$APPDATA" "$XDG_CONFIG_HOME"

echo "== release build: every test =="
xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" ctest --test-dir build/release --output-on-failure --no-tests=error -j "$jobs"

echo "== sanitizer build: unit tests =="
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" ctest --test-dir build/sanitize --output-on-failure --no-tests=error -j "$jobs" -R '^(engine|product|kit|updates|editor)\.'
