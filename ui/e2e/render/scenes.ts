// Scenes the golden-frame tests draw. Shapes only: text depends on fonts, which have tests of
// their own.

export function sample(ctx: CanvasRenderingContext2D, width: number, height: number): void {
  ctx.save();
  const sky = ctx.createLinearGradient(0, 0, width, height);
  sky.addColorStop(0, "#1d2b64");
  sky.addColorStop(1, "#f8cdda");
  ctx.fillStyle = sky;
  ctx.fillRect(0, 0, width, height);

  ctx.globalAlpha = 0.6;
  ctx.fillStyle = "#ff7a00";
  ctx.beginPath();
  ctx.arc(width * 0.3, height * 0.5, height * 0.3, 0, Math.PI * 2);
  ctx.fill();

  ctx.globalAlpha = 1;
  ctx.translate(width * 0.68, height * 0.5);
  ctx.rotate(Math.PI / 8);
  ctx.strokeStyle = "#ffffff";
  ctx.lineWidth = 6;
  ctx.beginPath();
  ctx.roundRect(-50, -35, 100, 70, 14);
  ctx.stroke();
  ctx.restore();
}
