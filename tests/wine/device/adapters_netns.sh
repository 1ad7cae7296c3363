#!/usr/bin/env bash
# Runs the adapter readers under wine inside a network namespace of the test's own, whose
# veth links have known names and addresses, and checks both address texts.
# Usage: adapters_netns.sh SCENARIO PROBE
# Wine lists the links by interface index (a veth pair's peer gets the lower one), with
# the link name as description and type 6, so only names and order can be steered here.
set -euo pipefail
scenario=$1 probe=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../wine-env.sh"
. "$here/../../support/clean-up.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "network namespaces need root" >&2
  exit 77
fi

ns=quorvin-device-$$
peers=$ns-peers  # holds the far ends of links that must appear alone
links=()

cleanup() {
  # The wineserver and its devices run inside the namespace: end them before it goes.
  wineserver -k >/dev/null 2>&1 || true
  for link in "${links[@]}"; do ip -n "$ns" link delete "$link" 2>/dev/null || true; done
  quorvin_netns_remove "$ns"
  quorvin_netns_remove "$peers"
}
quorvin_on_exit cleanup

# add_pair MAIN MAIN_ADDRESS PEER PEER_ADDRESS: the peer is listed before the main link.
add_pair() {
  ip -n "$ns" link add "$1" type veth peer name "$3"
  links+=("$1")
  ip -n "$ns" link set "$1" address "$2"
  ip -n "$ns" link set "$3" address "$4"
}

quorvin_prepare_prefix
wineserver -k >/dev/null 2>&1 || true  # it must start inside the namespace
wineserver -w
quorvin_netns_sweep
ip netns add "$ns"

case $scenario in
  wired)
    # USB, Virtual and Bluetooth links come first; only the last is wired, as a lower-case
    # "virtual" does not count.
    add_pair virtVirtual0 02:51:00:00:00:02 usbUSB0 02:51:00:00:00:01
    add_pair lanvirtual0 02:51:00:00:00:04 btBluetooth0 02:51:00:00:00:03
    expected_first=02-51-00-00-00-01 expected_device=02-51-00-00-00-04
    ;;
  bluetooth)
    add_pair virtVirtual0 02:51:00:00:00:12 usbUSB0 02:51:00:00:00:11
    add_pair xVirtual1 02:51:00:00:00:14 btBluetooth0 02:51:00:00:00:13
    expected_first=02-51-00-00-00-11 expected_device=02-51-00-00-00-13
    ;;
  other)
    add_pair usbUSB0 02:51:00:00:00:22 virtVirtual0 02:51:00:00:00:21
    expected_first=02-51-00-00-00-21 expected_device=02-51-00-00-00-21
    ;;
  single)
    # One record fits the first 704-byte guess: the first call succeeds, the second counts.
    ip netns add "$peers"
    ip -n "$ns" link add lan0 type veth peer name far0 netns "$peers"
    links+=(lan0)
    ip -n "$ns" link set lan0 address 02:51:00:00:00:31
    expected_first=02-51-00-00-00-31 expected_device=02-51-00-00-00-31
    ;;
  loopback)
    expected_first="" expected_device=""
    ;;
  *)
    echo "unknown scenario: $scenario" >&2
    exit 1
    ;;
esac

output=$(ip netns exec "$ns" wine "$probe" first device)
mapfile -t texts <<<"$output"
status=0
for i in 0 1; do
  name=(first device)
  want=("$expected_first" "$expected_device")
  got=${texts[$i]-}
  if [ "$got" != "${want[$i]}" ]; then
    printf '%s address: got [%s], expected [%s]\n' "${name[$i]}" "$got" "${want[$i]}" >&2
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  ip -n "$ns" -o link show >&2
  exit 1
fi
printf 'first [%s] device [%s]\n' "$expected_first" "$expected_device"
