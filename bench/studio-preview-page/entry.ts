// Runs inside the page, in Chromium or in Qt WebEngine: the reference edit played from output 0
// through the studio's playback and frame loop onto a canvas of each size the query's "sizes"
// names (WxH, comma-separated; 1920x1080 by default), the recording in a video
// element as the studio has it, the webcam take and the microphone beside it, the studio's
// timeline mounted below the canvas. Every display frame is counted; every drawn frame gives its
// output time and how long composeFrame (or drawSection) took, and each new playhead time the
// timeline's render. Figures go out as console lines "bench:figure {json}", each name after its
// canvas size ("800x450 fps"), then "bench:done".
import { loadReferenceFaces } from "../../ui/e2e/render/composeScenes";
import { mountTimeline } from "../../ui/e2e/support/mountTimeline";
import {
  timelineClicks,
  timelineClips,
  timelineHolds,
  timelineRows,
} from "../../ui/src/studio/timeline/content";
import {
  createPlayback,
  startFrameLoop,
  type DrawnFrame,
} from "../../ui/src/studio/preview";
import { referenceProject } from "../../ui/src/testing/reference";
import { referencePreviewInputs } from "../../ui/src/testing/reference/previewInputs";

const FPS = 30;
const FLOOR_SECONDS = 5;

const figure = (name: string, value: unknown) =>
  console.log(`bench:figure ${JSON.stringify({ name, value })}`);
const sized = (W: number, H: number) => (name: string, value: unknown) =>
  figure(`${W}x${H} ${name}`, value);
const now = () => performance.now();

function media<E extends HTMLMediaElement>(
  element: E,
  src: string,
): Promise<E> {
  element.crossOrigin = "anonymous";
  element.preload = "auto";
  element.src = src;
  return new Promise((resolve, reject) => {
    element.onloadeddata = () => resolve(element);
    element.onerror = () =>
      reject(
        new Error(
          `the ${element.tagName.toLowerCase()} element cannot load ${src}`,
        ),
      );
  });
}

async function run(): Promise<void> {
  console.log("bench:loading");
  const params = new URLSearchParams(location.search);
  const seconds = Number(params.get("seconds") ?? 20);
  figure(
    "engine",
    /Chrome\/(\d+)/.exec(navigator.userAgent)?.[1] ?? navigator.userAgent,
  );
  await loadReferenceFaces();

  const video = document.createElement("video");
  video.muted = true;
  await media(video, params.get("video")!);
  const webcam = document.createElement("video");
  webcam.muted = true;
  await media(webcam, params.get("webcam")!);
  const mic = await media(new Audio(), params.get("mic")!);

  const canvas = document.createElement("canvas");
  canvas.style.width = "100%";
  document.body.append(canvas);
  const project = referenceProject();
  const inputs = referencePreviewInputs({
    video,
    canvas,
    project,
    mediaUrl: (file) => new URL(`media/${file}`, location.href).href,
    webcam: {
      element: webcam,
      startVideoSec: Number(params.get("webcamStart") ?? 0),
    },
    mic: { element: mic, startVideoSec: Number(params.get("micStart") ?? 0) },
  });
  const timeline = inputs.timeline;
  const compose = inputs.compose!;

  // The timeline as the editor shows it (without waveform lanes), re-rendered per playhead time.
  const holder = document.createElement("div");
  holder.style.width = "1920px";
  document.body.append(holder);
  const shownTimeline = mountTimeline(holder, {
    duration: timeline.outDuration,
    rows: timelineRows(project, timeline),
    clips: timelineClips(project.clips, timeline),
    holds: timelineHolds(project.inserts, timeline),
    clicks: timelineClicks(compose.track.clicks, timeline),
    lanes: [],
  });
  const timelineMs: number[] = [];
  let playhead = Number.NaN;

  const sizes = (params.get("sizes") ?? "1920x1080")
    .split(",")
    .map((s) => s.split("x").map(Number));
  for (const [W, H] of sizes) {
    [canvas.width, canvas.height] = [W, H];
    await playAt(W, H);
  }
  shownTimeline.unmount();
  console.log("bench:done");

  async function playAt(W: number, H: number): Promise<void> {
    const figure = sized(W, H);
    playhead = Number.NaN;
    timelineMs.length = 0;
    const drawn: DrawnFrame[] = [];
    const displayFrames: number[] = [];
    const loopMs: number[] = [];
    const state = { time: 0, playing: false };
    const playback = createPlayback(
      () => inputs,
      {
        setTime: (t) => (state.time = t),
        setPlaying: (p) => (state.playing = p),
        setSectionPreview: () => {},
      },
      now,
      { drawn: (f) => drawn.push(f) },
    );
    // A few frames paused first, so the first played frame does not pay for warming up.
    const warm = startFrameLoop(playback);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    warm();
    drawn.length = 0;

    const end = Math.min(seconds, timeline.outDuration);
    let finish: () => void = () => {};
    const finished = new Promise<void>((resolve) => (finish = resolve));
    const stop = startFrameLoop({
      frame() {
        const t0 = now();
        displayFrames.push(t0);
        playback.frame();
        loopMs.push(now() - t0);
        const last = drawn[drawn.length - 1];
        if (last && last.outTime !== playhead) {
          playhead = last.outTime;
          const t1 = now();
          shownTimeline.render(playhead);
          timelineMs.push(now() - t1);
        }
        if ((last && last.outTime >= end) || !state.playing) finish();
      },
    });
    playback.goToStart();
    playback.togglePlay();
    const started = now();
    const limitMs = (3 * end + 30) * 1000;
    const late = setTimeout(() => {
      const last = drawn[drawn.length - 1];
      console.log(
        `bench:fail playback did not reach ${end} s in ${limitMs / 1000} s (at ${last?.outTime ?? "nothing drawn"}, playing ${state.playing})`,
      );
    }, limitMs);
    await finished;
    clearTimeout(late);
    const elapsedMs = now() - started;
    stop();
    playback.stop();

    const slots = new Set(drawn.map((f) => Math.floor(f.outTime * FPS + 1e-6)));
    const wanted = Math.floor(end * FPS);
    const missed: number[] = [];
    for (let i = 0; i < wanted; i++) if (!slots.has(i)) missed.push(i);
    figure("seconds", end);
    figure("elapsed ms", elapsedMs);
    figure("display frames", displayFrames.length);
    figure("slots", wanted);
    figure("dropped", missed.length);
    figure("dropped slots", missed);
    figure("drawn", drawn.length);
    figure(
      "picture ms",
      drawn.filter((f) => f.kind === "picture").map((f) => f.drawMs),
    );
    figure(
      "section ms",
      drawn.filter((f) => f.kind === "section").map((f) => f.drawMs),
    );
    const gaps = displayFrames.slice(1).map((t, i) => t - displayFrames[i]);
    figure("display frame ms", gaps);
    figure("loop ms", loopMs);
    figure("timeline ms", timelineMs);
    // The floor: the same canvas showing the playing video with one bare drawImage per display frame.
    const ctx = canvas.getContext("2d", { alpha: false })!;
    const floorFrames: number[] = [];
    video.currentTime = 0;
    await video.play();
    await new Promise<void>((resolve) => {
      const tick = () => {
        floorFrames.push(now());
        ctx.drawImage(video, 0, 0, W, H);
        if (
          floorFrames[floorFrames.length - 1] - floorFrames[0] <
          FLOOR_SECONDS * 1000
        )
          requestAnimationFrame(tick);
        else resolve();
      };
      requestAnimationFrame(tick);
    });
    video.pause();
    figure(
      "floor fps",
      (floorFrames.length - 1) /
        ((floorFrames[floorFrames.length - 1] - floorFrames[0]) / 1000),
    );
  }
}

run().catch((error) => console.log(`bench:fail ${String(error)}`));
