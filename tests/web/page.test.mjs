// The page in headless Chromium, opened from a file: URL as a user opens
// it: paste, choose, tidy (Ctrl+Enter and the button), what it shows and
// what it downloads against the command line's run on the same bytes; a
// warning entry selects its line; a file opened and one dropped are tidied
// byte for byte, one large enough for the worker; no page error. Leaves a
// screenshot in BUILD_WASM/page.png.
//
//   node tests/web/page.test.mjs BUILD BUILD_WASM NODE_MODULES
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [build, buildWasm, modules] = process.argv.slice(2).map((p) => resolve(p));
const puppeteer = createRequire(join(modules, "index.js"))("puppeteer-core");
const exe = join(build, "traksort");
const gensnippet = join(build, "bench", "gensnippet");
const work = mkdtempSync(join(tmpdir(), "traksort-page-"));
const downloads = join(work, "downloads");

let failures = 0;
function check(ok, what, detail = "") {
  if (!ok) {
    ++failures;
    console.log(`FAIL ${what}${detail ? "\n  " + detail : ""}`);
  }
}

// The command line's run on `bytes` as the file `name`, with the words
// of the mode before the name.
function native(name, bytes, increment, modeWords = []) {
  const dir = mkdtempSync(join(work, "run-"));
  writeFileSync(join(dir, name), bytes);
  const words = [...modeWords, name, ...(increment ? [increment] : [])];
  const run = spawnSync(exe, words, { cwd: dir, argv0: "traksort", timeout: 20000 });
  const dot = name.indexOf(".");
  const out = join(dir, (dot < 0 ? name : name.slice(0, dot)) + ".out");
  return {
    output: existsSync(out) ? readFileSync(out) : Buffer.alloc(0),
    report: run.stdout.toString(),
    warnings: run.stderr.toString(),
    status: run.status,
  };
}
// What a textarea shows of the bytes: UTF-8, line ends as LF.
const shown = (bytes) => new TextDecoder().decode(bytes).replace(/\r\n?/g, "\n");

const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir: join(work, "profile"),
  args,
  timeout: 30000,
});
const started = Date.now();
try {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(`page error: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(`console error: ${message.text()}`);
  });
  // Nothing may leave the page: every request but the page's own files
  // (file: and blob: and data: URLs) counts as an error.
  page.on("request", (request) => {
    if (!/^(file|blob|data):/.test(request.url())) errors.push(`request: ${request.url()}`);
  });
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
  page.setDefaultTimeout(20000);
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(pathToFileURL(join(buildWasm, "web", "index.html")).href, { waitUntil: "load" });

  const value = (sel) => page.$eval(sel, (el) => el.value);
  // Tidies and waits for this run's result (the status is cleared first).
  async function tidyWith(how) {
    await page.$eval("#status", (el) => { el.textContent = ""; });
    await how();
    await page.waitForFunction(() => document.getElementById("status").textContent !== "");
  }
  async function download(want) {
    rmSync(downloads, { recursive: true, force: true });
    await page.click("#download");
    const deadline = Date.now() + 10000;
    let files = [];
    while (Date.now() < deadline) {
      files = existsSync(downloads) ? readdirSync(downloads).filter((f) => !f.endsWith(".crdownload")) : [];
      if (files.length > 0) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    check(files.length === 1 && files[0] === want, "the download's name", `got ${files.join(", ")}, want ${want}`);
    return files.length === 1 ? readFileSync(join(downloads, files[0])) : Buffer.alloc(0);
  }
  async function compare(what, want, downloadName) {
    check((await value("#output")) === shown(want.output), `${what}: the output shown`);
    check((await page.$eval("#report", (el) => el.textContent)) === want.report, `${what}: the console shown`);
    const entries = await page.$$eval("#warnings li", (lis) => lis.map((li) => li.textContent));
    const wantEntries = want.warnings.split("\n").filter((l) => l !== "");
    check(JSON.stringify(entries) === JSON.stringify(wantEntries.length ? wantEntries : ["none"]),
      `${what}: the warnings listed`, `got ${JSON.stringify(entries)}`);
    if (downloadName) {
      const got = await download(downloadName);
      check(Buffer.compare(got, want.output) === 0, `${what}: the downloaded bytes`,
        `${got.length} bytes, want ${want.output.length}`);
    }
  }

  // 1. Paste a snippet, choose an increment, tidy with Ctrl+Enter.
  const pasted = readFileSync(join(resolve(import.meta.dirname, "..", ".."), "examples", "e1m3.qc"), "utf8") +
    "\t\tSpawnWaypointNum('1 2 3', 2, 5\n\t\tSpawnWaypointNum('4 5 6', 1, 1, 0); // caf\u00e9\n";
  await page.focus("#input");
  await page.keyboard.sendCharacter(pasted);
  await page.select("#increment", "3");
  await tidyWith(async () => {
    await page.focus("#input");
    await page.keyboard.down("Control");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Control");
  });
  const pastedRun = native("snippet.qc", Buffer.from(pasted, "utf8"), "3");
  check(pastedRun.warnings.includes("warning"), "the pasted snippet has warnings to list");
  await compare("pasted, increment 3", pastedRun, "snippet.out");
  check((await page.$eval("#output-note", (el) => el.textContent)) === "", "a UTF-8 output needs no note");
  await page.screenshot({ path: join(buildWasm, "page.png"), fullPage: true });

  // The same text with --fix, chosen by keyboard: its notes are listed too.
  await page.focus("#mode");
  await page.keyboard.press("ArrowDown");
  check((await value("#mode")) === "fix", "the mode chosen by keyboard");
  await tidyWith(() => page.click("#tidy"));
  const fixRun = native("snippet.qc", Buffer.from(pasted, "utf8"), "3", ["--fix"]);
  check(fixRun.warnings.includes(": note: "), "the pasted snippet has notes under --fix");
  await compare("pasted, --fix, increment 3", fixRun, "snippet.out");
  await page.select("#mode", "snippet");
  await tidyWith(() => page.click("#tidy"));

  // 2. A warning entry selects its line of the input.
  const entry = await page.$("#warnings button.entry");
  check(entry !== null, "a warning entry to click");
  if (entry !== null) {
    const line = Number(await entry.evaluate((el) => el.dataset.line));
    await entry.click();
    const selected = await page.$eval("#input", (el) => ({
      text: el.value.slice(el.selectionStart, el.selectionEnd),
      focused: document.activeElement === el,
    }));
    const wantLine = pasted.split(/\r?\n/)[line - 1];
    check(selected.text === wantLine && selected.focused, `clicking the entry for line ${line} selects it`,
      `selected ${JSON.stringify(selected.text)}, want ${JSON.stringify(wantLine)}`);
  }

  // 3. A file opened through the file input: CR LF and bytes above 127
  // that are no UTF-8, tidied as the file holds them.
  const latin = Buffer.from(
    "// caf\xe9 \xff\r\n{\r\n\t\tSpawnWaypointNum('1 2 3', 2, 1, 0); // \xe9\r\n" +
    "\t\tSpawnWaypointNum('7 8 9', 1, 4, 0);\r\n\t\tSpawnWaypointNum('1 2 3', 1, 2\r\n", "latin1");
  const latinFile = join(work, "odd.bytes.qc");
  writeFileSync(latinFile, latin);
  await page.select("#increment", "");
  const fileInput = await page.$("#file");
  await fileInput.uploadFile(latinFile);
  await page.waitForFunction(() => document.getElementById("name").value === "odd.bytes.qc");
  await tidyWith(() => page.click("#tidy"));
  await compare("opened, CR LF and Latin-1", native("odd.bytes.qc", latin, ""), "odd.out");
  check(/not UTF-8/.test(await page.$eval("#output-note", (el) => el.textContent)),
    "an output that is no UTF-8 says that only the download keeps its bytes");

  // 4. Files dropped on the input: a small one, then one large enough to be
  // tidied in the worker, which shows its progress.
  async function drop(name, bytes) {
    await page.evaluate((name, b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const data = new DataTransfer();
      data.items.add(new File([bytes], name));
      const target = document.getElementById("input");
      target.dispatchEvent(new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true }));
      target.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    }, name, bytes.toString("base64"));
    await page.waitForFunction((name) => document.getElementById("name").value === name, {}, name);
  }
  const dropped = Buffer.concat([latin, Buffer.from("\x1a after the end\r\n", "latin1")]);
  await drop("dropped", dropped);
  await page.select("#increment", "9");
  await tidyWith(() => page.click("#tidy"));
  await compare("dropped, with a Ctrl-Z", native("dropped", dropped, "9"), "dropped.out");

  const large = spawnSync(gensnippet, ["40000", "random", "3"], { maxBuffer: 1 << 26 }).stdout;
  check(large.length > 1 << 20, "the large input is over 1 MB", `${large.length} bytes`);
  await drop("large.qc", large);
  await page.select("#increment", "2");
  const notes = [];
  await page.exposeFunction("noteProgress", (text) => notes.push(text));
  await page.$eval("#progress", (el) => {
    new MutationObserver(() => window.noteProgress(el.textContent)).observe(el, { childList: true, characterData: true, subtree: true });
  });
  await tidyWith(() => page.click("#tidy"));
  check(notes.some((n) => /^tidying \d+\.\d MB\.\.\./.test(n)), "the progress of a large input is shown",
    JSON.stringify(notes));
  check(!notes.some((n) => /No worker/.test(n)), "the large input is tidied in the worker", JSON.stringify(notes));
  await compare("dropped, large, in the worker", native("large.qc", large, "2"), "large.out");

  check(errors.length === 0, "no page error, console error or request", errors.join("\n  "));
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`page: ${failures} failed, in ${((Date.now() - started) / 1000).toFixed(1)} s; screenshot in ${join(buildWasm, "page.png")}`);
process.exit(failures === 0 ? 0 : 1);
