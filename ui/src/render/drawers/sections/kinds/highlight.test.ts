import { describe, expect, it } from "vitest";
import { codeKeywords, highlightCode, type CodeMark } from "./highlight";

/** The runs as "mark:text" pieces, plain text left out. */
const marked = (line: string) =>
  highlightCode(line)
    .filter((r) => r.mark !== "plain")
    .map((r) => `${r.mark}:${r.text}`);

describe("code highlighting", () => {
  it.each([
    ["const take = await record({ fps: 60 });", ["keyword:const", "keyword:await", "number:60"]],
    ["x = 3.25 + 7", ["number:3.25", "number:7"]],
    ["autoZoom2(h264, v1.2)", []],
    ["constant letter format", []],
    ['say("a \\" b") + 1', ['string:"a \\" b"', "number:1"]],
    ["'it''s'", ["string:'it''s'"]],
    ["`open template ${1}", ["string:`open template ${1}"]],
    ['let s = "if 42 // not yet', ["keyword:let", 'string:"if 42 ', "comment:// not yet"]],
    ["return x // done 42", ["keyword:return", "comment:// done 42"]],
    ["#include <stdio.h>", ["comment:#include <stdio.h>"]],
    ['fill = "#ff0000"', ['string:"', 'comment:#ff0000"']],
    ["def f(self): print(None)", ["keyword:def", "keyword:self", "keyword:print"]],
    ['"\\\\" if', ['string:"\\\\"', "keyword:if"]],
  ])("%s", (line, want) => {
    expect(marked(line)).toEqual(want);
  });

  it("covers the line exactly once, in order", () => {
    const line = 'pub fn main() { let v = vec![1, 2.5]; println!("{}", v); } // ok #1';
    const runs = highlightCode(line);
    expect(runs.map((r) => r.text).join("")).toBe(line);
    runs.slice(1).forEach((r, i) => expect(r.mark).not.toBe<CodeMark>(runs[i].mark));
    expect(highlightCode("")).toEqual([]);
  });

  it("knows thirty keywords, each marked as a whole word", () => {
    expect(new Set(codeKeywords).size).toBe(30);
    for (const k of codeKeywords) expect(marked(`${k} ${k}x`)).toEqual([`keyword:${k}`]);
  });
});
