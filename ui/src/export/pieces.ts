// The file's bytes on their way to the export sink: cut into 4 MiB pieces, sent in order.

export const PIECE_BYTES = 4 * 1024 * 1024;

/** A whole file in memory as pieces of at most `size` bytes (views, not copies). */
export function* slices(buffer: ArrayBuffer, size = PIECE_BYTES): Generator<Uint8Array> {
  for (let at = 0; at < buffer.byteLength; at += size) {
    yield new Uint8Array(buffer, at, Math.min(size, buffer.byteLength - at));
  }
}

/**
 * A file written while it is made (the muxer's stream target): bytes must arrive at the position
 * where the last ones ended; full pieces wait here until the sink takes them. The maker waits in
 * `room()` while `maxUnsent` pieces are still unsent, so memory stays bounded.
 */
export class PieceStream {
  private readonly ready: Uint8Array[] = [];
  private fill: Uint8Array;
  private filled = 0;
  private position = 0;
  private sending = 0;
  private ended = false;
  private failure: { error: unknown } | null = null;
  private wakeReader: (() => void) | null = null;
  private wakeWriter: (() => void) | null = null;

  constructor(
    private readonly size = PIECE_BYTES,
    private readonly maxUnsent = 4,
  ) {
    this.fill = new Uint8Array(size);
  }

  /** Bytes written so far. */
  get written(): number {
    return this.position;
  }

  /** Pieces made and not yet taken by the sink, including the one being sent. */
  get unsent(): number {
    return this.ready.length + this.sending;
  }

  /** Bytes at `position`; anything but the next byte of the file is a fault of the writer. */
  write(data: Uint8Array, position: number): void {
    if (this.failure) return;
    if (position !== this.position) {
      this.fail(new Error(`export stream out of order: ${position} written where ${this.position} was due`));
      return;
    }
    this.position += data.byteLength;
    let at = 0;
    while (at < data.byteLength) {
      const n = Math.min(this.size - this.filled, data.byteLength - at);
      this.fill.set(data.subarray(at, at + n), this.filled);
      this.filled += n;
      at += n;
      if (this.filled === this.size) {
        this.push(this.fill);
        this.fill = new Uint8Array(this.size);
        this.filled = 0;
      }
    }
  }

  /** Every byte written: the last, short piece goes too. */
  end(): void {
    if (this.filled > 0) this.push(this.fill.subarray(0, this.filled));
    this.filled = 0;
    this.ended = true;
    this.wake();
  }

  /** Stops the stream: the sink's loop ends with this error (and closes the file). */
  fail(error: unknown): void {
    this.failure ??= { error };
    this.wake();
  }

  /** Resolves once fewer than `maxUnsent` pieces are unsent; rejects when the stream failed. */
  async room(): Promise<void> {
    while (!this.failure && this.unsent >= this.maxUnsent) {
      await new Promise<void>((resolve) => (this.wakeWriter = resolve));
    }
    if (this.failure) throw this.failure.error;
  }

  /** The pieces in order, as the sink takes them; throws the stream's failure. */
  async *pieces(): AsyncGenerator<Uint8Array> {
    for (;;) {
      if (this.failure) throw this.failure.error;
      const piece = this.ready.shift();
      if (piece) {
        this.sending = 1;
        try {
          yield piece;
        } finally {
          this.sending = 0;
          this.wake();
        }
        continue;
      }
      if (this.ended) return;
      await new Promise<void>((resolve) => (this.wakeReader = resolve));
    }
  }

  private push(piece: Uint8Array): void {
    this.ready.push(piece);
    this.wake();
  }

  private wake(): void {
    const reader = this.wakeReader;
    const writer = this.wakeWriter;
    this.wakeReader = this.wakeWriter = null;
    reader?.();
    writer?.();
  }
}
