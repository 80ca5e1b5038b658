#!/usr/bin/env bash
# The windowed battle against two unrelated 2D games from Debian's packages, measured side by
# side under Xvfb on the same cores: SuperTux's first level (supertux2, "Welcome to
# Antarctica") and Pekka Kana 2's first level (pekka-kana-2, Rooster Island 1, level 1).
#
# Each program runs twice, SHORT and LONG, pinned with taskset to the same cores (the first
# seven, or all of a smaller machine), without sound. CPU per frame counts every thread of the
# process (user + system time): the difference of the two runs' CPU over the difference of
# their frames, so start-up and shutdown cancel out. The game is told how many frames to run
# (a battle of tollgate 44 from a fresh save); the peers cannot be, so they run SHORT and LONG
# seconds and their frames are counted as they show them (present_count.cpp, loaded with
# LD_PRELOAD, counts the images each puts on its window). Pekka Kana 2 opens a level from its
# command line ("test EPISODE/LEVEL"); SuperTux takes the level's file but waits on the
# level's title for a key, so the bench sends it Return with xdotool. The game runs muted, as
# in bench_window.sh; SuperTux finds no sound device and plays silent; Pekka Kana 2 will not
# start without one and mixes its music into SDL's silent device. Peak memory is the long
# run's VmHWM. The rounds are interleaved (game, Pekka Kana 2, SuperTux, and again), REPEAT
# of them, and each figure is given as a range over them, the ratios round by round.
#
# usage: bench_peers.sh BUILD_DIR [REPEAT]
set -euo pipefail
build=${1:-build}
repeat=${2:-5}
short_frames=${MB_BENCH_SHORT:-240}
long_frames=${MB_BENCH_LONG:-840}
short_secs=${MB_PEERS_SHORT_SECONDS:-6}
long_secs=${MB_PEERS_LONG_SECONDS:-16}
bin="$build/bin/moonblade"
counter_lib="$(cd "$(dirname "$build/bin/mb_present_count.so")" && pwd)/mb_present_count.so"
supertux=/usr/games/supertux2
supertux_level=/usr/share/games/supertux2/levels/world1/welcome_antarctica.stl
pekka=/usr/games/pekka-kana-2
pekka_data=/usr/share/games/pekka-kana-2
pekka_level=rooster-island-1/level001.map
for program in "$bin" "$counter_lib" "$supertux" "$supertux_level" "$pekka"; do
  if [ ! -e "$program" ]; then
    echo "bench_peers: $program is missing (make bench-peers installs the peers and builds)" >&2
    exit 1
  fi
done
cores=${MB_BENCH_CORES:-0-$(($(nproc) < 7 ? $(nproc) - 1 : 6))}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$(cd "$(dirname "$bin")" && pwd)/moonblade

# One windowed run under Xvfb: SECONDS (0: the program ends by itself), KEY (a key sent to
# the window after 3 s, or "-"), the working directory, then the command. Prints
# "cpu_seconds vmhwm_kb frames wall_seconds".
measure() {
  local secs=$1 key=$2 dir=$3
  shift 3
  rm -f "$work/count"
  # shellcheck disable=SC2016  # the script expands its own arguments
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    work=$1 secs=$2 key=$3 dir=$4 cores=$5 lib=$6
    shift 6
    cd "$dir"
    start=$(date +%s%N)
    MB_PRESENT_COUNT="$work/count" LD_PRELOAD="$lib" /usr/bin/time -f "%U %S %M" -o "$work/time" \
      taskset -c "$cores" "$@" >/dev/null 2>"$work/err" &
    timer=$!
    if [ "$secs" != 0 ]; then
      if [ "$key" != - ]; then
        sleep 3
        window=$(xdotool search --name . 2>/dev/null | tail -1)
        xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
        xdotool key --window "$window" "$key" >/dev/null 2>&1 || true
        sleep $((secs - 3))
      else
        sleep "$secs"
      fi
      child=$(pgrep -n -P "$timer" || true)
      [ -n "$child" ] && kill -TERM "$child" 2>/dev/null || true
      for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$timer" 2>/dev/null || break; sleep 0.2; done
      child=$(pgrep -n -P "$timer" || true)
      [ -n "$child" ] && kill -KILL "$child" 2>/dev/null || true
    fi
    wait "$timer" || true
    echo $((($(date +%s%N) - start) / 1000000)) >"$work/wall"' \
    _ "$work" "$secs" "$key" "$dir" "$cores" "$counter_lib" "$@"
  local frames=0
  [ -s "$work/count" ] && frames=$(od -An -tu8 "$work/count" | tr -d ' ')
  awk -v f="$frames" -v w="$(cat "$work/wall")" \
    '!/Command/ {printf "%.3f %d %d %.3f\n", $1 + $2, $3, f, w / 1000; exit}' "$work/time"
}

game() {
  rm -rf "$work/data"
  SDL_AUDIODRIVER=dummy measure 0 - "$PWD" "$bin" --mute --clock 1700000000 --seed 7 \
    --tollgate 44 --frames "$1" --data-dir "$work/data"
}
pekka() {
  rm -rf "${work:?}/home" && mkdir -p "$work/home"
  # It will not start without a sound device: it mixes its music into SDL's silent one.
  HOME="$work/home" SDL_AUDIODRIVER=dummy measure "$1" - "$pekka_data" "$pekka" test "$pekka_level"
}
supertux() {
  rm -rf "$work/supertux" && mkdir -p "$work/supertux"
  measure "$1" Return "$PWD" "$supertux" --window --geometry 800x480 --disable-sound \
    --disable-music --userdir "$work/supertux" "$supertux_level"
}

# CPU per frame in ms from two runs' "cpu hwm frames wall" lines.
per_frame() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    split(a, s, " "); split(b, l, " ")
    printf "%.2f", (l[3] > s[3] ? (l[1] - s[1]) * 1000 / (l[3] - s[3]) : 0) }'
}
# Frames a second over the difference of the two runs.
rate() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    split(a, s, " "); split(b, l, " ")
    printf "%.1f", (l[4] > s[4] ? (l[3] - s[3]) / (l[4] - s[4]) : 0) }'
}
mb() { awk -v k="$1" 'BEGIN{printf "%.1f", k / 1024}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", (b > 0 ? a / b : 0)}'; }
range() { printf '%s\n' "$@" | sort -g | sed -n '1p;$p' | paste -sd- ; }

names=(game pekka supertux)
declare -A cpu fps hwm
ratio_pekka=() ratio_supertux=()
for ((i = 0; i < repeat; ++i)); do
  g1=$(game "$short_frames") p1=$(pekka "$short_secs") s1=$(supertux "$short_secs")
  g2=$(game "$long_frames") p2=$(pekka "$long_secs") s2=$(supertux "$long_secs")
  declare -A round=()
  for n in "${names[@]}"; do
    case $n in
      game) a=$g1 b=$g2 ;;
      pekka) a=$p1 b=$p2 ;;
      supertux) a=$s1 b=$s2 ;;
    esac
    round[$n]=$(per_frame "$a" "$b")
    cpu[$n]="${cpu[$n]:-} ${round[$n]}"
    fps[$n]="${fps[$n]:-} $(rate "$a" "$b")"
    hwm[$n]="${hwm[$n]:-} $(mb "$(echo "$b" | cut -d' ' -f2)")"
  done
  ratio_pekka+=("$(ratio "${round[game]}" "${round[pekka]}")")
  ratio_supertux+=("$(ratio "${round[game]}" "${round[supertux]}")")
done

labels=([0]="Moonblade, battle of tollgate 44" [1]="Pekka Kana 2, Rooster Island 1 level 1"
  [2]="SuperTux, Welcome to Antarctica")
echo "side by side under Xvfb, pinned to cores $cores, $repeat interleaved rounds:"
for k in "${!names[@]}"; do
  n=${names[$k]}
  # shellcheck disable=SC2086  # the lists are words
  printf '  %-40s CPU per frame %s ms, %s frames a second, VmHWM %s MB\n' "${labels[$k]}" \
    "$(range ${cpu[$n]})" "$(range ${fps[$n]})" "$(range ${hwm[$n]})"
done
echo "  Moonblade / Pekka Kana 2, round by round: $(range "${ratio_pekka[@]}")x (budget 0.9x)"
echo "  Moonblade / SuperTux, round by round: $(range "${ratio_supertux[@]}")x"
