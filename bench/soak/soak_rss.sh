#!/usr/bin/env bash
# Resident memory of the windowed game over a long autoplay run, under Xvfb: the bot plays from
# a fresh save while /proc/PID/status is read every STEP seconds. Writes CSV lines
# "seconds,vmrss_kb,vmhwm_kb" to OUT, and at the end prints the resident size at 1, 5, 15, 30,
# 45 and 60 minutes (those the run reached) and the peak.
#
# usage: soak_rss.sh BUILD_DIR MINUTES OUT.csv [STEP]
set -euo pipefail
build=${1:-build}
minutes=${2:-60}
out=${3:-soak-rss.csv}
step=${4:-10}
bin="$build/bin/moonblade"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

echo "seconds,vmrss_kb,vmhwm_kb" >"$out"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" --autoplay --seed 1 --clock 1700000000 --data-dir "$2/data" >/dev/null 2>"$2/err" &
  game=$! start=$(date +%s) stop=$(( $(date +%s) + $3 * 60 ))
  while kill -0 "$game" 2>/dev/null && [ "$(date +%s)" -lt "$stop" ]; do
    sleep "$5"
    rss=$(awk "/^VmRSS:/ {print \$2}" "/proc/$game/status" 2>/dev/null || true)
    hwm=$(awk "/^VmHWM:/ {print \$2}" "/proc/$game/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(( $(date +%s) - start )),$rss,$hwm" >>"$4"
  done
  if kill -0 "$game" 2>/dev/null; then kill -TERM "$game"; wait "$game" || true
  else echo "soak: the game ended early" >&2; wait "$game" || true; tail -5 "$2/err" >&2; exit 1; fi
' _ "$bin" "$work" "$minutes" "$out" "$step"

# The sample nearest each mark, and the last VmHWM.
awk -F, 'NR > 1 { t[NR] = $1; r[NR] = $2; h = $3; n = NR }
  END {
    split("1 5 15 30 45 60", marks, " ")
    for (m = 1; m <= 6; ++m) {
      want = marks[m] * 60; best = 0
      for (i = 2; i <= n; ++i) if (best == 0 || (t[i] - want)^2 < (t[best] - want)^2) best = i
      if (best && t[best] >= want - 30 && t[best] <= want + 30)
        printf "RSS at %2d min: %.1f MiB\n", marks[m], r[best] / 1024
    }
    printf "VmHWM: %.1f MiB\n", h / 1024
  }' "$out"
