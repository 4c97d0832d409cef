#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmark need.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    patch                        # applies our mends to copies of framework files at configure time
    juce-modules-source          # JUCE 7.0.5 modules, the VST3 SDK and every -dev library they need
    libgtest-dev libbenchmark-dev
    libcurl4-gnutls-dev          # the update check talks to libcurl directly (already among the framework's libraries)
    xvfb xauth x11-utils libx11-dev  # a display for the window tests, Xlib for the standalone smoke test and the bare display of the window tests
    libxcb1-dev                   # the editor's window watch: an X connection whose errors come back per request
    libxtst-dev                   # real pointer and key events for the kit's window tests
    xdotool                       # real pointer and key events sent to the standalone application in the user scenarios
    openbox                       # a window manager on a display of its own for the user scenario that only shows under one
    locales                       # locale sources: a decimal-comma locale is built for the number-parsing test
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
