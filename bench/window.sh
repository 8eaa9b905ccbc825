#!/usr/bin/env bash
# The window on a display without a GPU (a virtual X display, Xvfb), measured three ways in one
# run: the renderer the window picks by itself, SDL's GL renderer asked for by name (on a
# machine without a GPU that is Mesa rasterising on the CPU), and the peer falling-block game
# ltris when it is installed (`apt-get install ltris`; nothing here needs it).
#
# Figures: CPU per busy frame (full board, every text, drawn and presented; the whole process's
# CPU time, GL driver threads included), peak memory (maximum resident set) over a run, against
# twice the peer's, the share of one core used while a Classic game runs untouched for
# PLAY_SECONDS, and the allocations in a frame where a piece lands.
#
# Usage: bench/window.sh [BUILD_DIR]   (default build/release; `make bench` builds it)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
app=$build/src/app/stackfall
bench=$build/bench/stackfall-bench
play_seconds=${PLAY_SECONDS:-20}
peer=/usr/games/ltris

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window bench: $tool is missing (make setup)" >&2; exit 1; }
done
for f in "$app" "$bench"; do
  [ -x "$f" ] || { echo "window bench: $f is not built (make bench builds it)" >&2; exit 1; }
done

scratch=$(mktemp -d)
xvfb_pid=
child=
cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null && wait "$child" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# A free display number; the screen is a phone's full HD in portrait.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1080x1920x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
click() {  # x y, in screen pixels; the pointer rests first so that hover-driven menus see it
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click 1
}
# Window geometry as "x y w h" of the first window of that pid.
geometry() {
  local id
  id=$(xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -1)
  xdotool getwindowgeometry --shell "$id" | awk -F= '/^[XYWH]=/ {printf "%s ", $2} END {print ""}'
}

# Measures the running $child from now for play_seconds: sets share (% of a core) and peak (MB).
measure() {
  local before after kb
  before=$(cpu_ticks "$child")
  sleep "$play_seconds"
  after=$(cpu_ticks "$child")
  kb=$(peak_kb "$child")
  kill "$child"
  wait "$child" || true
  child=
  share=$(awk -v c=$((after - before)) -v t="$ticks" -v s="$play_seconds" \
    'BEGIN {printf "%.1f", 100 * c / t / s}')
  peak=$(awk -v p="$kb" 'BEGIN {printf "%.1f", p / 1024}')
}

# Runs the game (with the environment given), starts Classic with a click on its button and
# lets it play untouched.
run_game() {
  rm -rf "$scratch/data"
  env "$@" "$app" --data-dir "$scratch/data" --ads none >"$scratch/app.log" 2>&1 &
  child=$!
  read -r x y w h < <(geometry "$child")
  sleep 1
  # The Classic button's centre on the 540 x 960 canvas.
  click $((x + w * 270 / 540)) $((y + h * 370 / 960))
  sleep 1
  measure
}

# ltris from a fresh home: New Game, game type Demo -> Classic, Start Game.
run_peer() {
  mkdir -p "$scratch/home"
  HOME="$scratch/home" "$peer" >"$scratch/peer.log" 2>&1 &
  child=$!
  read -r x y _ _ < <(geometry "$child")
  sleep 1
  click $((x + 120)) $((y + 268))
  sleep 0.7
  click $((x + 120)) $((y + 327))
  sleep 0.7
  click $((x + 120)) $((y + 226))
  sleep 1
  measure
}

# Allocations in a frame where a piece lands: "mean max" over the benchmark's landings.
landing_allocations() {
  "$bench" --benchmark_filter='^BM_WindowLandingFrameAllocations' --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR == 1 {for (i = 1; i <= NF; i++) col[$i] = i}
             NR > 1 && col["\"allocs/landing\""] {
               printf "%.1f %d\n", $col["\"allocs/landing\""], $col["\"allocs/landing_max\""]}'
}

# Peak memory of a headless Classic game, fast fall held until it tops out, ten minutes of its
# clock, in MB. The shell polls the run's high-water mark, which only rises and stands still long
# before the end, so its last reading is the peak; a child the benchmark program forked would
# start out holding the benchmark's own pages.
headless_peak_mb() {
  local pid kb last=0
  rm -rf "$scratch/headless"
  printf '0.5 mode classic\n1.0 press down\n600 quit\n' >"$scratch/headless.txt"
  "$app" --headless --data-dir "$scratch/headless" --ads none --seed 7 \
    --script "$scratch/headless.txt" >/dev/null 2>&1 &
  pid=$!
  while kb=$(peak_kb "$pid" 2>/dev/null) && [ -n "$kb" ]; do
    last=$kb
    sleep 0.01
  done
  wait "$pid" || true
  awk -v p="$last" 'BEGIN {printf "%.1f", p / 1024}'
}

busy_frame_ms() {  # CPU per busy frame in ms, from the benchmark's mean
  env "$@" "$bench" --benchmark_filter='^BM_WindowBusyFrame' --benchmark_format=csv 2>/dev/null |
    awk -F, '/_mean"?,/ {printf "%.2f\n", $4 / 1000}'
}

echo "window under Xvfb (1080 x 1920, no GPU), Classic left alone for $play_seconds s"
frame=$(busy_frame_ms)
frame_gl=$(busy_frame_ms SDL_RENDER_DRIVER=opengl)
read -r landing landing_max < <(landing_allocations)
headless_peak=$(headless_peak_mb)
run_game SDL_RENDER_DRIVER=opengl
share_gl=$share peak_gl=$peak
peer_share=
if [ -x "$peer" ]; then
  run_peer
  peer_share=$share peer_peak=$peak
fi
run_game

row() { printf '  %-44s %12s   %s\n' "$1" "$2" "$3"; }
verdict() { awk -v a="$1" -v b="$2" 'BEGIN {print (a <= b) ? "met" : "missed"}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf (b > 0) ? "%.1fx" : "-", a / b}'; }
row "figure" "measured" "goal"
row "busy frame, CPU (window's own renderer)" "$frame ms" "<= 2 ms: $(verdict "$frame" 2)"
row "busy frame, CPU (GL asked for)" "$frame_gl ms" "$(ratio "$frame_gl" "$frame") the window's"
# The goal for memory is twice what the peer game takes; without the peer, twice its figure
# from the last run that had it.
if [ -n "$peer_share" ]; then
  memory_goal=$(awk -v p="$peer_peak" 'BEGIN {printf "%.1f", 2 * p}')
  row "peak memory (window's own renderer)" "$peak MB" \
    "<= 2x the peer's ($memory_goal MB): $(verdict "$peak" "$memory_goal"), $(ratio "$peak" "$peer_peak")"
else
  row "peak memory (window's own renderer)" "$peak MB" \
    "<= 40.8 MB (2 x ltris's 20.4 MB; not installed: apt-get install ltris): $(verdict "$peak" 40.8)"
fi
row "allocations, frame where a piece lands" "$landing" "<= 2: $(verdict "$landing" 2)"
row "allocations, most in one such frame" "$landing_max" ""
row "peak memory, headless (600 s Classic game)" "$headless_peak MB" ""
row "peak memory (GL asked for)" "$peak_gl MB" "$(ratio "$peak_gl" "$peak") the window's"
if [ -n "$peer_share" ]; then
  row "CPU while a game runs (window's own)" "$share %" \
    "<= the peer's $peer_share %: $(verdict "$share" "$peer_share")"
else
  row "CPU while a game runs (window's own)" "$share %" "<= the peer's (ltris not installed)"
fi
row "CPU while a game runs (GL asked for)" "$share_gl %" "$(ratio "$share_gl" "$share") the window's"
if [ -n "$peer_share" ]; then
  row "peer (ltris): CPU while a game runs" "$peer_share %" ""
  row "peer (ltris): peak memory" "$peer_peak MB" ""
fi
