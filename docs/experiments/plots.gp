# The flag experiments' plots, from the CSVs beside this script (written by
# `simbench experiment NAME --timing > NAME.csv 2> NAME-timing.csv`).
# Run from this directory: gnuplot plots.gp
set datafile separator ','
set datafile missing ''
set terminal pngcairo size 1100,460 font 'DejaVu Sans,10'
set key top right
set tmargin 4
set grid
set style line 1 lc rgb '#1b9e77' lw 2 pt 7 ps 1.1
set style line 2 lc rgb '#d95f02' lw 2 pt 5 ps 1.1
set style line 3 lc rgb '#7570b3' lw 2 pt 9 ps 1.3
set style line 4 lc rgb '#e7298a' lw 2 pt 2 ps 1.5

is(m)  = strcol(1) eq m
pick(c, v) = c ? v : NaN
# The experiments' runs come in a fixed order, one row per method in turn
# (step-rate, small-steps: Verlet, XPBD alpha = 0, XPBD alpha = 0.002;
# iterations: those, then XPBD alpha = 0 and alpha = 0.002 in list order;
# resolution: Verlet, springs, XPBD, VBD), so `every 3::k` (iterations:
# `every 5::k`, resolution `every 4::k`) picks a method and its points join
# into a line.

# Stretch against the passes or iterations per 0.01 s step.
set output 'iterations.png'
set multiplot layout 1,2 title 'Stretch against iterations (100 steps/s; XPBD 1 substep; 5 s run, averaged over its last second)'
set logscale xy
set xlabel 'relaxation passes (Verlet) or iterations (XPBD) per step'
set xtics (5, 10, 20, 55, 100, 200)
set xrange [4:250]
set ylabel 'mean stretch of the 992 edges'
plot 'iterations.csv' skip 1 every 5::0 using 4:12 with linespoints ls 1 title 'Verlet (rigid links)', \
     ''               skip 1 every 5::1 using 4:12 with linespoints ls 2 title 'XPBD, alpha = 0, colours', \
     ''               skip 1 every 5::3 using 4:12 with linespoints ls 2 dt 2 title 'XPBD, alpha = 0, list order', \
     ''               skip 1 every 5::2 using 4:12 with linespoints ls 3 title 'XPBD, alpha = 0.002 m/N, colours', \
     ''               skip 1 every 5::4 using 4:12 with linespoints ls 3 dt 2 title 'XPBD, alpha = 0.002 m/N, list order'
set ylabel 'largest stretch of any edge'
plot 'iterations.csv' skip 1 every 5::0 using 4:13 with linespoints ls 1 title 'Verlet (rigid links)', \
     ''               skip 1 every 5::1 using 4:13 with linespoints ls 2 title 'XPBD, alpha = 0, colours', \
     ''               skip 1 every 5::3 using 4:13 with linespoints ls 2 dt 2 title 'XPBD, alpha = 0, list order', \
     ''               skip 1 every 5::2 using 4:13 with linespoints ls 3 title 'XPBD, alpha = 0.002 m/N, colours', \
     ''               skip 1 every 5::4 using 4:13 with linespoints ls 3 dt 2 title 'XPBD, alpha = 0.002 m/N, list order'
unset multiplot
unset xtics
set xtics

# Stretch against the steps per second.
set output 'step-rate.png'
set multiplot layout 1,2 title 'Stretch against the step rate (Verlet 55 passes; XPBD 5 substeps x 11 iterations; 5 s, last second)'
set logscale xy
set xlabel 'steps per simulated second'
set xtics (50, 100, 200, 250, 400)
set xrange [40:500]
set ylabel 'mean stretch of the 992 edges'
plot 'step-rate.csv' skip 1 every 3::0 using 5:12 with linespoints ls 1 title 'Verlet (rigid links)', \
     ''              skip 1 every 3::1 using 5:12 with linespoints ls 2 title 'XPBD, alpha = 0', \
     ''              skip 1 every 3::2 using 5:12 with linespoints ls 3 title 'XPBD, alpha = 0.002 m/N'
set ylabel 'largest stretch of any edge'
plot 'step-rate.csv' skip 1 every 3::0 using 5:13 with linespoints ls 1 title 'Verlet (rigid links)', \
     ''              skip 1 every 3::1 using 5:13 with linespoints ls 2 title 'XPBD, alpha = 0', \
     ''              skip 1 every 3::2 using 5:13 with linespoints ls 3 title 'XPBD, alpha = 0.002 m/N'
unset multiplot
unset xtics
set xtics

# 55 solves per 0.01 s, split into substeps (Verlet: steps) x iterations (passes).
# The split's substeps: XPBD's column 3, the Verlet flag's rate / 100.
split(x) = is('verlet') ? $5 / 100 : $3
set output 'small-steps.png'
set multiplot layout 1,2 title 'The small-steps budget: 55 constraint solves per 0.01 s (10 s run)'
set logscale xy
set xlabel 'substeps (Verlet: steps) per 0.01 s; iterations (passes) = 55 / substeps'
set xtics ('1 x 55' 1, '5 x 11' 5, '11 x 5' 11, '55 x 1' 55)
set xrange [0.8:70]
set ylabel 'largest stretch of the pole-top corner''s edges over the run'
plot 'small-steps.csv' skip 1 every 3::0 using (split(0)):15 with linespoints ls 1 title 'Verlet (rigid links)', \
     ''                skip 1 every 3::1 using (split(0)):15 with linespoints ls 2 title 'XPBD, alpha = 0', \
     ''                skip 1 every 3::2 using (split(0)):15 with linespoints ls 3 title 'XPBD, alpha = 0.002 m/N'
unset logscale y
set yrange [0:*]
set ylabel 'microseconds per 0.01 s clock step'
plot 'small-steps-timing.csv' skip 1 every 3::0 using (split(0)):9 with linespoints ls 1 title 'Verlet (rigid links)', \
     ''                       skip 1 every 3::1 using (split(0)):9 with linespoints ls 2 title 'XPBD, alpha = 0', \
     ''                       skip 1 every 3::2 using (split(0)):9 with linespoints ls 3 title 'XPBD, alpha = 0.002 m/N'
unset multiplot
set autoscale y
unset xtics
set xtics

# Which stiffnesses stay bounded at which rate.
set output 'stiffness-limit.png'
set terminal pngcairo size 1500,460 font 'DejaVu Sans,10'
set multiplot layout 1,3 title 'The stiffness limit: bounded for 10 s (finite, every particle within 10 m of its pole)'
set logscale xy
set xlabel 'steps per simulated second'
set xtics (100, 200, 300, 500, 1000)
set xrange [70:1400]
set yrange [70:70000]
set ylabel 'spring stiffness k, N/m (XPBD: compliance 1/k)'
set key bmargin
set title 'spring flag (explicit springs)'
plot 'stiffness-limit.csv' skip 1 using 5:(pick(is('springs') && $9 == 1, $6)) with points ls 1 title 'bounded', \
     ''                    skip 1 using 5:(pick(is('springs') && $9 == 0, $6)) with points ls 4 title 'flew apart'
set title 'XPBD flag, 1 substep x 11 iterations'
plot 'stiffness-limit.csv' skip 1 using 5:(pick(is('xpbd') && $9 == 1, $6)) with points ls 1 title 'bounded', \
     ''                    skip 1 using 5:(pick(is('xpbd') && $9 == 0, $6)) with points ls 4 title 'flew apart'
set title 'VBD flag, 20 iterations (springs of stiffness k)'
plot 'stiffness-limit.csv' skip 1 using 5:(pick(is('vbd') && $9 == 1, $6)) with points ls 1 title 'bounded', \
     ''                    skip 1 using 5:(pick(is('vbd') && $9 == 0, $6)) with points ls 4 title 'flew apart'
unset multiplot
set terminal pngcairo size 1100,460 font 'DejaVu Sans,10'
unset title
set key inside top right
set autoscale xy
unset xtics
set xtics

# The same cloth at three resolutions.
particles(c) = (real(substr(c, 1, strstrt(c, 'x') - 1)) + 1) * (real(substr(c, strstrt(c, 'x') + 1, strlen(c))) + 1)
set output 'resolution.png'
set terminal pngcairo size 1500,460 font 'DejaVu Sans,10'
set multiplot layout 1,3 title 'Against resolution: the same size and mass, each method at its defaults (5 s, last second; the springs fly apart at 3969 particles)'
set logscale xy
set xlabel 'particles'
set xtics (273, 1025, 3969)
set xrange [200:5000]
set ylabel 'mean stretch of the edges'
plot 'resolution.csv' skip 1 every 4::0 using (particles(strcol(7))):12 with linespoints ls 1 title 'Verlet, 55 passes', \
     ''               skip 1 every 4::1 using (particles(strcol(7))):12 with linespoints ls 4 title 'springs, 500 N/m, 1000 steps/s', \
     ''               skip 1 every 4::2 using (particles(strcol(7))):12 with linespoints ls 3 title 'XPBD, 5 x 11, alpha = 0.002 m/N', \
     ''               skip 1 every 4::3 using (particles(strcol(7))):12 with linespoints ls 2 title 'VBD, 500 N/m, 20 iterations'
set ylabel 'largest stretch of any edge'
plot 'resolution.csv' skip 1 every 4::0 using (particles(strcol(7))):13 with linespoints ls 1 title 'Verlet, 55 passes', \
     ''               skip 1 every 4::1 using (particles(strcol(7))):13 with linespoints ls 4 title 'springs, 500 N/m, 1000 steps/s', \
     ''               skip 1 every 4::2 using (particles(strcol(7))):13 with linespoints ls 3 title 'XPBD, 5 x 11, alpha = 0.002 m/N', \
     ''               skip 1 every 4::3 using (particles(strcol(7))):13 with linespoints ls 2 title 'VBD, 500 N/m, 20 iterations'
set ylabel 'microseconds per 0.01 s clock step'
plot 'resolution-timing.csv' skip 1 every 4::0 using (particles(strcol(7))):9 with linespoints ls 1 title 'Verlet', \
     ''                      skip 1 every 4::1 using (particles(strcol(7))):9 with linespoints ls 4 title 'springs (to flying apart)', \
     ''                      skip 1 every 4::2 using (particles(strcol(7))):9 with linespoints ls 3 title 'XPBD', \
     ''                      skip 1 every 4::3 using (particles(strcol(7))):9 with linespoints ls 2 title 'VBD'
unset multiplot

# One implicit Euler step solved two ways, and the reference.
set output 'convergence.png'
set terminal pngcairo size 1100,460 font 'DejaVu Sans,10'
set key right center
set multiplot layout 1,2 title 'One implicit Euler step of the cloth in tension (h = 0.01 s, undamped), from the same target y'
unset logscale
set logscale y
set autoscale xy
unset xtics
set xtics
set format y '10^{%L}'
set xlabel 'iteration'
set ylabel 'residual |M (x - y) / h^2 - f(x)|, N'
plot 'convergence.csv' skip 1 using 2:(pick(is('xpbd'), $3)) with lines ls 3 title 'XPBD (1 substep, compliance 1/k)', \
     ''                skip 1 using 2:(pick(is('vbd'), $3)) with lines ls 2 title 'VBD', \
     ''                skip 1 using 2:(pick(is('newton'), $3)) with linespoints ls 1 title 'Newton (the reference)'
set ylabel 'distance to the reference solution, m'
plot 'convergence.csv' skip 1 using 2:(pick(is('xpbd') && $4 > 0, $4)) with lines ls 3 title 'XPBD', \
     ''                skip 1 using 2:(pick(is('vbd') && $4 > 0, $4)) with lines ls 2 title 'VBD', \
     ''                skip 1 using 2:(pick(is('newton') && $4 > 0, $4)) with linespoints ls 1 title 'Newton'
unset multiplot
