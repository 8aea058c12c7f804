#!/usr/bin/env bash
# The desktop shell at start-up, seen through the X server: the launcher is mapped 448 wide and
# centred as a 448 x 560 window, main exists unmapped, and both windows loaded the page, main's
# only once the launcher had painted. (Once the launcher's page has loaded, the window's height
# follows its card.)
source "$(dirname "$0")/desktop_common.sh"
start_pelko

targets=""
for _ in $(seq 150); do
  targets=$(curl -s "http://127.0.0.1:$port/json" || true)
  loaded=$(grep -c '"url": "http://127.0.0.1:[0-9]*/index.html"' <<<"$targets" || true)
  [ "$loaded" -ge 2 ] && [ "$(ours | wc -l)" -ge 2 ] && break
  sleep 0.2
done
[ "$loaded" -eq 2 ] || fail "expected two pages on index.html, got: $targets"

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
    [ "$w" = 448 ] && [ "$h" -gt 0 ] || fail "launcher is ${w}x${h}"
    [ "$x" = $(((1920 - 448) / 2)) ] && [ "$y" = $(((1080 - 560) / 2)) ] || fail "launcher at $x,$y"
  else
    unmapped=$((unmapped + 1))
  fi
done
[ "$mapped" -eq 1 ] && [ "$unmapped" -eq 1 ] || fail "$mapped mapped, $unmapped unmapped windows"

# Epoch milliseconds, as the pages' clocks give them.
painted=$(page launcher --eval 'performance.timeOrigin + performance.getEntriesByName("first-contentful-paint")[0].startTime')
navigated=$(page main --eval 'performance.timeOrigin')
node -e "process.exit($navigated >= $painted ? 0 : 1)" ||
  fail "main's page started at $navigated, before the launcher's first paint at $painted"
echo "PASS"
