import { WEBCAM_BITS_PER_SECOND } from "./choices";

// The webcam take: recorded inside the page while the screen records natively, then stored
// beside the recording by the launcher.

/** The web view's camera and recorder, or a test's stand-in. */
export interface CameraAccess {
  getUserMedia(constraints: MediaStreamConstraints): Promise<MediaStream>;
  enumerateDevices(): Promise<MediaDeviceInfo[]>;
  isTypeSupported(type: string): boolean;
  createRecorder(stream: MediaStream, options: MediaRecorderOptions): MediaRecorder;
}

export const browserCamera: CameraAccess = {
  getUserMedia: (constraints) => navigator.mediaDevices.getUserMedia(constraints),
  enumerateDevices: () => navigator.mediaDevices.enumerateDevices(),
  isTypeSupported: (type) => typeof MediaRecorder !== "undefined" && MediaRecorder.isTypeSupported(type),
  createRecorder: (stream, options) => new MediaRecorder(stream, options),
};

export interface Camera {
  deviceId: string;
  label: string;
}

const stopTracks = (stream: MediaStream) => stream.getTracks().forEach((track) => track.stop());

// Asking once for any camera is what makes the device list carry ids and labels.
export async function probeCameras(access: CameraAccess): Promise<Camera[]> {
  stopTracks(await access.getUserMedia({ video: true, audio: false }));
  const devices = await access.enumerateDevices();
  return devices
    .filter((device) => device.kind === "videoinput")
    .map((device) => ({ deviceId: device.deviceId, label: device.label }));
}

export const WEBCAM_TYPES = ["video/webm;codecs=vp9", "video/webm;codecs=vp8"] as const;

export interface WebcamClip {
  blob: Blob;
  /** When the recorder started, milliseconds since the Unix epoch. */
  startEpochMs: number;
}

export class WebcamTake {
  private stream: MediaStream | null = null;
  private recorder: MediaRecorder | null = null;
  private chunks: Blob[] = [];
  private startEpochMs = 0;
  private preview: HTMLVideoElement | null = null;

  constructor(private readonly access: CameraAccess) {}

  get active(): boolean {
    return this.recorder !== null;
  }

  /** The pill's small preview; it may mount before or after the camera opens. */
  attachPreview(element: HTMLVideoElement | null): void {
    this.preview = element;
    if (element && this.stream) showStream(element, this.stream);
  }

  async start(cameraId: string | null): Promise<void> {
    const video: MediaTrackConstraints = { width: { ideal: 1280 }, height: { ideal: 720 }, frameRate: { ideal: 30 } };
    if (cameraId) video.deviceId = { exact: cameraId };
    const stream = await this.access.getUserMedia({ video, audio: false });
    let recorder: MediaRecorder;
    try {
      const mimeType = this.access.isTypeSupported(WEBCAM_TYPES[0]) ? WEBCAM_TYPES[0] : WEBCAM_TYPES[1];
      recorder = this.access.createRecorder(stream, { mimeType, videoBitsPerSecond: WEBCAM_BITS_PER_SECOND });
    } catch (error) {
      // No camera stays open behind a recorder that could not be made.
      stopTracks(stream);
      throw error;
    }
    this.stream = stream;
    this.recorder = recorder;
    this.chunks = [];
    this.startEpochMs = Date.now();
    if (this.preview) showStream(this.preview, stream);
    recorder.addEventListener("dataavailable", (event) => {
      if (event.data.size > 0) this.chunks.push(event.data);
    });
    recorder.addEventListener("start", () => {
      this.startEpochMs = Date.now();
    });
    recorder.start(1000);
  }

  /** Ends the take: the clip, or null when none was running. */
  async stop(): Promise<WebcamClip | null> {
    const recorder = this.recorder;
    if (!recorder) return null;
    if (recorder.state !== "inactive") {
      const stopped = new Promise<void>((resolve) => recorder.addEventListener("stop", () => resolve(), { once: true }));
      recorder.stop();
      await stopped;
    }
    if (this.stream) stopTracks(this.stream);
    this.stream = null;
    this.recorder = null;
    if (this.preview) this.preview.srcObject = null;
    const clip = { blob: new Blob(this.chunks, { type: "video/webm" }), startEpochMs: this.startEpochMs };
    this.chunks = [];
    return clip;
  }
}

function showStream(element: HTMLVideoElement, stream: MediaStream): void {
  element.muted = true;
  element.srcObject = stream;
  void element.play?.()?.catch(() => undefined);
}
