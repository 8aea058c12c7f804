// The colour picker's hex field: what its text means and what a paste leaves in it.

/**
 * What the picker's hex field means when it is applied: the colour, or null when the field must be
 * restored. Non-hex characters are dropped; three digits are doubled.
 */
export function hexFieldColor(text: string): string | null {
  let digits = text.replace(/[^0-9a-f]/gi, "").toLowerCase();
  if (digits.length === 3) digits = digits.replace(/./g, (d) => d + d);
  return digits.length === 6 ? "#" + digits : null;
}

/**
 * The field's text after a paste. The field holds at most six characters, so a pasted "#ff00aa"
 * would otherwise lose its last digit to the "#"; a pasted colour replaces the whole field.
 */
export function pasteIntoHexField(field: string, selStart: number, selEnd: number, pasted: string): string {
  const whole = pasted.trim().replace(/^#/, "");
  if (/^([0-9a-f]{3}|[0-9a-f]{6})$/i.test(whole)) return whole.toUpperCase();
  const digits = pasted.replace(/[^0-9a-f]/gi, "");
  return (field.slice(0, selStart) + digits + field.slice(selEnd)).slice(0, 6).toUpperCase();
}
