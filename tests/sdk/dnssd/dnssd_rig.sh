#!/usr/bin/env bash
# The DNS-SD rig: runs a program (with its arguments) in a network and mount namespace of its own,
# with lo up and multicast on, beside a private dbus-daemon and avahi-daemon configured in a
# temporary folder; the daemons are stopped and the folder removed afterwards. No host daemon is
# used. Where the rig cannot be made (no root, no namespaces, a missing program) it says why and
# exits with 77, which ctest reports as skipped.
#   dnssd_rig.sh <program> [args...]
set -u

skip() {
  echo "SKIPPED: $*"
  exit 77
}

if [ "${QUELTO_RIG_INSIDE:-}" != 1 ]; then
  [ "$(id -u)" -eq 0 ] || skip "the DNS-SD rig needs root for its namespaces and daemons"
  for program in unshare ip mount dbus-daemon avahi-daemon avahi-publish-service; do
    command -v "$program" >/dev/null 2>&1 || skip "$program is not installed (scripts/setup.sh installs it)"
  done
  unshare --net --mount --propagation private true 2>/dev/null ||
    skip "no network and mount namespace can be made here"
  exec env QUELTO_RIG_INSIDE=1 unshare --net --mount --propagation private "$0" "$@"
fi

folder="$(mktemp -d "${TMPDIR:-/tmp}/dnssd-rig.XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  umount /run/avahi-daemon 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT

fail() {
  echo "DNS-SD rig: $*" >&2
  for log in "$folder"/*.log; do
    [ -e "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
  done
  exit 1
}

ip link set lo up && ip link set lo multicast on || fail "lo cannot be brought up with multicast"
# The daemon's pid file and socket live here: a tmpfs of this mount namespace hides the host's.
mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon || skip "no private /run/avahi-daemon"

cat >"$folder/dbus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$folder/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
cat >"$folder/avahi.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=0
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF

dbus-daemon --config-file="$folder/dbus.conf" --nofork --nopidfile >"$folder/dbus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -S "$folder/bus" ] && break
  sleep 0.1
done
[ -S "$folder/bus" ] || fail "the private dbus-daemon did not start"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$folder/bus"

avahi-daemon -f "$folder/avahi.conf" --no-drop-root --no-chroot --no-rlimits --no-proc-title >"$folder/avahi.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  grep -q "Server startup complete" "$folder/avahi.log" 2>/dev/null && break
  sleep 0.1
done
grep -q "Server startup complete" "$folder/avahi.log" || fail "the private avahi-daemon did not start"

QUELTO_DNSSD_RIG=1 AVAHI_COMPAT_NOWARN=1 "$@"
status=$?
[ "$status" -eq 0 ] || fail "the program failed ($status)"
exit 0
