// Frame-sized buffers made while the export runs, in the realm that imports this first (the
// benchmark's page, or one of its composing workers): canvases made or resized, ImageData made or
// read back, ImageBitmaps made, pixel arrays, and (apart) large byte buffers. A buffer is
// frame-sized from a quarter of the output frame up. Each one is noted with the output frame then
// being worked on; workers say theirs on a BroadcastChannel, which the page gathers.

export const ALLOCATIONS_CHANNEL = "pelko-bench-allocations";

export interface Allocation {
  where: "page" | "worker";
  /** Which realm made it: the page, or one worker. */
  realm: string;
  kind: string;
  /** Where in the code it was made: its call stack. */
  site: string;
  /** The output frame being prepared or composed when it was made (-1 before the first). */
  index: number;
}

const inWorker = typeof document === "undefined";
let frame = { W: 1920, H: 1080 };
let index = -1;
const noted: Allocation[] = [];
const channel = new BroadcastChannel(ALLOCATIONS_CHANNEL);
const realm = inWorker ? `worker ${Math.random().toString(36).slice(2)}` : "page";

function note(kind: string) {
  const allocation: Allocation = {
    where: inWorker ? "worker" : "page",
    realm,
    kind,
    site: kind === "counting" ? "" : (new Error().stack ?? ""),
    index,
  };
  if (inWorker) channel.postMessage(allocation);
  else noted.push(allocation);
}

const pixels = (kind: string, w: number, h: number) => {
  if (4 * w * h >= frame.W * frame.H) note(kind);
};
// Not pixels as such: the file's pieces and the muxer's growth come here too.
const bytes = (kind: string, length: number) => {
  if (length >= frame.W * frame.H) note(`bytes:${kind}`);
};

type Constructor = new (...args: never[]) => object;

function watchConstructor(
  name: string,
  made: (args: unknown[], value: object) => void,
) {
  const scope = globalThis as unknown as Record<
    string,
    Constructor | undefined
  >;
  const original = scope[name];
  if (typeof original !== "function") return;
  const proxy: Constructor = new Proxy(original, {
    construct(target, args: never[], newTarget: Constructor) {
      const value = Reflect.construct(
        target,
        args,
        newTarget === proxy ? target : newTarget,
      );
      made(args, value);
      return value;
    },
  });
  scope[name] = proxy;
}

function watchSize(prototype: object | undefined, kind: string) {
  if (!prototype) return;
  for (const side of ["width", "height"] as const) {
    const descriptor = Object.getOwnPropertyDescriptor(prototype, side);
    if (!descriptor?.set || !descriptor.get) continue;
    const { get, set } = descriptor;
    Object.defineProperty(prototype, side, {
      ...descriptor,
      set(this: { width: number; height: number }, value: number) {
        set.call(this, value);
        // Setting either side gives the canvas a new buffer, of its size now.
        pixels(kind, this.width, this.height);
      },
      get,
    });
  }
}

function watchReadBack(prototype: object | undefined) {
  if (!prototype) return;
  const context = prototype as Record<string, (...args: number[]) => ImageData>;
  for (const method of ["getImageData", "createImageData"]) {
    const original = context[method];
    if (typeof original !== "function") continue;
    context[method] = function (this: unknown, ...args: number[]) {
      const data = original.apply(this, args);
      pixels(`ImageData (${method})`, data.width, data.height);
      return data;
    };
  }
}

watchConstructor("OffscreenCanvas", (args) =>
  pixels("OffscreenCanvas", Number(args[0]), Number(args[1])),
);
watchConstructor("ImageData", (_, value) => {
  const data = value as ImageData;
  pixels("ImageData", data.width, data.height);
});
watchConstructor("Uint8ClampedArray", (args) => {
  if (typeof args[0] === "number") pixels("Uint8ClampedArray", args[0] / 4, 1);
});
for (const name of ["Uint8Array", "ArrayBuffer"])
  watchConstructor(name, (args) => {
    if (typeof args[0] === "number") bytes(name, args[0]);
  });
watchSize(globalThis.OffscreenCanvas?.prototype, "OffscreenCanvas resized");
watchSize(inWorker ? undefined : HTMLCanvasElement.prototype, "canvas sized");
watchReadBack(globalThis.OffscreenCanvasRenderingContext2D?.prototype);
watchReadBack(inWorker ? undefined : CanvasRenderingContext2D.prototype);
const makeBitmap = globalThis.createImageBitmap.bind(globalThis) as (
  ...args: unknown[]
) => Promise<ImageBitmap>;
(
  globalThis as unknown as { createImageBitmap: typeof makeBitmap }
).createImageBitmap = async (...args) => {
  const bitmap = await makeBitmap(...args);
  pixels("ImageBitmap", bitmap.width, bitmap.height);
  return bitmap;
};

// A worker says it counts, so that a worker started without this script cannot pass for one
// that made nothing.
export const COUNTING = "counting";
if (inWorker) note(COUNTING);

if (inWorker) {
  // The pool's messages: its setup (the frame's size) and each frame it is handed.
  self.addEventListener("message", (event: MessageEvent) => {
    const data = event.data as {
      kind?: string;
      setup?: { W: number; H: number };
      job?: { index: number };
    };
    if (data?.kind === "setup" && data.setup)
      frame = { W: data.setup.W, H: data.setup.H };
    if (data?.kind === "frame" && data.job) index = data.job.index;
  });
}

/** On the page: the output frame's size, and where the run is. */
export const pageAllocations = {
  start(W: number, H: number) {
    frame = { W, H };
    channel.onmessage = (event: MessageEvent<Allocation>) =>
      void noted.push(event.data);
  },
  frame(at: number) {
    index = at;
  },
  /** Everything noted so far, the workers' included (call after their last messages had time to come). */
  all(): readonly Allocation[] {
    return noted;
  },
};
