# Plots the resident memory of a windowed autoplay soak (bench/soak/soak_rss.sh): VmRSS and
# VmHWM against minutes played, for one run or a run before a change and one after.
# gnuplot -e "csv='soak.csv'; before='old.csv'; out='docs/soak-rss.png'" bench/soak/soak_rss.gp
if (!exists("csv")) csv = 'soak-rss.csv'
if (!exists("out")) out = 'soak-rss.png'
set datafile separator ','
set terminal pngcairo size 1000,500 font 'DejaVu Sans,10'
set output out
set key bottom right
set grid
set title 'Windowed autoplay from a fresh save under Xvfb: resident memory'
set xlabel 'minutes played'
set ylabel 'MiB'
set xrange [0:*]
mb(k) = k / 1024.0
if (exists("before")) {
  plot before every ::1 using ($1/60):(mb($2)) with lines lw 2 lc rgb '#b03030' title 'VmRSS before', \
       before every ::1 using ($1/60):(mb($3)) with lines dt 2 lc rgb '#b03030' title 'VmHWM before', \
       csv every ::1 using ($1/60):(mb($2)) with lines lw 2 lc rgb '#2a7f2a' title 'VmRSS after', \
       csv every ::1 using ($1/60):(mb($3)) with lines dt 2 lc rgb '#2a7f2a' title 'VmHWM after'
} else {
  plot csv every ::1 using ($1/60):(mb($2)) with lines lw 2 lc rgb '#2a7f2a' title 'VmRSS', \
       csv every ::1 using ($1/60):(mb($3)) with lines dt 2 lc rgb '#2a7f2a' title 'VmHWM'
}
