# The shared start of the desktop tests, sourced with the program and the page folder (whose
# node_modules has the socket library devtools.cjs needs) as $1 and $2.
set -Eeuo pipefail
pelko=$1
ui=$2
here=$(dirname "${BASH_SOURCE[0]}")
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display (run inside scripts/desktop-session)"; exit 77; }

# A port nothing listens on now, from the kernel: random picks collided when suites ran side by side.
free_port() { node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })'; }
port=$(free_port)
scratch=$(mktemp -d)
mkdir -m 700 "$scratch/run"
log="$scratch/log"
pid=""
# Processes of the test's own, ended with the program.
helpers=""
# A script that stops says why: a failing command names itself and its line (once, from the main
# shell, not again from each command substitution it was in), and any other end names its status.
stopped() {
  [ "$BASH_SUBSHELL" -eq 0 ] || return 0
  echo "FAIL: $1 line $2: '$3' ended with status $4" >&2
  if [ -s "$log" ]; then cat "$log" >&2; fi
  said=1
}
said=""
trap 'stopped "${BASH_SOURCE[0]##*/}" "$LINENO" "$BASH_COMMAND" "$?"' ERR
on_exit() {
  local status=$1
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && [ -z "$said" ]; then echo "FAIL: ended with status $status" >&2; fi
  kill $pid $helpers 2>/dev/null || true
  wait $pid $helpers 2>/dev/null || true
  rm -rf "$scratch"
}
trap 'on_exit $?' EXIT

# Starts the desktop program with a runtime folder of its own (so it meets no other copy) and its
# remote-debugging port; extra NAME=VALUE arguments go into its environment.
start_pelko() {
  env XDG_RUNTIME_DIR="$scratch/run" PELKO_DEVTOOLS_PORT="$port" "$@" "$pelko" >"$log" 2>&1 &
  pid=$!
}

# A command run from inside one window's page, or with --eval an expression evaluated there.
page() { NODE_PATH="$ui/node_modules" node "$here/devtools.cjs" "$port" "$@"; }
map_state() { xwininfo -id "$1" | awk '/Map State/ {print $NF}'; }
# The program's windows titled "Pelko" (both configured windows), by X id.
ours() {
  for id in $(xwininfo -root -tree | awk '/"Pelko"/ {print $1}'); do
    if grep -q "= $pid\$" <<<"$(xprop -id "$id" _NET_WM_PID 2>/dev/null || true)"; then echo "$id"; fi
  done
}
# The one of them that is mapped: the launcher, while main is hidden.
mapped_window() {
  for id in $(ours); do if [ "$(map_state "$id")" = IsViewable ]; then echo "$id"; fi; done
}
fail() { echo "FAIL: $*"; cat "$log"; said=1; exit 1; }
