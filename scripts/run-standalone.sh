#!/usr/bin/env bash
# Installs what the build needs, builds the release deliverables and starts the
# standalone application.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNERIO_BUILD_TESTS=OFF -DNERIO_BUILD_BENCH=OFF
cmake --build build/release --target NerioReverb_Standalone NerioReverb_VST3
exec "build/release/NerioReverb_artefacts/Release/Standalone/Nerio Reverb"
