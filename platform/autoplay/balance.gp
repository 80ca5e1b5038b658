# Plots an autoplay report (--report FILE.csv) per tollgate: the souls each battle banked,
# its stars and its length in game seconds; wins as filled points, defeats as open ones.
# gnuplot -e "csv='report.csv'; out='docs/balance.png'" platform/autoplay/balance.gp
if (!exists("csv")) csv = 'balance.csv'
if (!exists("out")) out = 'balance.png'
set datafile separator ','
set terminal pngcairo size 1000,900 font 'DejaVu Sans,10'
set output out
set key top right
set grid
set xrange [0:45]
set xtics 1,2,44
set multiplot layout 3,1 title 'Autoplay from a fresh save: one point per battle'
won(r) = (strcol(2) eq 'won') ? r : 1/0
lost(r) = (strcol(2) eq 'lost') ? r : 1/0
set ylabel 'souls banked'
plot csv every ::1 using 1:(won($4)) with points pt 7 lc rgb '#2a7f2a' title 'won', \
     '' every ::1 using 1:(lost($4)) with points pt 6 lc rgb '#b03030' title 'lost'
set ylabel 'stars'
set yrange [-0.2:3.2]
set ytics 0,1,3
plot csv every ::1 using 1:(won($5)) with points pt 7 lc rgb '#c89010' title 'stars of a win'
set ylabel 'battle length (s)'
set autoscale y
set ytics auto
set xlabel 'tollgate'
plot csv every ::1 using 1:(won($3)) with points pt 7 lc rgb '#2a7f2a' title 'won', \
     '' every ::1 using 1:(lost($3)) with points pt 6 lc rgb '#b03030' title 'lost'
unset multiplot
