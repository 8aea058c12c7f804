import type { Page } from "@playwright/test";

/** The run's floors at 1920x1080, p50 over the same number of flushed frames as the kinds. */
export interface Floors {
  /** A full-frame draw of a 1920x1080 canvas under a colour filter (grayscale and contrast). */
  F: number;
  /** A full-frame fill with a linear gradient. */
  G: number;
}

export const FLOOR_FILTER = "grayscale(1) contrast(0.92)";

// Measured in the page: what a frame costs at the least for a full-frame filtered draw and for a
// full-frame gradient, so that kinds bound by one of them are judged beside it.
export async function measureFloors(
  page: Page,
  frames: number,
): Promise<Floors> {
  return page.evaluate(
    ({ frames, filter }) => {
      const [W, H] = [1920, 1080];
      const make = () => {
        const c = document.createElement("canvas");
        [c.width, c.height] = [W, H];
        return c;
      };
      const [frame, picture] = [make(), make()];
      const ctx = frame.getContext("2d")!;
      const p = picture.getContext("2d")!;
      for (let i = 0; i < 24; i++) {
        p.fillStyle = `hsl(${i * 15} 70% 50%)`;
        p.fillRect((i % 6) * 320, Math.floor(i / 6) * 270, 320, 270);
      }
      const p50 = (v: number[]) =>
        [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
      const time = (draw: (i: number) => void) => {
        const out: number[] = [];
        for (let i = 0; i < frames; i++) {
          ctx.fillStyle = "#3a3f4b";
          ctx.fillRect(0, 0, W, H);
          ctx.getImageData(0, 0, 1, 1);
          const t0 = performance.now();
          draw(i);
          ctx.getImageData(0, 0, 1, 1);
          out.push(performance.now() - t0);
        }
        return p50(out);
      };
      const F = time(() => {
        ctx.save();
        ctx.filter = filter;
        ctx.drawImage(picture, 0, 0);
        ctx.restore();
      });
      const G = time((i) => {
        const g = ctx.createLinearGradient(0, 0, W, H);
        g.addColorStop(0, `rgba(255,255,255,${0.2 + (i % 10) / 100})`);
        g.addColorStop(1, "rgba(0,0,0,0.4)");
        ctx.fillStyle = g;
        ctx.fillRect(0, 0, W, H);
      });
      return { F, G };
    },
    { frames, filter: FLOOR_FILTER },
  );
}
