import { describe, expect, it } from "vitest";

import { revealFailureText } from "./revealFailure";

describe("revealFailureText", () => {
  it.each([
    [
      "xdg-open's words lose the path they repeat",
      "xdg-open: no method available for opening '/home/u/Videos/Pelko/.'",
      "No file manager could open /home/u/Videos/Pelko (xdg-open: no method available)",
    ],
    [
      "a path with quotes and blanks in it",
      "xdg-open: no method available for opening '/home/u/My 'old' Videos/Pelko'\n",
      "No file manager could open /home/u/Videos/Pelko (xdg-open: no method available)",
    ],
    [
      "any other message is kept whole",
      "No such file or directory (os error 2)",
      "No file manager could open /home/u/Videos/Pelko (No such file or directory (os error 2))",
    ],
    [
      "an Error's message",
      new Error("xdg-open ended with status 4"),
      "No file manager could open /home/u/Videos/Pelko (xdg-open ended with status 4)",
    ],
    ["nothing said", "  ", "No file manager could open /home/u/Videos/Pelko"],
  ])("%s", (_name, error, expected) => {
    expect(revealFailureText("/home/u/Videos/Pelko", error)).toBe(expected);
  });
});
