#!/usr/bin/env bash
# A troubled network link for tests: a network namespace for the server,
# joined to this machine by a VDE cable through Debian's vde2 `wirefilter`
# (delay and jitter; this kernel has no netem), with loss drawn by nftables
# in the namespace (each packet in and out, at random).
#   net_link.sh up DIR DELAY_MS JITTER_MS LOSS_PERCENT
#       -> DIR/netns (the namespace to run the server in), DIR/addr (its address)
#   net_link.sh cut DIR     -> the link drops every packet (nftables in the server's namespace)
#   net_link.sh mend DIR    -> and carries them again
#   net_link.sh down DIR
# Needs root (namespaces, tap devices). Names and the subnet come from DIR's
# own process id, so several runs on one machine do not meet.
set -euo pipefail
cmd=$1
dir=$2
case "$cmd" in
  up)
    delay=$3 jitter=$4 loss=$5
    mkdir -p "$dir"
    tag=$(( $$ % 16000 ))
    ns="poolnet$tag"
    # 100.64.0.0/10 (shared address space): rarely a host's own network
    a=$(( 64 + tag / 250 )) b=$(( tag % 250 ))
    host_ip="100.$a.$b.2" srv_ip="100.$a.$b.1"
    echo "$ns" >"$dir/netns"
    echo "pn${tag}h" >"$dir/host_tap"
    ip netns add "$ns"
    vde_switch -s "$dir/sw1" -d -p "$dir/sw1.pid"
    vde_switch -s "$dir/sw2" -d -p "$dir/sw2.pid"
    wirefilter -v "$dir/sw1:$dir/sw2" -d "$delay+$jitter" --daemon -p "$dir/wf.pid"
    ip tuntap add dev "pn${tag}h" mode tap
    ip link set "pn${tag}h" up
    ip addr add "$host_ip/24" dev "pn${tag}h"
    ip tuntap add dev "pn${tag}s" mode tap
    ip link set "pn${tag}s" netns "$ns"
    ip netns exec "$ns" ip link set lo up
    ip netns exec "$ns" ip link set "pn${tag}s" up
    ip netns exec "$ns" ip addr add "$srv_ip/24" dev "pn${tag}s"
    vde_plug2tap -s "$dir/sw1" -d -P "$dir/plug1.pid" "pn${tag}h"
    if [ "$loss" != 0 ]; then
      ip netns exec "$ns" nft add table inet poolloss
      for hook in input output; do
        dev=$([ "$hook" = input ] && echo iifname || echo oifname)
        ip netns exec "$ns" nft add chain inet poolloss "$hook" "{ type filter hook $hook priority -10; policy accept; }"
        ip netns exec "$ns" nft add rule inet poolloss "$hook" "$dev" != lo numgen random mod 100 '<' "$loss" drop
      done
    fi
    ip netns exec "$ns" vde_plug2tap -s "$dir/sw2" -d -P "$dir/plug2.pid" "pn${tag}s"
    echo "$srv_ip" >"$dir/addr"
    ;;
  cut)
    ns=$(cat "$dir/netns")
    ip netns exec "$ns" nft add table inet poolcut
    ip netns exec "$ns" nft add chain inet poolcut input '{ type filter hook input priority 0; policy drop; }'
    ip netns exec "$ns" nft add chain inet poolcut output '{ type filter hook output priority 0; policy drop; }'
    ip netns exec "$ns" nft add rule inet poolcut input iifname lo accept
    ip netns exec "$ns" nft add rule inet poolcut output oifname lo accept
    ;;
  mend)
    ip netns exec "$(cat "$dir/netns")" nft delete table inet poolcut
    ;;
  down)
    for f in plug1 plug2 wf sw1 sw2; do
      [ -f "$dir/$f.pid" ] && kill "$(cat "$dir/$f.pid")" 2>/dev/null || true
    done
    [ -f "$dir/host_tap" ] && ip link del "$(cat "$dir/host_tap")" 2>/dev/null || true
    [ -f "$dir/netns" ] && ip netns del "$(cat "$dir/netns")" 2>/dev/null || true
    rm -rf "$dir"
    ;;
  *)
    echo "usage: net_link.sh up DIR DELAY_MS JITTER_MS LOSS_PERCENT | cut DIR | mend DIR | down DIR" >&2
    exit 2
    ;;
esac
