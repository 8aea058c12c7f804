# The studio's export as the desktop tests drive it, sourced after desktop_common.sh: the dialog
# through the main window's page, the save dialog typed into as a user would, the file read back
# with ffprobe.

# Waits inside a window's page ($1), polling every 50 ms, until an expression ($2) is true (at
# most $3 seconds, 20 by default): one call however slow the machine.
wait_in() {
  local poll="new Promise((resolve) => {
    const end = Date.now() + 1000 * ${3:-20};
    const tick = () => {
      let ok = false;
      try { ok = !!($2); } catch (e) {}
      if (ok || Date.now() > end) resolve(ok); else setTimeout(tick, 50);
    };
    tick();
  })"
  [ "$(page "$1" --eval "$poll" 2>/dev/null || true)" = true ]
}
in_main() { page main --eval "$1"; }
# A button of the main page by its label or text, inside the element matched by $2 when given.
button_in() { echo "[...document.querySelectorAll('${2:-body} button')].find((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === '$1')"; }
press_main() {
  [ "$(in_main "(() => { const b = $(button_in "$1" "${2:-body}"); if (!b || b.disabled) return false; b.click(); return true; })()")" = true ]
}

# A 3-s take made with ffmpeg in the recordings folder $1, with the id $2 (rec- and its start in
# ms) and its metadata.
make_take() {
  local folder=$1 id=$2
  ffmpeg -v error -f lavfi -i "testsrc=size=320x240:rate=30:duration=3" -c:v libx264 -pix_fmt yuv420p "$folder/$id.mp4"
  cat >"$folder/$id.meta.json" <<JSON
{"id":"$id","videoFile":"$id.mp4","width":320,"height":240,"fps":30,
 "monitor":{"x":0,"y":0,"width":320,"height":240},"captureKind":"monitor","crop":null,"mic":null,
 "systemAudio":null,"pauses":[],"startedAtMs":${id#rec-},"durationMs":3000,"firstFrameOffsetMs":0}
JSON
}

# Starts the program for the home folder $home with the environment given, and opens the one take
# of its library in the studio.
open_take() {
  start_pelko HOME="$home" XDG_CONFIG_HOME="$home/.config" "$@"
  for _ in $(seq 150); do
    page main window:label >/dev/null 2>&1 && break
    sleep 0.2
  done
  page main window:show '{"label":"main"}' >/dev/null
  wait_in main "document.querySelector('.rec-tile:not(.rec-skeleton)')" 30 || fail "the made take is not in the library"
  in_main "document.querySelector('.rec-tile:not(.rec-skeleton)').click()" >/dev/null
  wait_in main "document.querySelector('.save-ind') && document.querySelector('.save-ind').textContent === 'Saved'" 60 ||
    fail "the made take did not open in the studio"
}

# Waits at most $1 seconds for the running export to end, and fails unless it ended done.
export_done() {
  wait_in main "document.querySelector('.exp-done') || document.querySelector('.exp-error')" "$1" ||
    fail "no export result: $(in_main "document.querySelector('.exp-modal').textContent")"
  [ "$(in_main "document.querySelector('.exp-done') !== null")" = true ] ||
    fail "the export failed: $(in_main "document.querySelector('.exp-modal').textContent")"
}

# Opens the export dialog and picks the source resolution, 30 fps, the given quality and no sharpening.
choose_export() {
  press_main "Export" ".editor-top" || fail "no Export button in the top bar"
  wait_in main "$(button_in "Export MP4" ".exp-modal")" || fail "the export dialog did not open"
  in_main "document.querySelector('.exp-modal button.sel').click()" >/dev/null
  local source="[...document.querySelectorAll('.sel-list .sel-opt')].find((o) => o.textContent.startsWith('Source — '))"
  wait_in main "$source" || fail "no Source entry in the resolution list"
  in_main "$source.click()" >/dev/null
  wait_in main "document.querySelector('.exp-modal .exp-hint').textContent.startsWith('Matches the capture')" ||
    fail "the source resolution could not be chosen"
  press_main "30 fps" ".exp-modal" || fail "no 30 fps choice"
  press_main "${1:-Good}" ".exp-modal" || fail "no ${1:-Good} quality"
  press_main "Off" ".exp-modal" || fail "no sharpen choice"
}

# Presses "Export MP4" and answers the save dialog with the path $1.
start_export() {
  press_main "Export MP4" ".exp-modal" || fail "Export MP4 could not be pressed"
  timeout 20 xdotool search --sync --name '^Export MP4$' windowactivate --sync >/dev/null || fail "no save dialog"
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
}

# ffprobe of one stream ($2: v:0 or a:0) of a file ($1): its entries as key=value lines.
probe_stream() {
  ffprobe -v error -select_streams "$2" -count_frames \
    -show_entries stream=codec_name,profile,width,height,nb_read_frames,duration,r_frame_rate \
    -of default=nw=1 "$1"
}
field() { awk -F= -v k="$1" '$1 == k {print $2}' <<<"$2"; }

# The process id of the export engine the program ($1) started, if it runs one.
engine_of() { ps -o pid=,args= --ppid "$1" | awk '/--remote-debugging-pipe/ {print $1}'; }
