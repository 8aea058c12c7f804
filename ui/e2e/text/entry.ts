// The text helpers in one script for a blank page.
export { fillGlowText } from "../../src/render/text/glow";
export { fontSpec } from "../../src/render/text/font";
export { roundRectPath } from "../../src/render/text/path";
