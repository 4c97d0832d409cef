#!/usr/bin/env bash
# Builds the engine benchmark in release and runs it; extra arguments go to
# Google Benchmark (e.g. --benchmark_filter=Realtime).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNERIO_BUILD_TESTS=OFF -DNERIO_BUILD_BENCH=ON
cmake --build build/bench --target nerio_bench fdn_decay_table fdn_stability_sweep nerio_regen_soak
exec build/bench/bench/nerio_bench "$@"
