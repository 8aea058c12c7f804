#!/usr/bin/env bash
# The desktop shell at start-up, seen through the X server: the launcher is mapped 448 wide and
# centred as a 448 x 560 window, main exists unmapped, and both windows loaded the page. (Once the
# launcher's page has loaded, the window's height follows its card.)
set -euo pipefail
pelko=$1
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display (run inside scripts/desktop-session)"; exit 77; }

port=$((20000 + RANDOM % 20000))
log=$(mktemp)
PELKO_DEVTOOLS_PORT=$port "$pelko" >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null || true; rm -f "$log"' EXIT

# Windows of our process titled "Pelko", with their map state and geometry.
ours() {
  for id in $(xwininfo -root -tree | awk '/"Pelko"/ {print $1}'); do
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$"; then echo "$id"; fi
  done
}

targets=""
for _ in $(seq 150); do
  targets=$(curl -s "http://127.0.0.1:$port/json" || true)
  loaded=$(grep -c '"url": "http://127.0.0.1:[0-9]*/index.html"' <<<"$targets" || true)
  [ "$loaded" -ge 2 ] && [ "$(ours | wc -l)" -ge 2 ] && break
  sleep 0.2
done
[ "$loaded" -eq 2 ] || { echo "FAIL: expected two pages on index.html, got: $targets"; cat "$log"; exit 1; }

mapped=0
unmapped=0
for id in $(ours); do
  info=$(xwininfo -id "$id")
  state=$(awk '/Map State/ {print $NF}' <<<"$info")
  if [ "$state" = "IsViewable" ]; then
    mapped=$((mapped + 1))
    w=$(awk '/Width:/ {print $NF}' <<<"$info")
    h=$(awk '/Height:/ {print $NF}' <<<"$info")
    x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
    [ "$w" = 448 ] && [ "$h" -gt 0 ] || { echo "FAIL: launcher is ${w}x${h}"; exit 1; }
    [ "$x" = $(((1920 - 448) / 2)) ] && [ "$y" = $(((1080 - 560) / 2)) ] || { echo "FAIL: launcher at $x,$y"; exit 1; }
  else
    unmapped=$((unmapped + 1))
  fi
done
[ "$mapped" -eq 1 ] && [ "$unmapped" -eq 1 ] || { echo "FAIL: $mapped mapped, $unmapped unmapped windows"; exit 1; }
echo "PASS"
