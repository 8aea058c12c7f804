// Runs inside the test page: the library's thumbnail grab, and a way to read the picture it made.
export { grabThumbnail } from "../../src/library/thumbnails";

/** The picture's size and the colour at its centre. */
export async function pictureOf(dataUrl: string): Promise<{ width: number; height: number; centre: number[] }> {
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const ctx = canvas.getContext("2d")!;
  ctx.drawImage(image, 0, 0);
  const centre = [...ctx.getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data.slice(0, 3)];
  return { width: image.naturalWidth, height: image.naturalHeight, centre };
}
