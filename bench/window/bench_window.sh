#!/usr/bin/env bash
# CPU per frame and peak memory of the windowed game in a battle of tollgate 44, under Xvfb
# (SDL's OpenGL renderer on Mesa's llvmpipe where no graphics card is), and how soon the
# window shows its first frame and the main menu.
#
# CPU per frame counts every thread of the game's process (the rasterizer's too): the run is
# made twice, SHORT and LONG frames long, and the difference of their user + system time is
# divided by the difference of their frame counts, so start-up and shutdown cancel out. Peak
# memory is the longer run's VmHWM, and the largest resident size found by walking the pages
# of a third run as long (/proc/PID/smaps_rollup, every 20 ms): the kernel keeps the counters
# VmHWM comes from per CPU and adds them up lazily, so on a machine of many cores VmHWM can
# read a few megabytes under what was resident. (The walks take the game's memory lock, so
# that run's CPU is not counted.) Each figure is measured REPEAT times and given as a range.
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

# One windowed run of N frames; prints "cpu_seconds vmhwm_kb walked_peak_kb", the last 0
# unless WALK is 1.
run() {
  local frames=$1 walk=${2:-0}
  rm -rf "$work/data"
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    /usr/bin/time -f "%U %S %M" -o "$1/time" "$2" --mute --tollgate 44 --frames "$3" \
      --clock 1700000000 --seed 7 --data-dir "$1/data" >/dev/null 2>&1 &
    timer=$! peak=0
    while [ "$4" = 1 ] && kill -0 "$timer" 2>/dev/null; do
      game=$(pgrep -n -P "$timer" || true)
      if [ -n "$game" ]; then
        rss=$(awk "/^Rss:/ {print \$2}" "/proc/$game/smaps_rollup" 2>/dev/null || true)
        if [ -n "$rss" ] && [ "$rss" -gt "$peak" ]; then peak=$rss; fi
      fi
      sleep 0.02
    done
    wait "$timer"
    echo "$peak" >"$1/sampled"' _ "$work" "$bin" "$frames" "$walk"
  awk -v peak="$(cat "$work/sampled")" '{printf "%.3f %d %d\n", $1 + $2, $3, peak}' "$work/time"
}

# Milliseconds from the process start to the log lines of the first frame and of the main
# menu, over a run of 120 frames from a fresh save (the loading screen, then the main menu).
startup() {
  rm -rf "$work/data"
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    start=$(date +%s%N)
    stdbuf -oL -eL "$0" --verbose --mute --frames 120 --clock 1700000000 --seed 7 --data-dir "$1" 2>&1 |
      while IFS= read -r line; do echo "$(( ($(date +%s%N) - start) / 1000000 )) $line"; done' \
    "$bin" "$work/data" >"$work/log" 2>&1 || true
  local first menu
  first=$(awk '/first frame shown/ {print $1; exit}' "$work/log")
  menu=$(awk '/window: MainMenu shown/ {print $1; exit}' "$work/log")
  echo "${first:-?} ${menu:-?}"
}

cpu=() rss=() walked=() first=() menu=()
for ((i = 0; i < repeat; ++i)); do
  read -r c1 _ < <(run "$short")
  read -r c2 m2 _ < <(run "$long")
  read -r _ _ p2 < <(run "$long" 1)
  cpu+=("$(awk -v a="$c1" -v b="$c2" -v s="$short" -v l="$long" 'BEGIN{printf "%.1f", (b - a) * 1000 / (l - s)}')")
  rss+=("$(awk -v k="$m2" 'BEGIN{printf "%.1f", k / 1024}')")
  walked+=("$(awk -v k="$p2" 'BEGIN{printf "%.1f", k / 1024}')")
  read -r f m < <(startup)
  first+=("$f") menu+=("$m")
done

range() { printf '%s\n' "$@" | sort -g | sed -n '1p;$p' | paste -sd- ; }
echo "windowed battle, tollgate 44, $((long - short)) frames counted, $repeat runs:"
echo "  CPU per frame (all threads): $(range "${cpu[@]}") ms"
echo "  peak resident memory (VmHWM): $(range "${rss[@]}") MB"
echo "  peak resident memory (pages walked every 20 ms): $(range "${walked[@]}") MB"
echo "  first frame after start: $(range "${first[@]}") ms; main menu: $(range "${menu[@]}") ms"
