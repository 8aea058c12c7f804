# The start of the desktop tests that read the screen, sourced after desktop_common.sh with the
# screen probe as $3: the desktop painted one colour, the program started on a home of its own,
# the launcher's helpers, and the launcher found mapped with its screen thumbnail, the shell
# seeing a compositing manager exactly when the session has one.
probe=$3
colour=2060c0
home=$scratch/home
mkdir "$home"

# |a - b| <= tolerance in each channel of two RRGGBB colours.
near() {
  local a=$1 b=$2 tolerance=$3 i
  for i in 0 2 4; do
    local d=$((16#${a:i:2} - 16#${b:i:2}))
    [ "${d#-}" -le "$tolerance" ] || return 1
  done
}
pixel() { "$probe" pixel "$1" "$2"; }
# Waits until the root's pixel at (x, y) is near the colour (at most 10 s).
wait_pixel() {
  for _ in $(seq 100); do near "$(pixel "$1" "$2")" "$3" "$4" && return 0; sleep 0.1; done
  return 1
}

"$probe" window "$colour" 0 0 1920 1080 >/dev/null &
helpers="$helpers $!"
wait_pixel 960 540 "$colour" 0 || fail "the desktop window did not show"

start_pelko HOME="$home" XDG_CONFIG_HOME="$home/.config"
in_launcher() { page launcher --eval "$1"; }
# Waits inside the launcher's page until an expression is true (at most $2 seconds, 20 by
# default). A call that fails (a window closing while the pages are looked through) is made again.
wait_for() {
  local end=$((SECONDS + ${2:-20}))
  local poll="new Promise((resolve) => {
    const end = Date.now() + 2000;
    const tick = () => {
      let ok = false;
      try { ok = !!($1); } catch (e) {}
      if (ok || Date.now() > end) resolve(ok); else setTimeout(tick, 50);
    };
    tick();
  })"
  while :; do
    [ "$(in_launcher "$poll" 2>/dev/null || true)" = true ] && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
  done
}
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
button() { echo "[...document.querySelectorAll('button')].find((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === '$1')"; }
press() { in_launcher "(() => { const b = $(button "$1"); if (!b || b.disabled) return false; b.click(); return true; })()"; }

launcher=""
for _ in $(seq 150); do
  launcher=$(mapped_window | tail -n 1)
  [ -n "$launcher" ] && wait_for "document.querySelector('.pick-card img')" 0 && break
  sleep 0.2
done
[ -n "$launcher" ] || fail "no mapped launcher window"

want=false
[ -n "${PELKO_COMPOSITOR:-}" ] && want=true
[ "$(page launcher desktop:compositing | jq .value)" = "$want" ] || fail "the shell does not see compositing $want"
