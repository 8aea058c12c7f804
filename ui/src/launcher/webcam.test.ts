import { describe, expect, it } from "vitest";
import { FakeCamera } from "../testing/fakeCamera";
import { WebcamTake, probeCameras } from "./webcam";

describe("the webcam take", () => {
  it.each([
    [["video/webm;codecs=vp9", "video/webm;codecs=vp8"], "video/webm;codecs=vp9"],
    [["video/webm;codecs=vp8"], "video/webm;codecs=vp8"],
  ])("with %j supported it records %s at 4 Mbit/s in 1 s slices", async (supported, mimeType) => {
    const camera = new FakeCamera();
    camera.supported = new Set(supported);
    await new WebcamTake(camera).start("cam-a");
    expect(camera.recorders[0].options).toEqual({ mimeType, videoBitsPerSecond: 4_000_000 });
    expect(camera.recorders[0].timeslice).toBe(1000);
    expect(camera.constraints[0]).toEqual({
      video: { deviceId: { exact: "cam-a" }, width: { ideal: 1280 }, height: { ideal: 720 }, frameRate: { ideal: 30 } },
      audio: false,
    });
  });

  it("without a chosen camera it asks for any", async () => {
    const camera = new FakeCamera();
    await new WebcamTake(camera).start(null);
    expect(camera.constraints[0].video).not.toHaveProperty("deviceId");
  });

  it("stop waits for the last data, keeps the non-empty slices in order and closes the camera", async () => {
    const camera = new FakeCamera();
    camera.clip = [new Blob(["ab"]), new Blob([]), new Blob(["cde"])];
    const take = new WebcamTake(camera);
    const before = Date.now();
    await take.start(null);
    await Promise.resolve();
    const clip = await take.stop();
    expect(clip!.blob.type).toBe("video/webm");
    expect(await clip!.blob.text()).toBe("abcde");
    expect(clip!.startEpochMs).toBeGreaterThanOrEqual(before);
    expect(camera.anyLive).toBe(false);
    expect(take.active).toBe(false);
    expect(await take.stop()).toBeNull();
  });

  it("a recorder that cannot be made leaves no camera open", async () => {
    const camera = new FakeCamera();
    camera.failRecorder = true;
    const take = new WebcamTake(camera);
    await expect(take.start(null)).rejects.toThrow("no encoder");
    expect(camera.anyLive).toBe(false);
    expect(take.active).toBe(false);
  });

  it("probing lists the video inputs after closing the camera it opened", async () => {
    const camera = new FakeCamera();
    camera.devices = [
      { kind: "audioinput", deviceId: "mic", label: "Mic" },
      { kind: "videoinput", deviceId: "a", label: "" },
      { kind: "videoinput", deviceId: "b", label: "Desk" },
    ];
    expect(await probeCameras(camera)).toEqual([
      { deviceId: "a", label: "" },
      { deviceId: "b", label: "Desk" },
    ]);
    expect(camera.anyLive).toBe(false);
  });
});
