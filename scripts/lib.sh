# Shared by the scripts: paths and what Qt WebEngine needs as root under Xvfb.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TOLVEK_BUILD:-$ROOT/build}"
JOBS="${JOBS:-$(nproc)}"
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --no-first-run --disable-background-networking}"
export npm_config_audit=false npm_config_fund=false npm_config_update_notifier=false
say() { printf '\033[1m== %s\033[0m\n' "$*"; }

# Runs a command in a network of its own, when we may make one: loopback plus one veth pair, so peer-to-peer
# media between test browsers stays inside it and nothing else can be reached. Elsewhere the command runs as is.
# It gets a /tmp and a keymap folder of its own too: X servers pick their display numbers by binding sockets,
# and one of another network binds the same number, so two of them fight over one lock, socket and keymap file.
private_net() {
  if [[ $(id -u) -eq 0 ]] && command -v unshare >/dev/null && command -v ip >/dev/null && unshare -n -m true 2>/dev/null; then
    local tmp rc=0
    tmp=$(mktemp -d /tmp/tolvek-net.XXXXXX) && chmod 1777 "$tmp" || return 1
    mkdir -m 0755 "$tmp/.xkb"
    # a checkout or build under /tmp stays where it is inside: bound into the new /tmp at its own path
    TOLVEK_NET_TMP=$tmp TOLVEK_NET_KEEP="$ROOT:$BUILD" unshare -n -m bash -c 'if [[ -d /var/lib/xkb ]]; then mount --bind "$TOLVEK_NET_TMP/.xkb" /var/lib/xkb; fi
      IFS=: read -ra keep <<<"$TOLVEK_NET_KEEP"
      for d in "${keep[@]}"; do
        if [[ $d == /tmp/* && -d $d && ! -d $TOLVEK_NET_TMP${d#/tmp} ]]; then mkdir -p "$TOLVEK_NET_TMP${d#/tmp}" && mount --bind "$d" "$TOLVEK_NET_TMP${d#/tmp}"; fi
      done
      mount --rbind "$TOLVEK_NET_TMP" /tmp && unset TOLVEK_NET_TMP TOLVEK_NET_KEEP
      ip link set lo up
      ip link add tv0 type veth peer name tv1 2>/dev/null && ip addr add 198.18.0.1/30 dev tv0 && ip link set tv0 up && ip link set tv1 up
      exec "$@"' private-net "$@" || rc=$?
    rm -rf "$tmp"
    return $rc
  else
    "$@"
  fi
}
