// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { nativeExportSize } from "../../export";
import { ExportDialog, type ExportChoice, type ExportDialogProps } from "./ExportDialog";
import { EXPORT_PREFS_KEY } from "./prefs";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(cleanup);

function setup(more: Partial<ExportDialogProps> = {}, stored?: string) {
  const items = new Map<string, string>(stored ? [[EXPORT_PREFS_KEY, stored]] : []);
  const started: ExportChoice[] = [];
  const calls: string[] = [];
  const props: ExportDialogProps = {
    sourceHeight: 1080,
    native: nativeExportSize(1920, 1080, 16 / 9, 0.07),
    running: false,
    progress: 0,
    stage: "",
    error: null,
    donePath: null,
    doneNote: null,
    onStart: (c) => void started.push(c),
    onCancel: () => void calls.push("cancel"),
    onClose: () => void calls.push("close"),
    onReveal: (p) => void calls.push(`reveal ${p}`),
    storage: { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => void items.set(k, v) },
    ...more,
  };
  const view = render(<ExportDialog {...props} />);
  return { props, items, started, calls, view };
}

const hints = () => [...document.querySelectorAll(".exp-hint")].map((e) => e.textContent);
const choose = (label: string) => {
  fireEvent.click(document.querySelector(".sel")!);
  fireEvent.click(screen.getByText(label));
};

describe("ExportDialog while choosing", () => {
  it("starts on native with the stored choices, shows every hint, and exports with them", () => {
    const { started, items } = setup({}, '{"fps":30,"sharpen":"crisp","quality":"good"}');
    expect(screen.getByRole("dialog", { name: "Export video" }).querySelector("h2")!.textContent).toBe("Export video");
    expect(document.querySelector(".sel-label")!.textContent).toBe("Native content — 1256p (sharpest)");
    expect(hints()).toEqual([
      "Sized so the recording lands pixel-for-pixel inside its padding — nothing is scaled down.",
      "Half the frames to encode: roughly twice as quick. Fine for anything but fast motion.",
      "Smaller files. Fine for talking-head takes and sharing drafts. About 10 Mbps at this size — 72 MB a minute.",
      "Stronger. Best on downscaled or very padded exports.",
    ]);
    fireEvent.click(screen.getByText("60 fps"));
    fireEvent.click(screen.getByText("High"));
    fireEvent.click(screen.getByText("Off"));
    expect(hints().slice(1)).toEqual([
      "Smoothest motion. The encoder does twice the work.",
      "The usual pick: text stays crisp, files stay reasonable. About 37 Mbps at this size — 265 MB a minute.",
      "The frame exactly as previewed.",
    ]);
    fireEvent.click(screen.getByText("Export MP4"));
    expect(started).toEqual([{ height: "native", fps: 60, quality: "high", sharpen: 0 }]);
    expect(JSON.parse(items.get(EXPORT_PREFS_KEY)!)).toEqual({ fps: 60, sharpen: "off", quality: "high" });
  });

  it("source, a fixed height, then native again: each exported as chosen, with its hint", () => {
    const { started } = setup();
    choose("Source — 1080p");
    expect(hints()[0]).toBe(
      "Matches the capture, but the padding still shrinks the recording itself to about 86%. Native content avoids that.",
    );
    fireEvent.click(screen.getByText("Export MP4"));
    choose("720p");
    expect(hints()[0]).toBe("Downscaled from 1080p. Fine text will soften.");
    fireEvent.click(screen.getByText("Export MP4"));
    choose("Native content — 1256p (sharpest)");
    fireEvent.click(screen.getByText("Export MP4"));
    expect(started.map((c) => c.height)).toEqual(["source", 720, "native"]);
    expect(started[0]).toEqual({ height: "source", fps: 60, quality: "high", sharpen: 0.35 });
  });

  it("shows the last error and closes on Cancel; a click outside does nothing", () => {
    const { calls } = setup({ error: "Error: No supported H.264 encoder configuration found." });
    expect(document.querySelector(".exp-error")!.textContent).toBe("Error: No supported H.264 encoder configuration found.");
    fireEvent.click(document.querySelector(".overlay")!);
    expect(calls).toEqual([]);
    fireEvent.click(screen.getByText("Cancel"));
    expect(calls).toEqual(["close"]);
  });
});

describe("ExportDialog while running and when done", () => {
  it("running: the bar at the share done, the stage, and Cancel only", () => {
    const { calls } = setup({ running: true, progress: 0.426, stage: "Rendering · 1:05 left" });
    expect((document.querySelector(".progress-bar > div") as HTMLElement).style.width).toBe("43%");
    expect(document.querySelector(".exp-stage")!.textContent).toBe("Rendering · 1:05 left");
    expect(screen.queryByText("Export MP4")).toBeNull();
    fireEvent.click(screen.getByText("Cancel"));
    expect(calls).toEqual(["cancel"]);
  });

  it("done: the path, the note, Show in folder and Close", () => {
    const { calls } = setup({ donePath: "/home/u/Videos/take-1.mp4", doneNote: "2232×1256 · 60 fps · 48.2 MB" });
    expect(document.querySelector(".exp-done")!.textContent).toBe("✓ Export complete");
    expect(document.querySelector(".exp-path")!.textContent).toBe("/home/u/Videos/take-1.mp4");
    expect(document.querySelector(".exp-note")!.textContent).toBe("2232×1256 · 60 fps · 48.2 MB");
    fireEvent.click(screen.getByText("Show in folder"));
    fireEvent.click(screen.getByText("Close"));
    expect(calls).toEqual(["reveal /home/u/Videos/take-1.mp4", "close"]);
  });

  it("a Show in folder that no opener answers shows the error with the folder, until one works", async () => {
    let failure: string | null = "xdg-open: no method available for opening '/home/u/Videos'";
    const { props, view } = setup({
      donePath: "/home/u/Videos/take-1.mp4",
      onReveal: async () => {
        if (failure) throw failure;
      },
    });
    const alert = () => screen.queryByRole("alert")?.textContent ?? null;
    await act(async () => fireEvent.click(screen.getByText("Show in folder")));
    expect(alert()).toBe("No file manager could open /home/u/Videos (xdg-open: no method available)");
    // The next export's file is another one.
    view.rerender(<ExportDialog {...props} donePath="/home/u/Desktop/take-2.mp4" />);
    expect(alert()).toBeNull();
    view.rerender(<ExportDialog {...props} />);
    failure = null;
    await act(async () => fireEvent.click(screen.getByText("Show in folder")));
    expect(alert()).toBeNull();
  });
});
