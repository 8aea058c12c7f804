// The studio's font registration, on a page of its own for the browser tests.
import { registerStandInFonts, standInSources } from "../../src/media/fonts";

declare global {
  interface Window {
    standIns: { registerStandInFonts: typeof registerStandInFonts; standInSources: typeof standInSources };
  }
}

window.standIns = { registerStandInFonts, standInSources };
