#!/usr/bin/env bash
# CPU per frame and peak memory of the windowed game under Xvfb (SDL's OpenGL renderer on
# Mesa's llvmpipe where no graphics card is): a battle of tollgate 44 measured against a bare
# SDL2 program filling the same mix of pixels, the peak memory of every screen a player meets
# first, and how soon the window shows its first frame and the main menu.
#
# CPU per frame counts every thread of the process (the rasterizer's too): the run is made
# twice, SHORT and LONG frames long, and the difference of their user + system time is
# divided by the difference of their frame counts, so start-up and shutdown cancel out. Peak
# memory is the run's VmHWM, and the largest resident size found by walking the pages of a
# run (/proc/PID/smaps_rollup, every 20 ms): the kernel keeps the counters VmHWM comes from
# per CPU and adds them up lazily, so on a machine of many cores VmHWM can read a few
# megabytes under what was resident. (The walks take the game's memory lock, so a walked
# run's CPU is not counted.) Each figure is measured REPEAT times and given as a range.
#
# The yardstick (bench_plain_fill): what the battle's renderer drew per frame, read from a
# verbose run's "render:" line (screens filled, how many of them blended, and of those how
# many sampled linearly and how many plain colour, batches, pieces), drawn by SDL alone with
# its own blend mode on two textures sampled nearest (two more linearly) in a window of the
# same size, paced the same; measured
# the same way, each of its rounds next to a round of the game's.
#
# The floor: the same program with two textures of 16 x 16 and a twentieth of a screen drawn,
# the least memory a window of this renderer and driver takes; every screen's peak is that
# and what the game adds.
#
# With MB_BENCH_FACTORS=1 the yardstick is then taken apart, one factor at a time, round by
# round: every textured pixel sampled nearest, the same pixels in whole quads (one piece a
# batch), all sampled linearly, tinted, blended with premultiplied alpha.
#
# usage: bench_window.sh BUILD_DIR [REPEAT]
set -euo pipefail
build=${1:-build}
repeat=${2:-3}
short=${MB_BENCH_SHORT:-240}
long=${MB_BENCH_LONG:-840}
screens_frames=${MB_BENCH_SCREEN_FRAMES:-400}
bin="$build/bin/moonblade"
fill="$build/bin/bench_plain_fill"
work=$(mktemp -d)
for program in "$bin" "$fill"; do
  if [ ! -x "$program" ]; then
    echo "bench_window: $program is not built (make build, with the benchmarks on: MB_BENCH)" >&2
    exit 1
  fi
done
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
game_args=(--mute --clock 1700000000 --seed 7)

# The screens by how a run reaches them from a fresh save: the story before the main menu,
# the main menu, the map (play), the options (F10 on the main menu), a battle.
printf 'at 160 tap play\n' >"$work/map.txt"
printf 'at 160 device keyboard down F10\nat 162 device keyboard up F10\n' >"$work/options.txt"
screen_names=(story menu map options battle)
screen_args=("--story" "" "--script $work/map.txt" "--script $work/options.txt" "--tollgate 44")

# One windowed run of a program under Xvfb: WALK (0 or 1), then the command; prints
# "cpu_seconds vmhwm_kb walked_peak_kb", the last 0 unless WALK is 1. Standard error goes to
# $work/err.
measure() {
  local walk=$1
  shift
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    work=$1 walk=$2
    shift 2
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" &
    timer=$! peak=0
    while [ "$walk" = 1 ] && kill -0 "$timer" 2>/dev/null; do
      child=$(pgrep -n -P "$timer" || true)
      if [ -n "$child" ]; then
        rss=$(awk "/^Rss:/ {print \$2}" "/proc/$child/smaps_rollup" 2>/dev/null || true)
        if [ -n "$rss" ] && [ "$rss" -gt "$peak" ]; then peak=$rss; fi
      fi
      sleep 0.02
    done
    wait "$timer" || true
    echo "$peak" >"$work/sampled"' _ "$work" "$walk" "$@"
  awk -v peak="$(cat "$work/sampled")" '{printf "%.3f %d %d\n", $1 + $2, $3, peak}' "$work/time"
}

# The game from a fresh save for N frames, with more options.
game() {
  local walk=$1 frames=$2
  shift 2
  rm -rf "$work/data"
  # shellcheck disable=SC2068  # the screen's options are words
  measure "$walk" "$bin" "${game_args[@]}" --frames "$frames" --data-dir "$work/data" $@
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

# What the battle draws per frame, and the rasterizer threads the game chose: one verbose run.
game 0 "$long" --tollgate 44 --verbose >/dev/null
mix=$(awk '/^render: GameScene/ {
  for (i = 1; i <= NF; ++i) {
    if ($(i + 1) == "quads,") q = $i; if ($(i + 1) == "pieces") p = $i
    if ($(i + 1) == "batches,") b = $i; if ($(i + 1) == "screens") f = $i
    if ($(i + 1) == "blended;") bl = $i
    if ($(i + 1) == "linear" && $(i + 2) == "blended,") lb = $i; if ($(i + 1) == "plain;") pl = $i
  }
  m = q " " p " " b " " f " " bl " " lb " " pl } END { print m }' "$work/err")
threads=$(sed -n 's/.*software rasterizer threads \([0-9]*\).*/\1/p' "$work/err" | head -1)
read -r quads pieces batches filled blended linear plain_colour <<<"$mix"
if [ -z "${plain_colour:-}" ]; then
  echo "bench_window: the verbose battle run printed no \"render: GameScene\" line" >&2
  exit 1
fi
opaque=$(awk -v f="$filled" -v b="$blended" 'BEGIN{printf "%.3f", f - b}')
nbatches=$(awk -v b="$batches" 'BEGIN{printf "%d", b + 0.5}')
npieces=$(awk -v p="$pieces" 'BEGIN{printf "%d", p + 0.5}')
fill_args=("$opaque" "$blended" "$nbatches" "$npieces" "linear=$linear" "plain=$plain_colour")
[ -n "$threads" ] && export LP_NUM_THREADS="$threads"

per_frame() { awk -v a="$1" -v b="$2" -v s="$short" -v l="$long" 'BEGIN{printf "%.2f", (b - a) * 1000 / (l - s)}'; }
mb() { awk -v k="$1" 'BEGIN{printf "%.1f", k / 1024}'; }

cpu=() plain=() plain_hwm=() floor_hwm=() ratio=() first=() menu=()
declare -A hwm walked
for ((i = 0; i < repeat; ++i)); do
  read -r g1 _ < <(game 0 "$short" --tollgate 44)
  read -r p1 _ < <(measure 0 "$fill" "$short" "${fill_args[@]}")
  read -r g2 _ < <(game 0 "$long" --tollgate 44)
  read -r p2 pm < <(measure 0 "$fill" "$long" "${fill_args[@]}")
  plain_hwm+=("$(mb "$pm")")
  # The floor: the same window with two 16 x 16 textures and a twentieth of a screen drawn.
  read -r _ fm _ < <(measure 0 "$fill" "$short" 0 0.05 1 1 small)
  floor_hwm+=("$(mb "$fm")")
  c=$(per_frame "$g1" "$g2") p=$(per_frame "$p1" "$p2")
  cpu+=("$c") plain+=("$p")
  ratio+=("$(awk -v c="$c" -v p="$p" 'BEGIN{printf "%.2f", (p > 0 ? c / p : 0)}')")
  for s in "${!screen_names[@]}"; do
    name=${screen_names[$s]} frames=$screens_frames
    [ "$name" = battle ] && frames=$long
    read -r _ m w < <(game 1 "$frames" ${screen_args[$s]})
    hwm[$name]="${hwm[$name]:-} $(mb "$m")" walked[$name]="${walked[$name]:-} $(mb "$w")"
  done
  read -r f m < <(startup)
  first+=("$f") menu+=("$m")
done

range() { printf '%s\n' "$@" | sort -g | sed -n '1p;$p' | paste -sd- ; }
echo "windowed battle, tollgate 44, $((long - short)) frames counted, $repeat runs:"
echo "  drawn per frame: $quads quads, $pieces pieces in $batches batches, $filled screens filled, $blended blended (of them $linear sampled linearly, $plain_colour plain colour)"
echo "  CPU per frame (all threads): $(range "${cpu[@]}") ms"
echo "  the same mix drawn by bare SDL2 ($opaque screens opaque, $blended blended of which $linear linear and $plain_colour plain, $nbatches batches, $npieces pieces, ${LP_NUM_THREADS:-default} rasterizer threads): $(range "${plain[@]}") ms"
echo "  battle / bare SDL2, round by round: $(range "${ratio[@]}")x (budget 1.15x)"
echo "peak resident memory per screen, fresh save, $repeat runs (budget 110 MB):"
for name in "${screen_names[@]}"; do
  # shellcheck disable=SC2086  # the lists are words
  printf '  %-8s VmHWM %s MB, pages walked every 20 ms %s MB\n' "$name" \
    "$(range ${hwm[$name]})" "$(range ${walked[$name]})"
done
echo "  the bare SDL2 program (the driver's own share) VmHWM $(range "${plain_hwm[@]}") MB"
echo "  the same with two 16 x 16 textures, a twentieth of a screen drawn (the floor) VmHWM $(range "${floor_hwm[@]}") MB"
echo "  first frame after start: $(range "${first[@]}") ms; main menu: $(range "${menu[@]}") ms"

[ "${MB_BENCH_FACTORS:-0}" = 1 ] || exit 0
mixed="linear=$linear plain=$plain_colour"
variants=("as measured" "all nearest" "whole quads" "all linear" "tint" "premultiplied")
variant_args=("$opaque $blended $nbatches $npieces $mixed" "$opaque $blended $nbatches $npieces"
  "$opaque $blended $nbatches $nbatches $mixed" "$opaque $blended $nbatches $npieces linear $mixed"
  "$opaque $blended $nbatches $npieces tint $mixed"
  "$opaque $blended $nbatches $npieces premultiplied $mixed")
declare -A factor
for ((i = 0; i < repeat; ++i)); do
  for v in "${!variants[@]}"; do
    # shellcheck disable=SC2086  # the arguments are words
    read -r a _ < <(measure 0 "$fill" "$short" ${variant_args[$v]})
    # shellcheck disable=SC2086
    read -r b _ < <(measure 0 "$fill" "$long" ${variant_args[$v]})
    factor[$v]="${factor[$v]:-} $(per_frame "$a" "$b")"
  done
done
echo "the bare SDL2 mix, one factor at a time, $repeat runs (CPU per frame, all threads):"
for v in "${!variants[@]}"; do
  # shellcheck disable=SC2086
  printf '  %-14s %s ms\n' "${variants[$v]}" "$(range ${factor[$v]})"
done
