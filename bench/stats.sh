# Shared by the benchmark scripts (sourced).
#
# run_stats FILE: "best median peak-KB median-user median-system" over the runs whose
# `/usr/bin/time -f '%e %M %U %S'` lines FILE holds. time adds a line of its own for a
# command that exits with a nonzero status: only the lines of four numbers count.
run_stats() {
    grep -E '^[0-9.]+ [0-9]+ [0-9.]+ [0-9.]+$' "$1" | awk '
        function median(a, n,    i, j, t) {
            for (i = 2; i <= n; i++) {
                t = a[i]
                for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]
                a[j + 1] = t
            }
            return a[int((n + 1) / 2)]
        }
        { e[NR] = $1; u[NR] = $3; s[NR] = $4; if ($2 > m) m = $2 }
        END { me = median(e, NR); printf "%s %s %d %s %s\n", e[1], me, m, median(u, NR), median(s, NR) }'
}
