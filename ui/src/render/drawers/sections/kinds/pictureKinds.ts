// The picture and people kinds' drawers, and the full-bleed pictures of hero and split.
import type { SectionKind } from "../../../../model/elements/section";
import type { KindDrawer } from "../drawSection";
import { drawBeforeAfter, drawDevice } from "./beforeAfter";
import { drawBento } from "./bento";
import { drawChat } from "./chat";
import { drawEndCard } from "./endcard";
import { drawHero, drawHeroBackdrop, drawSplit, drawSplitBackdrop } from "./heroSplit";
import { drawLogos } from "./logos";
import { drawMediaKind } from "./mediaKind";
import { drawProfile, drawTestimonial } from "./people";
import { drawPost } from "./post";
import { drawFilmstrip, drawPolaroid } from "./prints";

export const pictureKindDrawers = {
  media: drawMediaKind,
  beforeafter: drawBeforeAfter,
  device: drawDevice,
  hero: drawHero,
  split: drawSplit,
  bento: drawBento,
  polaroid: drawPolaroid,
  filmstrip: drawFilmstrip,
  logos: drawLogos,
  profile: drawProfile,
  testimonial: drawTestimonial,
  post: drawPost,
  chat: drawChat,
  endcard: drawEndCard,
} satisfies Partial<Record<SectionKind, KindDrawer>>;

export const pictureFullBleedDrawers: Partial<Record<SectionKind, KindDrawer>> = {
  hero: drawHeroBackdrop,
  split: drawSplitBackdrop,
};
