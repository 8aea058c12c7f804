import { describe, expect, it } from "vitest";
import { recordingEntry } from "../../testing/recordings";
import { World, fakeLayer } from "../editor/fakes";
import { createEditorSession } from "../editor/session";
import { PendingWork, settle, settlingDeps, type SettleOptions } from "./settle";

const quick: SettleOptions = {
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms / 10)),
  now: () => Date.now(),
  timeoutMs: 5000,
};
const turns = (n: number) => new Promise((resolve) => setTimeout(resolve, n * 5));

describe("the export engine waits for the studio's session to load", () => {
  it("until the track, the video, the sound, the webcam and the first save's timer are all in; the project is the job's and nothing is written", async () => {
    const world = new World();
    const work = new PendingWork();
    const meta = recordingEntry(1_700_000_000_000, { mic: { file: "rec.mic.wav", offsetMs: 0 } });
    const project = JSON.stringify({ version: 2, kind: "pelko-project", clips: [{ id: "a", start: 1, end: 4, speed: 2 }] });
    const session = createEditorSession(meta, "/v", settlingDeps(world.deps(), project, work), {
      onBack: () => {},
      onRenamed: () => {},
    });
    let settled = false;
    const done = settle(
      work,
      () => {
        const s = session.state.get();
        return s.ready && s.projectLoaded && s.track !== null;
      },
      "not loaded",
      quick,
    ).then(() => (settled = true));

    const steps: [string, () => void][] = [
      ["the pointer track", () => world.mouse.resolve({ samples: [], clicks: [], keys: [] })],
      ["the video's metadata", () => world.videos[0].loaded(10)],
      ["the microphone", () => world.layer("mic").resolve({ ...fakeLayer("mic"), gate: 0 })],
    ];
    for (const [what, step] of steps) {
      await turns(4);
      expect(settled, `settled before ${what}`).toBe(false);
      step();
    }
    // The webcam's timing is asked for once the sound is in.
    await turns(4);
    expect(settled).toBe(false);
    world.webcam.resolve(null);
    await done;
    const s = session.state.get();
    expect(s.clips.map((c) => [c.start, c.end, c.speed])).toEqual([[1, 4, 2]]);
    expect(s.layers.map((l) => l.kind)).toEqual(["mic"]);
    expect(world.writes).toEqual([]);
    expect(work.pending).toBe(0);
    session.close();
  });

  it("gives up with its text when the session never loads", async () => {
    const work = new PendingWork();
    await expect(
      settle(work, () => false, "The recording did not load in the export engine.", { ...quick, timeoutMs: 50 }),
    ).rejects.toThrow("The recording did not load in the export engine.");
  });

  it("a cleared timer stops counting, and one that ran does too", async () => {
    const world = new World();
    const work = new PendingWork();
    const deps = settlingDeps(world.deps(), "{}", work);
    const cleared = deps.setTimeout(() => {}, 10_000);
    deps.cleanupPlatform.setTimeout(() => {}, 1);
    expect(work.pending).toBe(2);
    deps.clearTimeout(cleared);
    expect(work.pending).toBe(1);
    await turns(2);
    expect(work.pending).toBe(0);
  });
});
