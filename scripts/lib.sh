# Shared by the scripts: paths and what Qt WebEngine needs as root under Xvfb.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TOLVEK_BUILD:-$ROOT/build}"
JOBS="${JOBS:-$(nproc)}"
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --no-first-run --disable-background-networking}"
export npm_config_audit=false npm_config_fund=false npm_config_update_notifier=false
say() { printf '\033[1m== %s\033[0m\n' "$*"; }
