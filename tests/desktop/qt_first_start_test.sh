#!/usr/bin/env bash
# A new user's first start, read off the screen every 25 ms from before the program starts until
# its launcher has settled: no read shows black where the card comes, with or without a compositing
# manager (run inside `scripts/desktop-session --compositor` for the second). How much of the card
# the first picture showed, and for how many reads only a part of it, are printed.
source "$(dirname "$0")/desktop_common.sh"
probe=$3
colour=2060c0
home=$scratch/home
mkdir "$home"

"$probe" window "$colour" 0 0 1920 1080 >/dev/null &
helpers="$helpers $!"
for _ in $(seq 100); do [ "$("$probe" pixel 960 540)" = "$colour" ] && break; sleep 0.1; done
[ "$("$probe" pixel 960 540)" = "$colour" ] || fail "the desktop window did not show"

watch_file=$scratch/watch
"$probe" watch 16 25 2400 >"$watch_file" &
watching=$!
helpers="$helpers $watching"
for _ in $(seq 100); do [ -s "$watch_file" ] && break; sleep 0.02; done
started=$(date +%s%3N)
start_pelko HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"

# Settled: every source card shows its thumbnail, and the picture has had a second to come.
filled="(() => { const t = [...document.querySelectorAll('.pick-thumb')];
  return t.length > 0 && t.every((e) => { const i = e.querySelector('img'); return i && i.complete && i.naturalWidth > 0; }); })()"
for _ in $(seq 300); do
  [ "$(page launcher --eval "$filled" 2>/dev/null || true)" = true ] && break
  sleep 0.1
done
[ "$(page launcher --eval "$filled")" = true ] || fail "the launcher's cards never filled"
filled_at=$(date +%s%3N)
# The card's header, in the middle of the screen near the top of the 560 px window.
for _ in $(seq 150); do [ "$("$probe" pixel 960 300)" != "$colour" ] && break; sleep 0.1; done
echo "the card showed $(($(date +%s%3N) - filled_at)) ms after its thumbnails were in"
sleep 1
kill "$watching"
wait "$watching" 2>/dev/null || true

seen=$(node "$here/screen_frames.cjs" card "$watch_file" "$started")
echo "first start: $seen"
[ "$seen" != null ] || fail "the launcher never showed on the screen"
[ "$(jq .black.some <<<"$seen")" = 0 ] || fail "some reads showed black where the card comes: $seen"
echo "PASS"
