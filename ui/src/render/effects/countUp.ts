// The shown text of a counting number: "$1,284.50k" at 0.5 reads "$642.25k".

const NUMBER = /^([^\d-]*)(-?\d+(?:,\d+)*(?:\.\d+)?)([\s\S]*)$/;

function grouped(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ",");
}

/** The text with its number at `f` of its value, in the number's own decimals and grouping. */
export function countUpText(text: string, f: number): string {
  const m = NUMBER.exec(text);
  if (!m) return text;
  const [, prefix, number, suffix] = m;
  const value = Number(number.replace(/,/g, ""));
  if (!Number.isFinite(value)) return text;
  const decimals = number.includes(".") ? number.length - number.indexOf(".") - 1 : 0;
  let shown = (value * f).toFixed(decimals);
  // −0.0 reads as a fault; a value counting up from zero starts at 0.
  if (Number(shown) === 0) shown = shown.replace("-", "");
  if (number.includes(",")) {
    const [whole, fraction] = shown.split(".");
    const sign = whole.startsWith("-") ? "-" : "";
    shown = sign + grouped(whole.replace("-", "")) + (fraction !== undefined ? "." + fraction : "");
  }
  return prefix + shown + suffix;
}
