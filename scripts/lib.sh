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
# X displays get a socket folder of their own too: an X server of another network cannot bind its abstract
# socket, so it takes the same display number and replaces the socket file of ours.
private_net() {
  if [[ $(id -u) -eq 0 ]] && command -v unshare >/dev/null && command -v ip >/dev/null && unshare -n -m true 2>/dev/null; then
    unshare -n -m bash -c 'mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
      ip link set lo up
      ip link add tv0 type veth peer name tv1 2>/dev/null && ip addr add 198.18.0.1/30 dev tv0 && ip link set tv0 up && ip link set tv1 up
      exec "$@"' private-net "$@"
  else
    "$@"
  fi
}
