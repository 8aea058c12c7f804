import type { CameraAccess } from "../launcher/webcam";

// A camera and recorder for tests: the test decides which types are supported, what the
// recorder delivers and when it stops.

export class FakeTrack {
  stopped = false;
  stop() {
    this.stopped = true;
  }
}

export class FakeStream {
  readonly tracks = [new FakeTrack()];
  getTracks() {
    return this.tracks;
  }
  get live() {
    return this.tracks.some((t) => !t.stopped);
  }
}

export class FakeRecorder extends EventTarget {
  state: "inactive" | "recording" = "inactive";
  timeslice: number | null = null;
  /** What the recorder hands over, slice by slice, when it stops. */
  pending: Blob[] = [];

  constructor(
    readonly stream: FakeStream,
    readonly options: MediaRecorderOptions,
  ) {
    super();
  }

  start(timeslice: number) {
    this.state = "recording";
    this.timeslice = timeslice;
    queueMicrotask(() => this.dispatchEvent(new Event("start")));
  }

  stop() {
    this.state = "inactive";
    // Like the browser: the last data, then the stop event, both after stop() returned.
    setTimeout(() => {
      for (const data of this.pending) this.dispatchEvent(Object.assign(new Event("dataavailable"), { data }));
      this.dispatchEvent(new Event("stop"));
    }, 0);
  }
}

export class FakeCamera implements CameraAccess {
  supported = new Set(["video/webm;codecs=vp9", "video/webm;codecs=vp8"]);
  devices: Partial<MediaDeviceInfo>[] = [{ kind: "videoinput", deviceId: "cam-a", label: "Front camera" }];
  denied = false;
  failRecorder = false;
  streams: FakeStream[] = [];
  recorders: FakeRecorder[] = [];
  constraints: MediaStreamConstraints[] = [];
  /** The blobs each new recorder will deliver. */
  clip: Blob[] = [];

  async getUserMedia(constraints: MediaStreamConstraints) {
    this.constraints.push(constraints);
    if (this.denied) throw new DOMException("Permission denied", "NotAllowedError");
    const stream = new FakeStream();
    this.streams.push(stream);
    return stream as unknown as MediaStream;
  }
  async enumerateDevices() {
    return this.devices as MediaDeviceInfo[];
  }
  isTypeSupported(type: string) {
    return this.supported.has(type);
  }
  createRecorder(stream: MediaStream, options: MediaRecorderOptions) {
    if (this.failRecorder) throw new DOMException("no encoder", "NotSupportedError");
    const recorder = new FakeRecorder(stream as unknown as FakeStream, options);
    recorder.pending = this.clip;
    this.recorders.push(recorder);
    return recorder as unknown as MediaRecorder;
  }
  get anyLive() {
    return this.streams.some((s) => s.live);
  }
}
