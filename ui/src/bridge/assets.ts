import { runtime } from "../framework/runtime";

// Recording files reach media elements, fetches and decoders through the program's asset
// protocol: the program's address, "/asset/" and the file's absolute path, percent-encoded with
// its "/" kept. The program serves only files inside the recordings folder.

export function convertFileSrc(path: string): string {
  const origin = runtime()?.origin ?? "";
  return `${origin}/asset/${encodeURIComponent(path).replace(/%2F/g, "/")}`;
}

// The folder and a file name, joined the way the folder's own path is written.
export function joinRecordingPath(dir: string, file: string): string {
  const separator = dir.includes("\\") ? "\\" : "/";
  return `${dir}${separator}${file}`;
}

export function recordingFileUrl(dir: string, file: string): string {
  return convertFileSrc(joinRecordingPath(dir, file));
}
