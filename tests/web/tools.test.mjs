// The page's own helpers (web/worker.js), in node: the view of what a run
// changed against the texts it compares, on generated pairs of texts; the
// start of a large text that a field shows; and which pictures the page
// puts into itself as elements.
//
//   node tests/web/tools.test.mjs BUILD
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const build = resolve(process.argv[2] ?? "build");
const source = resolve(import.meta.dirname, "..", "..");
const tools = new Function(`${readFileSync(join(source, "web", "worker.js"), "utf8")}\nreturn traksortTools();`)();

let failures = 0;
function check(ok, what, detail = "") {
  if (!ok) {
    ++failures;
    console.log(`FAIL ${what}${detail ? "\n  " + detail : ""}`);
  }
}
const bytes = (text) => new TextEncoder().encode(text);
const linesOf = (text) => {
  const lines = text.split("\n").map((l) => l.replace(/\r$/, ""));
  if (lines[lines.length - 1] === "") lines.pop();
  return lines;
};

// The rows rebuild the output from the input: skipped stretches copied,
// each row's lines those its numbers name, "same" rows equal on both
// sides; the counts add up.
function rebuilds(a, b) {
  const c = tools.changes(bytes(a), bytes(b));
  const ins = linesOf(a);
  const outs = linesOf(b);
  const rebuilt = [];
  let i = 0;
  let same = 0;
  for (const [kind, n, at, m, bt] of c.rows) {
    if (kind === "skip") {
      rebuilt.push(...ins.slice(i, i + n));
      i += n;
      same += n;
      continue;
    }
    if (n) {
      if (n !== i + 1 || ins[n - 1] !== at) return `input line ${n} out of place: ${JSON.stringify([kind, n, at, m, bt])}`;
      i = n;
    }
    if (m && outs[m - 1] !== bt) return `output line ${m} is not its text`;
    if (kind === "same" && (at !== bt || !n || !m)) return `a same row differs: ${JSON.stringify([kind, n, at, m, bt])}`;
    if (kind === "same") ++same;
    if (m) rebuilt.push(bt);
  }
  if (!c.complete) return "the rows were cut";
  if (i !== ins.length) return `${ins.length - i} input lines never reached`;
  if (JSON.stringify(rebuilt) !== JSON.stringify(outs)) return "the rows do not rebuild the output";
  if (same + c.removed !== ins.length || same + c.added !== outs.length) return `counts: ${JSON.stringify(c)}`;
  return "";
}

// Texts from few distinct lines, so that lines repeat and move about.
function generator(seed) {
  let x = seed * 2654435761 + 1;
  return (n) => {
    x = (Math.imul(x ^ (x >>> 15), 0x2c1b3c6d) + 0x9e3779b9) >>> 0;
    return x % n;
  };
}
const words = ["{", "}", "", "\tSpawnWaypointNum('1 2 3', 1, 0, 0);", "\tSpawnWaypointNum('4 5 6', 2, 1, 0);",
  "// a comment", "return TRUE;", "caf\u00e9", "\tdprint(\"x\\n\");"];
for (let seed = 1; seed <= 400; ++seed) {
  const r = generator(seed);
  const text = (n) => Array.from({ length: n }, () => words[r(words.length)] + (r(6) === 0 ? String(r(9)) : "")).join("\n") +
    (r(3) ? "\n" : "");
  const a = text(r(60));
  // The output: the input edited here and there, or another text.
  let b;
  if (r(4) === 0) {
    b = text(r(60));
  } else {
    const lines = a.split("\n");
    for (let k = r(6); k > 0; --k) {
      const at = r(lines.length + 1);
      if (r(2)) lines.splice(at, r(3), ...Array.from({ length: r(3) }, () => words[r(words.length)] + "!"));
      else lines.splice(at, 0, lines.splice(r(lines.length), 1)[0] ?? "");
    }
    b = lines.join("\n");
  }
  const fault = rebuilds(a, b);
  check(fault === "", `changes of generated texts, seed ${seed}`, `${fault}\n  ${JSON.stringify(a)}\n  ${JSON.stringify(b)}`);
  if (fault) break;
}
// Cases by hand: nothing changed; all changed; empty sides; line ends.
for (const [a, b] of [["", ""], ["a\n", ""], ["", "a\n"], ["a\nb\n", "a\nb\n"], ["a\nb", "a\nb\n"],
  ["x\ny\nz\n", "z\ny\nx\n"], ["a\r\nb\r\n", "a\nb\n"]]) {
  check(rebuilds(a, b) === "", `changes of ${JSON.stringify(a)} to ${JSON.stringify(b)}`, rebuilds(a, b));
}
const ends = tools.changes(bytes("a\r\nb\r\n"), bytes("a\nb\n"));
check(ends.removed === 0 && ends.added === 0 && ends.inputEnds === "CR LF" && ends.outputEnds === "LF",
  "a change of line ends alone is told apart, not as changed lines", JSON.stringify(ends));
const unchanged = tools.changes(bytes("a\nb\nc\n"), bytes("a\nb\nc\n"));
check(unchanged.rows.length === 1 && unchanged.rows[0][0] === "skip" && unchanged.rows[0][1] === 3,
  "an unchanged text is one skipped stretch", JSON.stringify(unchanged.rows));
// A large change: the rows stop, and say so, but the counts are whole.
const many = Array.from({ length: 20000 }, (_, k) => `line ${k}`).join("\n") + "\n";
const manyOut = Array.from({ length: 20000 }, (_, k) => `line ${k % 3 ? k : -k}`).join("\n") + "\n";
const cut = tools.changes(bytes(many), bytes(manyOut));
check(!cut.complete && cut.rows.length <= 5000 && cut.removed === 6666 && cut.added === 6666,
  "a large change lists its first rows and counts all of it", `${cut.rows.length} rows, ${cut.removed} out, ${cut.added} in`);

// The start of a text: whole when small; else the lines up to the bound,
// cut after a line end, with their count.
const small = bytes("a\nb\n");
check(tools.head(small).whole && tools.head(small).text === "a\nb\n", "a small text is shown whole");
const large = bytes("\u00e9".repeat(30) + "\n" + "x".repeat(99) + "\n").length;
const big = bytes(("\u00e9".repeat(30) + "\n" + "x".repeat(99) + "\n").repeat(Math.ceil((2 << 20) / large)));
const start = tools.head(big);
check(!start.whole && start.text.endsWith("\n") && start.text.length < 1 << 20 && start.lines === start.text.split("\n").length - 1 &&
  new TextDecoder().decode(big).startsWith(start.text), "a large text shows its first whole lines", `${start.text.length}, ${start.lines}`);

// The pictures the page draws: the command line's own; never one with a
// script, a handler, a link, a style or a foreign element.
const dir = mkdtempSync(join(tmpdir(), "traksort-tools-"));
try {
  writeFileSync(join(dir, "e1m3.qc"), readFileSync(join(source, "examples", "e1m3.qc")));
  spawnSync(join(build, "traksort"), ["--fix", "--svg", "e1m3.svg", "e1m3.qc", "3"], { cwd: dir, timeout: 20000 });
  const own = readFileSync(join(dir, "e1m3.svg"), "utf8");
  check(own.includes("<circle") && tools.drawable(own), "the command line's picture is drawn");
  const inject = (text) => own.replace("</svg>", `${text}</svg>`);
  for (const bad of ["<script>alert(1)</script>", "<g onload=\"alert(1)\"></g>", "<g\tONclick='x'/>",
    "<a href=\"https://example.org\"><text>x</text></a>", "<use xlink:href=\"#x\"/>", "<rect style=\"fill:red\"/>",
    "<foreignObject><div/></foreignObject>", "<image href=\"x.png\"/>", "<!-- a comment -->", "<g <script>"]) {
    check(!tools.drawable(inject(bad)), `a picture with ${bad} is not drawn`);
  }
  check(tools.drawable(inject("<text x=\"1\" data-title=\"onload=&quot;x&quot;\">onload=alert(1) &lt;script&gt;</text>")),
    "a picture with such words only in its texts and values is drawn");
} finally {
  rmSync(dir, { recursive: true, force: true });
}

console.log(`tools: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
