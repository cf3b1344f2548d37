# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the run scripts.

# wait_for OPTION PATH PID NAME: waits until `test OPTION PATH` holds (the
# emulator's first line written, the service's socket made) while the
# process PID that makes it runs, 10 s at most; otherwise says that NAME did
# not start and exits.
wait_for() {
    i=0
    until test "$1" "$2"; do
        i=$((i + 1))
        if [ "$i" -gt 200 ] || ! kill -0 "$3" 2>/dev/null; then
            echo "$4 did not start" >&2
            exit 1
        fi
        sleep 0.05
    done
}
