#!/bin/sh
# The figures of the lab's worked experiments (docs/lab.md), from simbench's
# metrics: prints three CSV tables on standard output.
#   stiffness: the spring flag's stretch and jitter per spring stiffness,
#     over 10-30 s of simulated time. Jitter is the RMS of the free lower
#     corner's height about its centred moving mean over 0.1 s (11 rows:
#     the fast shaking) and over 0.5 s (51 rows: also the flapping).
#   glide: the glider's glide ratio over stated windows, with and without
#     four presses of Down at 1.0 s, on the shipped terrain.
#   flights: the glider's measurements every 0.5 s with 0, 3, 4 and 5
#     presses of Down at 1.0 s, on the shipped terrain.
# usage: tools/measure/lab-worksheets.sh [SIMBENCH]   (default build/tools/simbench/simbench)
set -eu
simbench=${1:-build/tools/simbench/simbench}
terrain=apps/glider/data/terrain.jpg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "stiffness_n_per_m,springs_stretch_mean,springs_stretch_max,springs_jitter_0.1s_m,springs_jitter_0.5s_m,links_stretch_mean,links_stretch_max,links_jitter_0.1s_m,links_jitter_0.5s_m"
for k in 50 100 200 500 1000 2000; do
    "$simbench" metrics flag 3000 1 --set stiffness="$k" >"$work/flag.csv"
    awk -F, -v k="$k" '
        NR == 1 { next }
        { t = $2 + 0; n += 1; zl[n] = $5; zs[n] = $10; tt[n] = t
          if (t >= 10) { c += 1; sl += $4; ss += $9; if ($3 > ml) ml = $3; if ($8 > ms) ms = $8 } }
        function jitter(z, H,    i, j, m, q, cnt) {
            for (i = 1; i <= n; i++) {
                if (tt[i] < 10 || i - H < 1 || i + H > n) continue
                m = 0; for (j = i - H; j <= i + H; j++) m += z[j]; m /= 2 * H + 1
                q += (z[i] - m) ^ 2; cnt += 1
            }
            return sqrt(q / cnt)
        }
        END { printf "%d,%.6g,%.6g,%.3g,%.3g,%.6g,%.6g,%.3g,%.3g\n", k, ss / c, ms, jitter(zs, 5), jitter(zs, 25), sl / c, ml, jitter(zl, 5), jitter(zl, 25) }
    ' "$work/flag.csv"
done

echo
echo "case,window_s,glide_ratio_mean,airspeed_mean_m_per_s,sink_rate_mean_m_per_s,rows_without_glide_ratio"
glide() {
    awk -F, -v name="$1" -v from="$2" -v to="$3" '
        NR == 1 { next }
        $2 + 0 >= from && $2 + 0 <= to { n += 1; a += $4; s += $5; if ($6 == "") e += 1; else { g += $6; gn += 1 } }
        END { printf "%s,%s-%s,%.4g,%.4g,%.4g,%d\n", name, from, to, gn ? g / gn : 0, a / n, s / n, e }
    ' "$work/glide.csv"
}
"$simbench" metrics glider 2000 1 --terrain "$terrain" >"$work/glide.csv"
glide "hands off" 0.5 1
glide "hands off" 4 6
"$simbench" metrics glider 2000 1 --terrain "$terrain" --keys 100:DDDD >"$work/glide.csv"
glide "four Down at 1.0 s" 0.5 1
glide "four Down at 1.0 s" 5 10
glide "four Down at 1.0 s" 10 15

echo
echo "presses,time,height,airspeed,sink_rate,glide_ratio,distance"
for presses in 0 3 4 5; do
    keys=$(printf '%*s' "$presses" '' | tr ' ' D)
    "$simbench" metrics glider 2000 50 --terrain "$terrain" ${keys:+--keys 100:$keys} |
        awk -F, -v p="$presses" 'NR > 1 { printf "%d,%s,%.4g,%.4g,%.4g,%s,%.4g\n", p, $2, $3, $4, $5, ($6 == "" ? "" : sprintf("%.4g", $6)), $7 }'
done
