#!/usr/bin/env bash
# Installs what the build needs, builds the release deliverables and starts the
# standalone application.
#
# It shares build/release with scripts/test.sh and builds only the two
# deliverables there: it leaves the tree's options as they are, so the test
# command never finds a tree whose tests were switched off.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target NerioReverb_Standalone NerioReverb_VST3
exec "build/release/NerioReverb_artefacts/Release/Standalone/Nerio Reverb"
