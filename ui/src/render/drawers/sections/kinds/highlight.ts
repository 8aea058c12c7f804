// Colours for a line of code: numbers, then keywords, then strings, then comments, each later
// mark winning over the earlier ones. A pure function of the text, so a half-typed line is
// coloured as what has been typed so far.

export type CodeMark = "plain" | "number" | "keyword" | "string" | "comment";

export interface CodeRun {
  text: string;
  mark: CodeMark;
}

export const codeKeywords: readonly string[] = [
  "const",
  "let",
  "var",
  "function",
  "return",
  "await",
  "async",
  "import",
  "export",
  "from",
  "if",
  "else",
  "for",
  "while",
  "class",
  "new",
  "this",
  "true",
  "false",
  "null",
  "def",
  "fn",
  "pub",
  "struct",
  "impl",
  "match",
  "use",
  "mod",
  "print",
  "self",
];

export const codeColours: Record<CodeMark, string> = {
  plain: "#e6e6e6",
  keyword: "#c792ea",
  string: "#c3e88d",
  number: "#f78c6c",
  comment: "rgba(230,230,230,0.45)",
};

const KEYWORDS = new Set(codeKeywords);
// Identifier characters: a number or keyword inside a longer name is part of that name.
const NUMBER = /(?<![\w$.])\d+(?:\.\d+)?(?![\w$])/g;
const WORD = /[A-Za-z_$][\w$]*/g;
const QUOTES = new Set(["'", '"', "`"]);

export function highlightCode(line: string): CodeRun[] {
  const marks: CodeMark[] = new Array<CodeMark>(line.length).fill("plain");
  const mark = (from: number, to: number, m: CodeMark) => {
    for (let i = from; i < to; i++) marks[i] = m;
  };
  for (const m of line.matchAll(NUMBER)) mark(m.index, m.index + m[0].length, "number");
  for (const m of line.matchAll(WORD)) if (KEYWORDS.has(m[0])) mark(m.index, m.index + m[0].length, "keyword");
  for (let i = 0; i < line.length; i++) {
    if (!QUOTES.has(line[i])) continue;
    let j = i + 1;
    while (j < line.length && line[j] !== line[i]) j += line[j] === "\\" ? 2 : 1;
    const end = Math.min(line.length, j + 1);
    mark(i, end, "string");
    i = end - 1;
  }
  const slash = line.indexOf("//");
  const hash = line.indexOf("#");
  const comment = [slash, hash].filter((i) => i >= 0);
  if (comment.length > 0) mark(Math.min(...comment), line.length, "comment");

  const runs: CodeRun[] = [];
  for (let i = 0; i < line.length; i++) {
    const last = runs.at(-1);
    if (last && last.mark === marks[i]) last.text += line[i];
    else runs.push({ text: line[i], mark: marks[i] });
  }
  return runs;
}
