// Where things sit in the reference recording's picture (1920 × 1080 picture pixels) and when the
// user acts on them; the picture, the pointer track and the project all aim at these.

export const REFERENCE_W = 1920;
export const REFERENCE_H = 1080;
export const REFERENCE_FPS = 30;
export const REFERENCE_SECONDS = 60;

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const referenceBoxes = {
  window: { x: 60, y: 40, w: 1800, h: 1000 },
  sidebar: { x: 60, y: 84, w: 280, h: 956 },
  chart: { x: 370, y: 370, w: 820, h: 350 },
  form: { x: 1220, y: 370, w: 610, h: 350 },
  /** The e-mail address the privacy blur hides. */
  email: { x: 1250, y: 430, w: 550, h: 50 },
  /** The field the user types into. */
  name: { x: 1250, y: 530, w: 550, h: 50 },
  /** "Save", clicked at the first click. */
  button: { x: 1250, y: 630, w: 200, h: 60 },
  list: { x: 370, y: 750, w: 1460, h: 260 },
} as const satisfies Record<string, Box>;

export const centreOf = (b: Box) => ({ x: b.x + b.w / 2, y: b.y + b.h / 2 });

/** The same box as fractions of the picture. */
export const fractionOf = (b: Box) => ({
  x: b.x / REFERENCE_W,
  y: b.y / REFERENCE_H,
  w: b.w / REFERENCE_W,
  h: b.h / REFERENCE_H,
});

/** Video seconds of the left clicks. */
export const referenceClicks = [5.7, 22.6, 33, 45.2] as const;
/** How long each click holds the button. */
export const CLICK_HOLD_S = 0.12;

/** What the user types into the name field, one press every TYPE_STEP_S from TYPE_START_S. */
export const TYPED_TEXT = "Hello from Pelko";
export const TYPE_START_S = 24;
export const TYPE_STEP_S = 0.14;
/** Ctrl, then S, saving the form. */
export const SAVE_SHORTCUT_S = 27.4;
