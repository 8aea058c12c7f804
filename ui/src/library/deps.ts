import * as commands from "../bridge/commands";
import { recordingFileUrl } from "../bridge/assets";
import { onRecorded } from "../bridge/windowEvents";
import { forgetThumbnail } from "./thumbnails";

// What the library reaches outside its page; tests swap in their own.
export interface LibraryDeps extends Pick<
  typeof commands,
  "listRecordings" | "renameRecording" | "deleteRecording" | "revealInExplorer" | "showLauncher"
> {
  onRecorded: typeof onRecorded;
  fileUrl: typeof recordingFileUrl;
  forgetThumbnail: typeof forgetThumbnail;
}

export const programLibraryDeps: LibraryDeps = {
  listRecordings: commands.listRecordings,
  renameRecording: commands.renameRecording,
  deleteRecording: commands.deleteRecording,
  revealInExplorer: commands.revealInExplorer,
  showLauncher: commands.showLauncher,
  onRecorded,
  fileUrl: recordingFileUrl,
  forgetThumbnail,
};
