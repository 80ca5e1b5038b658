#!/usr/bin/env bash
# CPU per frame and peak memory of the windowed game in a battle of tollgate 44, under Xvfb
# (SDL's OpenGL renderer on Mesa's llvmpipe where no graphics card is), and how soon the
# window shows its first frame and the main menu.
#
# CPU per frame counts every thread of the game's process (the rasterizer's too): the run is
# made twice, SHORT and LONG frames long, and the difference of their user + system time is
# divided by the difference of their frame counts, so start-up and shutdown cancel out. Peak
# memory is the longer run's VmHWM. Each figure is measured REPEAT times and given as a range.
#
# usage: bench_window.sh BUILD_DIR [REPEAT]
set -euo pipefail
build=${1:-build}
repeat=${2:-3}
short=${MB_BENCH_SHORT:-240}
long=${MB_BENCH_LONG:-840}
bin="$build/bin/moonblade"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

# One windowed run of N frames; prints "cpu_seconds vmhwm_kb".
run() {
  local frames=$1
  rm -rf "$work/data"
  xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/time -f "%U %S %M" -o "$work/time" \
    "$bin" --mute --tollgate 44 --frames "$frames" --clock 1700000000 --seed 7 \
    --data-dir "$work/data" >/dev/null 2>&1
  awk '{printf "%.3f %d\n", $1 + $2, $3}' "$work/time"
}

# Milliseconds from the process start to the log lines of the first frame and of the main
# menu, over a run of 120 frames from a fresh save (the loading screen, then the main menu).
startup() {
  rm -rf "$work/data"
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    start=$(date +%s%N)
    stdbuf -oL -eL "$0" --mute --frames 120 --clock 1700000000 --seed 7 --data-dir "$1" 2>&1 |
      while IFS= read -r line; do echo "$(( ($(date +%s%N) - start) / 1000000 )) $line"; done' \
    "$bin" "$work/data" >"$work/log" 2>&1 || true
  local first menu
  first=$(awk '/first frame shown/ {print $1; exit}' "$work/log")
  menu=$(awk '/window: MainMenu shown/ {print $1; exit}' "$work/log")
  echo "${first:-?} ${menu:-?}"
}

cpu=() rss=() first=() menu=()
for ((i = 0; i < repeat; ++i)); do
  read -r c1 _ < <(run "$short")
  read -r c2 m2 < <(run "$long")
  cpu+=("$(awk -v a="$c1" -v b="$c2" -v s="$short" -v l="$long" 'BEGIN{printf "%.1f", (b - a) * 1000 / (l - s)}')")
  rss+=("$(awk -v k="$m2" 'BEGIN{printf "%.1f", k / 1024}')")
  read -r f m < <(startup)
  first+=("$f") menu+=("$m")
done

range() { printf '%s\n' "$@" | sort -g | sed -n '1p;$p' | paste -sd- ; }
echo "windowed battle, tollgate 44, $((long - short)) frames counted, $repeat runs:"
echo "  CPU per frame (all threads): $(range "${cpu[@]}") ms"
echo "  peak resident memory (VmHWM): $(range "${rss[@]}") MB"
echo "  first frame after start: $(range "${first[@]}") ms; main menu: $(range "${menu[@]}") ms"
