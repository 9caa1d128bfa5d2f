# What the fuzz scripts share (sourced, POSIX sh).

# afl_report NAME OUT: AFL++'s figures of the run in OUT, and how many
# crash and hang inputs it saved (in CRASHES and HANGS); fails when afl-fuzz
# did not run.
afl_report() {
    stats=$2/default/fuzzer_stats
    if [ ! -f "$stats" ]; then
        echo "$1: afl-fuzz did not run; see $2/afl.log" >&2
        tail -20 "$2/afl.log" >&2
        return 1
    fi
    grep -E '^(run_time|execs_done|execs_per_sec|corpus_count|edges_found|total_edges|bitmap_cvg|saved_crashes|saved_hangs)' "$stats"
    CRASHES=$(find "$2/default/crashes" -type f -name 'id:*' 2>/dev/null | wc -l)
    HANGS=$(find "$2/default/hangs" -type f -name 'id:*' 2>/dev/null | wc -l)
    echo "crash inputs: $CRASHES, hang inputs: $HANGS (in $2/default)"
}
