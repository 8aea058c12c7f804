/**
 * What the user reads when a folder could not be shown: a sentence that names the folder, then
 * what the opener said. xdg-open's own words end by repeating the path, which the sentence
 * already names, so that part is left out.
 */
export function revealFailureText(folder: string, error: unknown): string {
  const said = (error instanceof Error ? error.message : String(error)).replace(/ for opening '.*'\s*$/s, "").trim();
  const sentence = `No file manager could open ${folder}`;
  return said ? `${sentence} (${said})` : sentence;
}
