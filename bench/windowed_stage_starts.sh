#!/usr/bin/env bash
# The stage starts of the game-frame bench (the whole game's and a test
# play's), headless and in the windowed player side by side in one run: the
# windowed cases open the player's real window on a virtual X display (Xvfb,
# Debian's xvfb package) started here and stopped again at the end. The load average is printed before and
# after, and each case reports it too.
#
#   bench/windowed_stage_starts.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
bench="$root/$build/bench/game_frame_bench"
[ -x "$bench" ] || { echo "no $bench: build the target game_frame_bench first"; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing: apt-get install xvfb"; exit 1; }

# A display number no other server holds.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

echo "load before: $(uptime)"
DISPLAY=":$display" "$bench" --benchmark_filter='StageStart_|TestPlayStart_' --benchmark_counters_tabular=true
echo "load after: $(uptime)"
