// The module against the command line: for the same input bytes, name,
// mode and increment, traksort.mjs's tidy() gives the output bytes, the
// report (standard output), the warnings (standard error) and the status
// that `traksort [--fix|-i] NAME [INCREMENT]` gives in a folder of its own.
//
//   node tests/web/module.test.mjs BUILD BUILD_WASM
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [build, buildWasm] = process.argv.slice(2).map((p) => resolve(p));
if (!build || !buildWasm) {
  console.error("usage: node module.test.mjs BUILD BUILD_WASM");
  process.exit(2);
}
const exe = join(build, "traksort");
const gensnippet = join(build, "bench", "gensnippet");
const source = resolve(import.meta.dirname, "..", "..");
const { tidy } = await import(pathToFileURL(join(buildWasm, "web", "traksort.mjs")).href);

// A small generator of irregular snippets, reproducible by its seed.
function generator(seed) {
  let x = BigInt(seed) * 0x9e3779b97f4a7c15n + 1n;
  return (n) => {
    x ^= x << 13n; x &= 0xffffffffffffffffn;
    x ^= x >> 7n;
    x ^= x << 17n; x &= 0xffffffffffffffffn;
    return Number(x % BigInt(n));
  };
}

const high = "\u00e9\u00fc\u00df"; // bytes above 127 once UTF-8 encoded
function statement(r) {
  const n = () => (r(2) ? "-" : "") + r(5000) + (r(2) ? "." + r(100) : "");
  const vec = `${n()} ${n()} ${n()}`;
  const kinds = [
    () => `\t\tSpawnWaypointNum('${vec}', ${r(4)}, ${r(60)}, 0);`,
    () => `\t\tSpawnWaypointNum( '${vec}' , ${r(4)} ,${r(60)}, ${["JUMP", "CAMP", "0"][r(3)]} ) ;`,
    () => `SpawnWaypointNum('${vec}',${r(4)},${r(60)},0)`,
    () => `\t\tSpawnWaypointNum('${vec}', ${r(4)}, ${r(60)}, 0); // ${high} note`,
    () => `\t\tSpawnWaypointNum('${vec}', ${r(4)}, ${r(60)}`,
    () => `\t\tSpawnWaypointNum("${vec}", ${r(4)}, ${r(60)}, 0);`,
    () => `\t\tSpawnWaypointNum('${vec}', ${r(4)}, ${r(60)}, ${"x".repeat(90)});`,
    () => `\t\t// SpawnWaypointNum('${vec}', 1, 2, 0);`,
    () => `\t\tSpawnWaypointNum('${vec}', 99999999999, ${r(60)}, 0);`,
    () => `\t\tSpawnWaypointNum('${vec}', ${r(4)}, ${r(60)}, 0); SpawnWaypointNum('1 2 3', 1, 1, 0);`,
  ];
  return r(3) ? kinds[0]() : kinds[r(kinds.length)]();
}
function snippet(seed, count, { crlf = false, ctrlz = false, noFinalEnd = false, encoding = "utf8" } = {}) {
  const r = generator(seed);
  const lines = ["// waypoints " + high, "void() ways =", "{", '\tif (mapname == "m")', "\t{"];
  for (let i = 0; i < count; ++i) {
    const roll = r(20);
    if (roll === 0) lines.push("");
    else if (roll === 1) lines.push("\t\t// a comment " + high);
    else if (roll === 2) lines.push("\t\t/* a block");
    else if (roll === 3) lines.push("\t\t   still the block */");
    else lines.push(statement(r));
  }
  lines.push("\t\treturn TRUE;", "\t}", "};");
  let text = lines.join("\n") + (noFinalEnd ? "" : "\n");
  if (ctrlz) text = text.slice(0, text.length >> 1) + "\x1a" + text.slice(text.length >> 1);
  if (crlf) text = text.replaceAll("\n", "\r\n");
  return Buffer.from(text, encoding);
}
// A whole script: functions before and after the waypoint block.
function script(seed, count) {
  const head = "// script\nfloat() helper =\n{\n\treturn 1;\n};\n\n";
  const tail = "\nvoid() after =\n{\n\tdprint(\"done\\n\");\n};\n";
  return Buffer.concat([Buffer.from(head), snippet(seed, count), Buffer.from(tail)]);
}

const cases = [];
const add = (name, file, bytes) => cases.push({ name, file, bytes: new Uint8Array(bytes) });
add("the example", "e1m3.qc", readFileSync(join(source, "examples", "e1m3.qc")));
for (const dir of readdirSync(join(source, "fuzz", "corpus"))) {
  for (const f of readdirSync(join(source, "fuzz", "corpus", dir))) {
    add(`corpus ${dir}/${f}`, "corpus.qc", readFileSync(join(source, "fuzz", "corpus", dir, f)));
  }
}
add("generated, irregular", "gen.qc", snippet(1, 400));
add("generated, CR LF", "gen.crlf.qc", snippet(2, 400, { crlf: true }));
add("generated, Latin-1 bytes (no UTF-8)", "latin.qc", snippet(8, 300, { encoding: "latin1" }));
add("generated, a Ctrl-Z", "ctrlz", snippet(3, 300, { ctrlz: true }));
add("generated, no final line end", "a.b.c", snippet(4, 50, { noFinalEnd: true }));
add("generated, many (the command line reads them on threads)", "many.qc", snippet(5, 60000));
add("an empty input", "empty.qc", Buffer.alloc(0));
add("a script", "script.qc", script(6, 200));
add("a script, CR LF", "script2.qc", Buffer.from(script(7, 100).toString("latin1").replaceAll("\n", "\r\n"), "latin1"));
if (existsSync(gensnippet)) {
  for (const [count, kind] of [[20000, "random"], [3000, "twokeys"], [5000, "sqrt"]]) {
    add(`gensnippet ${count} ${kind}`, "bench.qc", spawnSync(gensnippet, [String(count), kind, "7"]).stdout);
  }
} else {
  console.log(`note: ${gensnippet} not built; its inputs are left out`);
}

const modeWord = { snippet: [], fix: ["--fix"], script: ["-i"] };
const outName = (name, mode) => {
  if (mode === "script") return name;
  const base = name.slice(name.lastIndexOf("/") + 1);
  const dot = base.indexOf(".");
  return (dot < 0 ? base : base.slice(0, dot)) + ".out";
};

function native(c, mode, increment) {
  const dir = mkdtempSync(join(tmpdir(), "traksort-web-"));
  try {
    writeFileSync(join(dir, c.file), c.bytes);
    const args = [...modeWord[mode], c.file, ...(increment === "" ? [] : [increment])];
    const run = spawnSync(exe, args, { cwd: dir, argv0: "traksort", timeout: 20000 });
    const out = join(dir, outName(c.file, mode));
    // A whole script is the file as the run leaves it, tidied or not.
    const written = mode === "script" || existsSync(out);
    return {
      output: written ? new Uint8Array(readFileSync(out)) : new Uint8Array(0),
      report: new TextDecoder().decode(run.stdout),
      warnings: new TextDecoder().decode(run.stderr),
      status: run.status,
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Whether the command line has each mode: the usage and "unknown option"
// otherwise. Both sides are compared whole either way.
const probe = (word) => !/unknown option/.test(spawnSync(exe, [word, "-"], { input: "" }).stderr.toString());
const hasMode = { snippet: true, fix: probe("--fix"), script: probe("-i") };
for (const mode of ["fix", "script"]) {
  if (!hasMode[mode]) {
    console.log(`note: the command line has no ${modeWord[mode][0]} yet: both sides give its usage and ` +
      "'unknown option', and are compared as such; its output is not tested here");
  }
}

let failures = 0;
let runs = 0;
const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
for (const c of cases) {
  for (const mode of ["snippet", "fix", "script"]) {
    const increments = c.name === "the example" ? ["", "1", "9", "x", "12", "0"] : ["", "3"];
    for (const increment of increments) {
      const want = native(c, mode, increment);
      const got = await tidy(c.bytes, { increment, mode, name: c.file });
      ++runs;
      const what = `${c.name}, ${mode}, increment '${increment}'`;
      const diffs = [];
      if (!same(got.output, want.output)) diffs.push(`output: ${got.output.length} bytes, want ${want.output.length}`);
      if (got.report !== want.report) diffs.push(`report:\n${got.report}\nwant:\n${want.report}`);
      if (got.warnings !== want.warnings) diffs.push(`warnings:\n${got.warnings}\nwant:\n${want.warnings}`);
      if (got.status !== want.status) diffs.push(`status ${got.status}, want ${want.status}`);
      if (diffs.length > 0) {
        ++failures;
        console.log(`FAIL ${what}\n  ${diffs.join("\n  ")}`);
      }
    }
  }
}
// The picture: the module's svg is the file that --svg writes, for the
// inputs the page is tested with and a whole script, in every mode.
function nativePicture(c, mode, increment) {
  const dir = mkdtempSync(join(tmpdir(), "traksort-web-"));
  try {
    writeFileSync(join(dir, c.file), c.bytes);
    const args = ["--svg", "picture.svg", ...modeWord[mode], c.file, ...(increment === "" ? [] : [increment])];
    spawnSync(exe, args, { cwd: dir, argv0: "traksort", timeout: 20000 });
    const file = join(dir, "picture.svg");
    return existsSync(file) ? new Uint8Array(readFileSync(file)) : new Uint8Array(0);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
const pictured = [
  ...cases.filter((c) => ["the example", "generated, irregular", "a script", "a script, CR LF"].includes(c.name)),
  { name: "the page's paste", file: "snippet.qc", bytes: new TextEncoder().encode(
    readFileSync(join(source, "examples", "e1m3.qc"), "utf8") + "\t\tSpawnWaypointNum('1 2 3', 1, 3, 0); // \u00e9\n") },
  { name: "the page's CR LF and Latin-1 file", file: "odd.bytes.qc", bytes: new Uint8Array(Buffer.from(
    "\t\tSpawnWaypointNum('1 2 3', 1, 3, 0); // caf\u00e9\r\n\t\tSpawnWaypointNum('4 5 6', 2, 1, 0);\r\n", "latin1")) },
];
for (const c of pictured) {
  for (const mode of ["snippet", "fix", "script"]) {
    for (const increment of ["", "3"]) {
      const want = nativePicture(c, mode, increment);
      const got = await tidy(c.bytes, { increment, mode, name: c.file, svg: true });
      ++runs;
      const bytes = new TextEncoder().encode(got.svg ?? "");
      if (want.length === 0 || !same(bytes, want)) {
        ++failures;
        console.log(`FAIL picture of ${c.name}, ${mode}, increment '${increment}': ${bytes.length} bytes, ` +
          `want ${want.length}`);
      }
    }
  }
}
if ((await tidy(new Uint8Array(0), {})).svg !== undefined) {
  ++failures;
  console.log("FAIL a picture that was not asked for");
}

// The wrapper's own errors.
for (const [what, call] of [
  ["a string for the bytes", () => tidy("text", {})],
  ["an unknown mode", () => tidy(new Uint8Array(1), { mode: "all" })],
]) {
  try {
    await call();
    ++failures;
    console.log(`FAIL ${what}: no error`);
  } catch {
    // as it should
  }
}
console.log(`module: ${runs} runs on ${cases.length} inputs compared with the command line, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
