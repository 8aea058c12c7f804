import { expect, it } from "vitest";
import { isNewerVersion } from "./version";

it.each([
  ["1.0.1", "1.0.0", true],
  ["1.0.0", "1.0.0", false],
  ["1.0.0-beta", "1.0.0", false],
  ["1.0.0", "1.0.0-beta", true],
  ["1.0.0-beta.2", "1.0.0-beta.10", true],
  ["1.0.0-rc", "1.0.0-beta", true],
  ["1.1.0", "1.0.9", true],
  ["1.0.10", "1.0.9", true],
  ["2.0.0", "10.0.0", false],
  ["0.9.9", "1.0.0", false],
  ["v1.2.0", "1.0.0", false],
  ["1.2.0", "v1.0.0", false],
  ["  1.2.0  ", "1.0.0", true],
  ["1.2.0+build.5", "1.2.0", false],
  ["1.2", "1.0.0", false],
  ["", "1.0.0", false],
])("%j newer than %j: %s", (a, b, newer) => expect(isNewerVersion(a, b)).toBe(newer));
