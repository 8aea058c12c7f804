// The page's side of composing from kept canvases: every decoded frame a fed frame reads (the
// recording, the webcam take, the clips of its sections and backdrop) turned into the page's
// kept canvas for it before the drawers run. The frames stay with their sources.
import type { KeptPictures } from "../media/keptPicture";
import { sectionFiles } from "../render/drawers/sections/needs";
import { framePlan } from "../render/plan";
import type { FrameInput, MediaFrame, SizedSource } from "../render/types";
import type { FedFrame } from "./feeder";
import type { InsertMediaPreparer } from "./types";

export interface KeptFrame {
  input?: FrameInput;
  media(file: string): MediaFrame | undefined;
}

const keptAs = async <S extends SizedSource>(kept: KeptPictures, slot: string, sized: S): Promise<S> => ({
  ...sized,
  source: await kept.keep(slot, sized.source),
});

export async function keptFrame(kept: KeptPictures, frame: FedFrame, media: InsertMediaPreparer): Promise<KeptFrame> {
  const files = frame.section ? sectionFiles(frame.section) : framePlan(frame.input!).media;
  const frames = new Map<string, MediaFrame>();
  for (const file of files) {
    const m = media.get(file);
    if (m) frames.set(file, await keptAs(kept, `media:${file}`, m));
  }
  const lookup = (file: string) => frames.get(file) ?? media.get(file);
  if (!frame.input) return { media: lookup };
  const { picture, webcam } = frame.input;
  const input: FrameInput = {
    ...frame.input,
    picture: await keptAs(kept, "recording", picture),
    webcam: webcam && (await keptAs(kept, "webcam", webcam)),
  };
  return { input, media: lookup };
}
