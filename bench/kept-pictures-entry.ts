// Runs inside the page, in Chromium or in Qt WebEngine: the reference recording's 1080p frames,
// decoded in order, turned into a kept canvas each way (copyTo RGBA + putImageData; one drawImage),
// each until its pixels are there, then drawn six times as a frame reads the recording; beside
// six draws straight from the frame. Also what a fresh calibration chooses and how far the kept
// picture is from the frame drawn straight. Figures go out as console lines
// "bench:figure {json}", then "bench:done". Query: url=the MP4, frames=N (default 40).
import { openMp4 } from "../ui/src/media/frames";
import {
  Calibration,
  engineSeams,
  KeptPictures,
  type Conversion,
} from "../ui/src/media/keptPicture";

const W = 1920;
const H = 1080;
const figure = (name: string, value: unknown) =>
  console.log(`bench:figure ${JSON.stringify({ name, value })}`);
const median = (v: number[]) =>
  [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)] ?? NaN;

const out = new OffscreenCanvas(W, H).getContext("2d", { alpha: false })!;
const probe = new OffscreenCanvas(1, 1).getContext("2d", {
  willReadFrequently: true,
})!;
const settle = (source: CanvasImageSource) => {
  probe.drawImage(source, 0, 0, 1, 1, 0, 0, 1, 1);
  probe.getImageData(0, 0, 1, 1);
};

function drawSix(src: CanvasImageSource): void {
  out.drawImage(src, 0, 0, W, H);
  out.save();
  out.translate(200, 100);
  out.scale(1.5, 1.5);
  out.drawImage(src, 0, 0, W, H);
  out.restore();
  out.save();
  out.beginPath();
  out.arc(900, 500, 300, 0, Math.PI * 2);
  out.clip();
  out.drawImage(src, -400, -200, W * 2, H * 2);
  out.restore();
  out.drawImage(src, 100, 100, 800, 450);
  out.drawImage(src, 600, 300, 640, 360);
  out.drawImage(src, 0, 0, W / 2, H / 2, 1200, 700, 640, 360);
  settle(out.canvas);
}

function rgb(source: CanvasImageSource): Uint8ClampedArray {
  const g = new OffscreenCanvas(W / 4, H / 4).getContext("2d", {
    willReadFrequently: true,
  })!;
  g.drawImage(source, 0, 0, W / 4, H / 4);
  return g.getImageData(0, 0, W / 4, H / 4).data;
}

(async () => {
  try {
    const query = new URLSearchParams(location.search);
    const frames = Number(query.get("frames") ?? 40);
    figure(
      "engine",
      navigator.userAgent.match(/Chrome\/[0-9.]+/)?.[0] ?? navigator.userAgent,
    );
    const source = await openMp4(query.get("url")!);
    const calibration = new Calibration();
    const chooser = new KeptPictures(engineSeams, calibration);
    // A settled "copy" falls to drawing where copyTo ignores the format: its figure says which ran.
    const settled = {
      copy: new Calibration("copy"),
      draw: new Calibration("draw"),
    };
    const ways = {
      copy: new KeptPictures(engineSeams, settled.copy),
      draw: new KeptPictures(engineSeams, settled.draw),
    };
    const ms: Record<
      Conversion | "straight",
      { turn: number[]; six: number[] }
    > = {
      copy: { turn: [], six: [] },
      draw: { turn: [], six: [] },
      straight: { turn: [], six: [] },
    };
    let difference = 0;
    for (let i = 0; i < frames; i++) {
      const frame = (await source.at(10 + i / 30)) as VideoFrame;
      await chooser.keep("recording", frame);
      for (const how of ["copy", "draw"] as const) {
        const t0 = performance.now();
        const kept = await ways[how].keep("recording", frame);
        settle(kept);
        const t1 = performance.now();
        drawSix(kept);
        if (i >= 3) ms[how].turn.push(t1 - t0);
        if (i >= 3) ms[how].six.push(performance.now() - t1);
        if (how === "copy" && i === frames - 1) {
          const [a, b] = [rgb(frame), rgb(kept)];
          for (let j = 0; j < a.length; j++)
            if (j % 4 !== 3) difference += Math.abs(a[j] - b[j]);
          difference /= (a.length / 4) * 3;
        }
      }
      const t0 = performance.now();
      drawSix(frame);
      if (i >= 3) ms.straight.six.push(performance.now() - t0);
    }
    source.close();
    for (const how of ["copy", "draw"] as const)
      figure(`kept by ${how}`, {
        ran: settled[how].conversion,
        turnMs: median(ms[how].turn),
        sixMs: median(ms[how].six),
      });
    figure("straight from the frame", {
      ran: "none",
      turnMs: 0,
      sixMs: median(ms.straight.six),
    });
    figure("calibration chose", calibration.conversion);
    figure(
      "kept by copy against straight, mean levels",
      Number(difference.toFixed(2)),
    );
    console.log("bench:done");
  } catch (error) {
    console.log(
      `bench:fail ${error instanceof Error ? error.message : String(error)}`,
    );
  }
})();
