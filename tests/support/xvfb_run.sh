#!/usr/bin/env bash
# xvfb-run on a display number of this run's own. Its -a takes the first number without an X lock
# file, so runs started in the same instant took the same one and could not open it. A number is
# held by a lock on /tmp/ravelo-test-displays/N for the life of the run: the descriptor goes with
# exec to xvfb-run and everything it starts.
set -euo pipefail
dir=/tmp/ravelo-test-displays
mkdir -p "$dir"
for n in $(seq 99 599); do
  exec 9>"$dir/$n.lock"
  if flock -n 9 && [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    exec xvfb-run -n "$n" "$@"
  fi
  exec 9>&-
done
echo "xvfb_run.sh: no free display number in 99-599" >&2
exit 1
