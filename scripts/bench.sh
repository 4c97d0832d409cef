#!/usr/bin/env bash
# Builds the benchmarks in release and runs one of them:
#
#   scripts/bench.sh [reference] [--rounds N] [--seconds S] [--spaces 0,2,7] [--baseline BUNDLE]
#       the built VST3 against Dragonfly Hall (LV2), alternating on one pinned core
#       (and against another Nerio bundle, e.g. a build of main, with --baseline)
#   scripts/bench.sh engine [Google Benchmark arguments]
#       the engine library alone (e.g. --benchmark_filter=Realtime)
#   scripts/bench.sh editor [Google Benchmark arguments]
#       one light field frame (analysis plus paint at 1100 x 740)
#   scripts/bench.sh drawing [--baseline-commit COMMIT | --baseline HOST] [--rounds N] [--seconds S] [--size WxH]
#       the whole editor drawing in a window with noise playing: CPU time of its
#       message thread, against the editor of another commit on one pinned core
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# One core, the last one this shell may use.
core=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | tail -1 | sed 's/.*-//')

if [ $# -gt 0 ] && [ "$1" = drawing ]; then
    shift
    # The editor test host is built with the tests, in the test tree.
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release --target nerio_editor_host nerio_drawing_bench

    args=()
    while [ $# -gt 0 ]; do
        if [ "$1" = --baseline-commit ]; then
            # The editor host of another commit, built from that commit's files alone.
            base="build/drawing-baseline/$2"
            if [ ! -x "$base/build/tests/editor/nerio_editor_host" ]; then
                rm -rf "$base"
                mkdir -p "$base/src"
                git archive "$2" | tar -x -C "$base/src"
                cmake -S "$base/src" -B "$base/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNERIO_BUILD_BENCH=OFF
                cmake --build "$base/build" --target nerio_editor_host
            fi
            args+=(--baseline "$base/build/tests/editor/nerio_editor_host")
            shift 2
        else
            args+=("$1")
            shift
        fi
    done

    exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build/release/bench/nerio_drawing_bench \
        --host build/release/tests/editor/nerio_editor_host --core "$core" "${args[@]}"
fi

# The yardstick of the reference benchmark; the tests never need it.
if ! dpkg-query -W -f='${Status}' dragonfly-reverb-lv2 2>/dev/null | grep -q "install ok installed"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends dragonfly-reverb-lv2
fi

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNERIO_BUILD_TESTS=OFF -DNERIO_BUILD_BENCH=ON
cmake --build build/bench --target nerio_bench nerio_editor_bench nerio_vs_reference fdn_decay_table fdn_stability_sweep nerio_regen_soak golden_record

what=reference
if [ $# -gt 0 ] && { [ "$1" = reference ] || [ "$1" = engine ] || [ "$1" = editor ]; }; then
    what=$1
    shift
fi

if [ "$what" = engine ]; then
    exec build/bench/bench/nerio_bench "$@"
fi

if [ "$what" = editor ]; then
    exec build/bench/bench/nerio_editor_bench "$@"
fi

# The plug-ins run as in a host, but never with the user's own settings.
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

taskset -c "$core" build/bench/bench/nerio_vs_reference_artefacts/Release/nerio_vs_reference "$@"
