# Shell helpers shared by the window tests; sourced, not run.

. "$(dirname "${BASH_SOURCE[0]}")/test-lib.sh"

# wait_for CONDITION [SECONDS]: polls a shell condition every 0.1 s until it
# holds (status 0) or SECONDS (default $WAIT_SECONDS, else 30) have passed
# (status 1). Window
# tests wait like this instead of sleeping for a fixed time that a loaded
# machine could exceed.
wait_for() {
    local tenths=$((${2:-${WAIT_SECONDS:-30}} * 10)) i
    for i in $(seq 1 "$tenths"); do
        if eval "$1"; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}
