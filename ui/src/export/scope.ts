// The one owner of an export's resources: the frame sources, the workers, the sharpen pass, the
// encoder. Each is held here the moment a stage opens it, so every end of the run (done, failed,
// cancelled) closes it, newest first. A frame lives within one stage's call and is closed there.

export interface Held {
  /** Closes it now; the scope then leaves it alone. */
  close(): void;
}

export class ExportScope {
  private held: { close: () => void; done: boolean }[] = [];

  hold(close: () => void): Held {
    const entry = { close, done: false };
    this.held.push(entry);
    return {
      close: () => {
        if (entry.done) return;
        entry.done = true;
        this.held = this.held.filter((e) => e !== entry);
        close();
      },
    };
  }

  /** Closes what is still held; one that throws does not keep the rest open. */
  close(): void {
    const held = this.held.reverse();
    this.held = [];
    for (const entry of held) {
      if (entry.done) continue;
      entry.done = true;
      try {
        entry.close();
      } catch {
        // The run's own outcome is what the caller reports.
      }
    }
  }
}
