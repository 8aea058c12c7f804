#!/usr/bin/env bash
# The webcam inside the desktop shell's web view, on Chromium's fake camera: the program's own page
# opens the camera, lists it and records WebM from it, but is refused the microphone, and a page of
# another origin in the same window is refused the camera.
source "$(dirname "$0")/desktop_common.sh"
start_pelko QTWEBENGINE_CHROMIUM_FLAGS="--use-fake-device-for-media-stream"
in_launcher() { page launcher --eval "$1"; }

for _ in $(seq 150); do
  [ "$(in_launcher 'document.readyState' 2>/dev/null || true)" = '"complete"' ] && break
  sleep 0.2
done
[ "$(in_launcher 'document.readyState' 2>/dev/null || true)" = '"complete"' ] || fail "the launcher page did not load"

camera=$(in_launcher '(async () => {
  const out = {};
  try {
    const stream = await navigator.mediaDevices.getUserMedia({
      video: { width: { ideal: 1280 }, height: { ideal: 720 }, frameRate: { ideal: 30 } },
      audio: false,
    });
    const [track] = stream.getVideoTracks();
    out.tracks = { video: stream.getVideoTracks().length, audio: stream.getAudioTracks().length, state: track.readyState };
    const devices = await navigator.mediaDevices.enumerateDevices();
    out.videoInputs = devices.filter((d) => d.kind === "videoinput").length;
    const vp9 = "video/webm;codecs=vp9";
    out.mime = MediaRecorder.isTypeSupported(vp9) ? vp9 : "video/webm;codecs=vp8";
    const recorder = new MediaRecorder(stream, { mimeType: out.mime, videoBitsPerSecond: 4000000 });
    const chunks = [];
    recorder.ondataavailable = (e) => { if (e.data.size > 0) chunks.push(e.data); };
    const stopped = new Promise((resolve, reject) => {
      recorder.onstop = resolve;
      recorder.onerror = (e) => reject(e.error);
    });
    recorder.start(1000);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    recorder.stop();
    await stopped;
    stream.getTracks().forEach((t) => t.stop());
    const blob = new Blob(chunks, { type: out.mime });
    out.chunks = chunks.length;
    out.sizeBytes = blob.size;
    const head = new Uint8Array(await blob.slice(0, 4).arrayBuffer());
    out.magic = [...head].map((b) => b.toString(16).padStart(2, "0")).join(" ");
  } catch (e) {
    out.error = e.name + ": " + e.message;
    return out;
  }
  out.refused = {};
  for (const [name, constraints] of [["audio", { audio: true }], ["audio and video", { audio: true, video: true }]]) {
    try {
      (await navigator.mediaDevices.getUserMedia(constraints)).getTracks().forEach((t) => t.stop());
      out.refused[name] = "granted";
    } catch (e) {
      out.refused[name] = e.name;
    }
  }
  return out;
})()') || fail "the camera script did not run"
echo "camera: $camera"

checks=(
  '.error == null|the camera was not opened'
  '.tracks.video == 1 and .tracks.audio == 0 and .tracks.state == "live"|no single live video track'
  '.videoInputs >= 1|no video input listed'
  '.chunks >= 1 and .sizeBytes > 0|the recording is empty'
  '.magic == "1a 45 df a3"|the recording is not WebM (no EBML header)'
  '.refused.audio == "NotAllowedError"|the microphone was not refused'
  '.refused["audio and video"] == "NotAllowedError"|camera with microphone was not refused'
)
for check in "${checks[@]}"; do
  jq -e "${check%%|*}" <<<"$camera" >/dev/null || fail "${check#*|}"
done
echo "recorded as $(jq -r .mime <<<"$camera")"

# Another origin in the launcher's window: same host, another port.
# It listens on a port the kernel picks and writes it down, so no other suite can hold it first.
node -e 'const s = require("http").createServer((q, r) => r.end("<!doctype html><title>other</title>")).listen(0, "127.0.0.1", () => require("fs").writeFileSync(process.argv[1], String(s.address().port)))' "$scratch/other-port" &
helpers=$!
for _ in $(seq 50); do [ -s "$scratch/other-port" ] && break; sleep 0.1; done
other=$(cat "$scratch/other-port")
in_launcher "location.href = 'http://127.0.0.1:$other/'; true" >/dev/null || fail "could not navigate the launcher"
for _ in $(seq 50); do
  [ "$(in_launcher 'location.origin + " " + document.readyState' 2>/dev/null || true)" = "\"http://127.0.0.1:$other complete\"" ] && break
  sleep 0.1
done
answer=$(in_launcher '(async () => {
  if (location.origin !== "http://127.0.0.1:'"$other"'") return "not navigated: " + location.origin;
  try {
    (await navigator.mediaDevices.getUserMedia({ video: true, audio: false })).getTracks().forEach((t) => t.stop());
    return "granted";
  } catch (e) {
    return e.name;
  }
})()') || fail "the other origin's script did not run"
[ "$answer" = '"NotAllowedError"' ] || fail "another origin asking for the camera got $answer"
echo "PASS"
