// The page in headless Chromium, opened from a file: URL as a user opens
// it: paste, choose, tidy (Ctrl+Enter and the button), what it shows and
// what it downloads against the command line's run on the same bytes; the
// default mode, the warnings listed first with the counts, the notes
// folded; the view of what the run changed; the picture of the maps
// (hover, click, zoom, download) against the command line's --svg file;
// the help; a warning entry selects its line; a file opened and one
// dropped are tidied byte for byte, one large enough for the worker; files
// of 30 MB and 100 MB are tidied while the page keeps answering clicks and
// timers, shown only in part and downloaded whole; no page error, dialog
// or request. Leaves screenshots at a laptop's size in BUILD_WASM:
// page.png (the picture), page-changes.png, page-maps.png.
//
//   node tests/web/page.test.mjs BUILD BUILD_WASM NODE_MODULES
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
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
// of the mode before the name, and --svg NAME.svg as the page asks for the
// picture (for inputs up to 16 MB).
function native(name, bytes, increment, modeWords = []) {
  const dir = mkdtempSync(join(work, "run-"));
  writeFileSync(join(dir, name), bytes);
  const picture = bytes.length <= 16 << 20 ? ["--svg", `${name}.svg`] : [];
  const words = [...modeWords, ...picture, name, ...(increment ? [increment] : [])];
  const run = spawnSync(exe, words, { cwd: dir, argv0: "traksort", timeout: 20000, maxBuffer: 1 << 24 });
  const dot = name.indexOf(".");
  const out = modeWords.includes("-i") ? join(dir, name) : join(dir, (dot < 0 ? name : name.slice(0, dot)) + ".out");
  return {
    dir,
    output: existsSync(out) ? readFileSync(out) : Buffer.alloc(0),
    svg: existsSync(join(dir, `${name}.svg`)) ? readFileSync(join(dir, `${name}.svg`), "utf8") : "",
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
  page.on("dialog", (dialog) => {
    errors.push(`dialog: ${dialog.message()}`);
    dialog.dismiss();
  });
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
  page.setDefaultTimeout(20000);
  await page.setViewport({ width: 1366, height: 768 });
  await page.goto(pathToFileURL(join(buildWasm, "web", "index.html")).href, { waitUntil: "load" });

  const value = (sel) => page.$eval(sel, (el) => el.value);
  // Tidies and waits for this run's result (the status is cleared first).
  async function tidyWith(how) {
    await page.$eval("#status", (el) => { el.textContent = ""; });
    await how();
    await page.waitForFunction(() => document.getElementById("status").textContent !== "");
  }
  // Clicks Download and waits for the file, whole (`size` bytes).
  async function download(want, size, button = "#download") {
    rmSync(downloads, { recursive: true, force: true });
    await page.click(button);
    const deadline = Date.now() + 60000;
    let files = [];
    while (Date.now() < deadline) {
      files = existsSync(downloads) ? readdirSync(downloads).filter((f) => !f.endsWith(".crdownload")) : [];
      if (files.length > 0 && statSync(join(downloads, files[0])).size >= size) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    check(files.length === 1 && files[0] === want, "the download's name", `got ${files.join(", ")}, want ${want}`);
    return files.length === 1 ? readFileSync(join(downloads, files[0])) : Buffer.alloc(0);
  }
  // What the page shows against the command line's run: the output (its
  // start only, when it is large), the console, the warnings listed first
  // and the notes folded under them, with the counts of both.
  async function compare(what, want, downloadName) {
    const shownOutput = await value("#output");
    const wantOutput = shown(want.output);
    if (want.output.length <= 1 << 20) {
      check(shownOutput === wantOutput, `${what}: the output shown`);
    } else {
      check(shownOutput.length > 0 && shownOutput.length < 1 << 20 && shownOutput.endsWith("\n") &&
        wantOutput.startsWith(shownOutput), `${what}: the start of a large output shown`, `${shownOutput.length} characters`);
      check(/first [\d,]+ lines are shown/.test(await page.$eval("#output-note", (el) => el.textContent)),
        `${what}: a note says only the output's start is shown`);
    }
    check((await page.$eval("#report", (el) => el.textContent)) === want.report, `${what}: the console shown`);
    const lines = want.warnings.split("\n").filter((l) => l !== "");
    const isNote = (l) => / note: /.test(l) && !/ warning: /.test(l);
    const wantWarnings = lines.filter((l) => !isNote(l));
    const wantNotes = lines.filter(isNote);
    const listed = await page.$$eval("#warnings li", (lis) => lis.map((li) => li.textContent));
    check(JSON.stringify(listed) === JSON.stringify(wantWarnings.length ? wantWarnings : ["no warnings"]),
      `${what}: the warnings listed`, `got ${JSON.stringify(listed)}`);
    const folded = await page.$eval("#notes", (el) => ({
      hidden: el.hidden, open: el.open, entries: [...el.querySelectorAll("li")].map((li) => li.textContent),
      visible: [...el.querySelectorAll("li")].some((li) => li.checkVisibility()),
    }));
    check(JSON.stringify(folded.entries) === JSON.stringify(wantNotes), `${what}: the notes under the fold`,
      `got ${JSON.stringify(folded.entries)}`);
    check(folded.hidden === (wantNotes.length === 0) && !folded.open && !folded.visible,
      `${what}: the notes folded until asked for`, JSON.stringify(folded));
    const more = (kind) => lines.reduce((n, l) => {
      const m = new RegExp(`: ${kind}: (\\d+) more ${kind}s? not shown$`).exec(l);
      return n + (m ? Number(m[1]) : 0);
    }, 0);
    const warnings = wantWarnings.filter((l) => / warning: /.test(l) && !/more warnings? not shown$/.test(l)).length +
      more("warning");
    const notes = wantNotes.filter((l) => !/more notes? not shown$/.test(l)).length + more("note");
    const countText = await page.$eval("#counts", (el) => el.textContent);
    check(countText === `${warnings} warning${warnings === 1 ? "" : "s"}, ${notes} note${notes === 1 ? "" : "s"}`
      .replace(/\d+/g, (n) => Number(n).toLocaleString("en-US")), `${what}: the counts`, countText);
    if (downloadName) {
      const got = await download(downloadName, want.output.length);
      check(Buffer.compare(got, want.output) === 0, `${what}: the downloaded bytes`,
        `${got.length} bytes, want ${want.output.length}`);
    }
  }

  // The change view against the texts: every row's lines are the lines of
  // the input and the output that it numbers; a "same" row's sides are
  // equal; and the output rebuilt from the input by the rows (a skipped
  // stretch copied, removed lines left out, added ones put in) is the
  // output, line for line.
  async function checkChanges(what, inputBytes, outputBytes) {
    const view = await page.$$eval("#change-rows tr:not(.end)", (trs) => trs.map((tr) => {
      if (tr.className === "skip") return { kind: "skip", count: Number(tr.dataset.count) };
      const tds = tr.querySelectorAll("td");
      return { kind: tr.className, a: Number(tds[0].textContent || 0), at: tds[1].textContent,
        b: Number(tds[2].textContent || 0), bt: tds[3].textContent,
        marked: tr.querySelectorAll("mark").length };
    }));
    const split = (bytes) => {
      const text = new TextDecoder().decode(bytes).split("\n").map((l) => l.replace(/\r$/, ""));
      if (text[text.length - 1] === "") text.pop();
      return text;
    };
    const ins = split(inputBytes);
    const outs = split(outputBytes);
    const rebuilt = [];
    let i = 0; // input lines used so far
    let fault = "";
    for (const row of view) {
      if (row.kind === "skip") {
        rebuilt.push(...ins.slice(i, i + row.count));
        i += row.count;
        continue;
      }
      if (row.a) {
        if (row.a !== i + 1 || ins[row.a - 1] !== row.at) fault ||= `input line ${row.a}: ${JSON.stringify(row)}`;
        i = row.a;
      }
      if (row.b && outs[row.b - 1] !== row.bt) fault ||= `output line ${row.b}: ${JSON.stringify(row)}`;
      if (row.kind === "same" && row.at !== row.bt) fault ||= `a same row differs: ${JSON.stringify(row)}`;
      if (row.kind === "changed" && row.marked !== (row.at !== "") + (row.bt !== "")) {
        fault ||= `a changed row unmarked: ${JSON.stringify(row)}`;
      }
      if (row.b) rebuilt.push(row.bt);
    }
    check(fault === "", `${what}: the change view's rows are the texts' lines`, fault);
    check(JSON.stringify(rebuilt) === JSON.stringify(outs), `${what}: the change view turns the input into the output`,
      `${rebuilt.length} lines rebuilt, ${outs.length} in the output`);
    return view;
  }

  // 1. The page opens in --fix mode. Paste a snippet, choose an increment,
  // tidy with Ctrl+Enter.
  check((await value("#mode")) === "fix", "the page opens in --fix mode", await value("#mode"));
  const pasted = readFileSync(join(resolve(import.meta.dirname, "..", ".."), "examples", "e1m3.qc"), "utf8") +
    "\t\tSpawnWaypointNum('1 2 3', 2, 5\n\t\tSpawnWaypointNum('4 5 6', 1, 1, 0); // caf\u00e9\n";
  // The bytes the page tidies: the text field's, whose line ends are LF.
  const pastedBytes = Buffer.from(pasted.replace(/\r\n?/g, "\n"), "utf8");
  await page.focus("#input");
  await page.keyboard.sendCharacter(pasted);
  await page.select("#increment", "3");
  await tidyWith(async () => {
    await page.focus("#input");
    await page.keyboard.down("Control");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Control");
  });
  const fixRun = native("snippet.qc", pastedBytes, "3", ["--fix"]);
  check(fixRun.warnings.includes(": warning: ") && fixRun.warnings.includes(": note: "),
    "the pasted snippet has warnings and notes under --fix");
  await compare("pasted, --fix, increment 3", fixRun, "snippet.out");
  check((await page.$eval("#output-note", (el) => el.textContent)) === "", "a UTF-8 output needs no note");
  const fixView = await checkChanges("pasted, --fix", pastedBytes, fixRun.output);
  check(fixView.some((row) => row.kind === "changed") && fixView.some((row) => row.kind === "same"),
    "the change view marks changed lines beside unchanged ones", JSON.stringify(fixView.map((row) => row.kind)));
  check(/Line ends: LF in, CR LF out/.test(await page.$eval("#change-note", (el) => el.textContent)),
    "the change view says how the line ends changed");
  // The screenshot with a warned waypoint pointed at and clicked: its
  // title shown, its line selected in the input.
  const warned = await page.$("#picture-view circle.warned[data-line]");
  check(warned !== null, "the picture rings a warned waypoint");
  if (warned !== null) {
    await warned.hover();
    await warned.click();
    // Twins stand at one place: the one on top takes the click.
    const line = Number(await page.$eval("#picture-view circle.picked", (el) => el.dataset.line));
    const got = await page.$eval("#input", (el) => el.value.slice(el.selectionStart, el.selectionEnd));
    check(got === pasted.split(/\r?\n/)[line - 1], `--fix: a click on a warned waypoint selects its line ${line}`,
      JSON.stringify(got));
  }
  await page.screenshot({ path: join(buildWasm, "page.png") });
  await page.click("#changes-tab");
  check(await page.$eval("#change-view", (el) => el.checkVisibility()), "the Changes tab shows the change view");
  await page.screenshot({ path: join(buildWasm, "page-changes.png") });
  // The notes unfold when asked for.
  await page.click("#notes summary");
  check(await page.$eval("#notes", (el) => [...el.querySelectorAll("li")].every((li) => li.checkVisibility())),
    "the notes show once unfolded");

  // The help says what a map is and which lines the messages name; Escape
  // folds it.
  await page.click("#help summary");
  const help = await page.$eval("#help .help-text", (el) => ({ text: el.textContent.replace(/\s+/g, " "),
    shown: el.checkVisibility() }));
  check(help.shown && /a map is every block of statements that stands directly within one brace pair/.test(help.text) &&
    /whole-script mode it names the line where its statement stands in the script as written/.test(help.text),
    "the help says what a map is and which lines the messages name", help.text);
  await page.keyboard.press("Escape");
  check(!(await page.$eval("#help", (el) => el.open)), "Escape folds the help");

  // 2. The snippet run, chosen by keyboard; a warning entry selects its
  // line of the input, and so does an input line's number in the change
  // view.
  await page.focus("#mode");
  await page.keyboard.press("ArrowDown");
  check((await value("#mode")) === "snippet", "the mode chosen by keyboard");
  await tidyWith(() => page.click("#tidy"));
  const snippetRun = native("snippet.qc", pastedBytes, "3");
  await compare("pasted, increment 3", snippetRun, "snippet.out");
  await checkChanges("pasted", pastedBytes, snippetRun.output);
  async function selected(field) {
    return page.$eval(field, (el) => ({
      text: el.value.slice(el.selectionStart, el.selectionEnd),
      focused: document.activeElement === el,
    }));
  }
  const entry = await page.$("#warnings button.entry");
  check(entry !== null, "a warning entry to click");
  if (entry !== null) {
    const line = Number(await entry.evaluate((el) => el.dataset.line));
    await entry.click();
    const got = await selected("#input");
    const wantLine = pasted.split(/\r?\n/)[line - 1];
    check(got.text === wantLine && got.focused, `clicking the entry for line ${line} selects it`,
      `selected ${JSON.stringify(got.text)}, want ${JSON.stringify(wantLine)}`);
  }
  const number = await page.$("#change-rows tr.changed td.num[data-side=in]");
  if (number !== null) {
    const line = Number(await number.evaluate((el) => el.dataset.line));
    await number.click();
    const got = await selected("#input");
    check(got.text === pasted.split(/\r?\n/)[line - 1], `the change view's line ${line} selects it`, JSON.stringify(got));
  }

  // 3. The whole script (-i): the messages name the lines of the script as
  // written, so an entry selects its line in the output. The output tidied
  // again changes nothing, and gets no word.
  await page.select("#mode", "script");
  await page.select("#increment", "");
  await tidyWith(() => page.click("#tidy"));
  const scriptRun = native("snippet.qc", pastedBytes, "", ["-i"]);
  await compare("pasted, -i", scriptRun, "snippet.qc");
  await checkChanges("pasted, -i", pastedBytes, scriptRun.output);
  const scriptEntry = await page.$("#warnings button.entry");
  if (scriptEntry !== null) {
    const line = Number(await scriptEntry.evaluate((el) => el.dataset.line));
    const quoted = /'([^']*)'/.exec(await scriptEntry.evaluate((el) => el.textContent));
    await scriptEntry.click();
    const got = await selected("#output");
    const wantLine = shown(scriptRun.output).split("\n")[line - 1];
    check(got.text === wantLine && got.focused && (quoted === null || got.text.includes("SpawnWaypointNum")),
      `-i: clicking the entry for line ${line} selects it in the output`,
      `selected ${JSON.stringify(got.text)}, want ${JSON.stringify(wantLine)}`);
  }
  await page.$eval("#input", (el, text) => {
    el.value = text;
    el.dispatchEvent(new Event("input"));
  }, shown(scriptRun.output));
  await tidyWith(() => page.click("#tidy"));
  const again = native("snippet.qc", Buffer.from(shown(scriptRun.output)), "", ["-i"]);
  await compare("-i on its own output", again);
  check(/^No line changed/.test(await page.$eval("#change-note", (el) => el.textContent)) &&
    (await page.$$eval("#change-rows tr:not(.skip)", (trs) => trs.length)) === 0,
    "-i on its own output: the change view shows no change");

  // 4. The picture of a script of three maps, with -i and an increment:
  // one panel per map, one circle per waypoint, as the command line draws
  // it (the download is its file, byte for byte); hovering a waypoint shows
  // its title, a click selects its statement's line (in the output, whose
  // lines the messages name with -i), and the picture is redrawn on every
  // tidy.
  const route = (team, count, x0, y0, dx, dy) => Array.from({ length: count }, (_, k) =>
    `\t\tSpawnWaypointNum('${x0 + k * dx} ${y0 + Math.round(Math.sin(k) * dy)} 24', ${team}, ${(count - k) * 2}, ${k % 4 === 1 ? "JUMP" : "0"});`);
  const threeMaps = [
    "// Waypoints of three maps",
    "void() SpawnMapWaypoints_dm4 =",
    "{",
    "\tif (mapname == \"dm4\")",
    "\t{",
    ...route(1, 6, -900, 300, 160, 200),
    "\t\tdprint(\"SpawnWaypointNum dm4: second half\\n\");",
    ...route(2, 5, 800, -400, -150, 120),
    "\t\tSpawnWaypointNum('-900 300 24', 1, 40, 0);",
    "\t}",
    "};",
    "",
    "void() SpawnMapWaypoints_dm6 =",
    "{",
    ...route(1, 4, 0, 0, 300, 80),
    ...route(3, 3, 100, 900, -120, 60),
    "};",
    "",
    "void() SpawnMapWaypoints_e2m1 =",
    "{",
    ...route(2, 7, -2000, -2000, 500, 700),
    "};",
    "",
  ].join("\n");
  await page.$eval("#input", (el, text) => {
    el.value = text;
    el.dispatchEvent(new Event("input"));
  }, threeMaps);
  await page.$eval("#name", (el) => { el.value = "maps.qc"; });
  await page.select("#mode", "script");
  await page.select("#increment", "1");
  await page.click("#picture-tab");
  await tidyWith(() => page.click("#tidy"));
  const mapsRun = native("maps.qc", Buffer.from(threeMaps), "1", ["-i"]);
  const mapsSvg = mapsRun.svg;
  const circlesIn = (svg) => [...svg.matchAll(/<circle\b[^>]*\bdata-line="(\d+)"[^>]*>\s*<title>([^<]*)<\/title>/g)]
    .map((m) => [Number(m[1]), m[2].replace(/&amp;/g, "&").replace(/&lt;/g, "<").replace(/&gt;/g, ">")
      .replace(/&quot;/g, "\"").replace(/&apos;/g, "'")]);
  const wantCircles = circlesIn(mapsSvg);
  const drawn = await page.$$eval("#picture-view svg circle[data-line]",
    (cs) => cs.map((c) => [Number(c.dataset.line), c.dataset.title ?? c.querySelector("title")?.textContent]));
  check(wantCircles.length === 26 && JSON.stringify(drawn) === JSON.stringify(wantCircles),
    "the picture's waypoints are the command line's", `${drawn.length} drawn, ${wantCircles.length} in its file`);
  check((await page.$$eval("#picture-view svg g.map", (gs) => gs.length)) === (mapsSvg.match(/<g class="map"/g) || []).length &&
    (mapsSvg.match(/<g class="map"/g) || []).length === 3, "one panel per map");
  const svgDownload = await download("maps.qc.svg", Buffer.byteLength(mapsSvg), "#download-svg");
  check(svgDownload.toString("utf8") === mapsSvg, "the picture downloads as the command line's file");
  const outLines = shown(mapsRun.output).split("\n");
  for (const k of [0, 13, 24]) {
    const circle = (await page.$$("#picture-view svg circle[data-line]"))[k];
    await circle.hover();
    const tip = await page.$eval("#picture-tip", (el) => ({ text: el.textContent, shown: el.checkVisibility() }));
    check(tip.shown && tip.text === wantCircles[k][1], `hovering waypoint ${k} shows its title`, JSON.stringify(tip));
    await circle.click();
    const got = await selected("#output");
    const line = wantCircles[k][0];
    check(got.text === outLines[line - 1] && got.text.includes("SpawnWaypointNum") && got.focused,
      `a click on waypoint ${k} selects its line ${line} in the output`, JSON.stringify(got));
  }
  // A warning's entry marks its waypoint in the picture; the map chooser
  // brings a map's panel into view.
  const mapsEntry = await page.$("#warnings button.entry");
  if (mapsEntry !== null) {
    const line = await mapsEntry.evaluate((el) => el.dataset.line);
    await mapsEntry.click();
    check(await page.$eval("#picture-view", (el, line) =>
      [...el.querySelectorAll("circle.picked")].every((c) => c.dataset.line === line) &&
      el.querySelectorAll("circle.picked").length > 0, line), `the entry for line ${line} marks its waypoint`);
  }
  check(JSON.stringify(await page.$$eval("#picture-map option", (os) => os.map((o) => o.textContent))) ===
    JSON.stringify([...mapsSvg.matchAll(/<g class="map" data-map="([^"]*)"/g)].map((m) => m[1])),
    "the map chooser lists the picture's maps");
  await page.$eval("#picture-scroll", (el) => { el.scrollTop = 0; });
  await page.select("#picture-map", "1");
  const chosen = await page.$eval("#picture-scroll", (el) => {
    const panel = document.querySelectorAll("#picture-view g.map")[1].getBoundingClientRect();
    return { offset: panel.top - el.getBoundingClientRect().top, scrolled: el.scrollTop,
      most: el.scrollHeight - el.clientHeight };
  });
  check(chosen.scrolled > 0 && (Math.abs(chosen.offset) < 12 || chosen.scrolled >= chosen.most - 1),
    "choosing the second map brings its panel to the top", JSON.stringify(chosen));
  // Zoom: larger, then fitted to the width again.
  const pictureWidth = () => page.$eval("#picture-view svg", (el) => el.getBoundingClientRect().width);
  const fitted = await pictureWidth();
  await page.click("#zoom-in");
  const larger = await pictureWidth();
  await page.click("#zoom-fit");
  check(larger > fitted * 1.2 && Math.abs((await pictureWidth()) - fitted) < 1, "the picture zooms in and fits again",
    `${fitted}, ${larger}`);
  // The arrow keys move between the tabs.
  await page.focus("#picture-tab");
  await page.keyboard.press("ArrowRight");
  check(await page.$eval("#changes", (el) => !el.hidden && document.activeElement.id === "changes-tab"),
    "the right arrow shows the next tab");
  await page.keyboard.press("ArrowLeft");
  await page.screenshot({ path: join(buildWasm, "page-maps.png") });
  // Redrawn: the same script as a snippet is one map.
  await page.select("#mode", "fix");
  await tidyWith(() => page.click("#tidy"));
  check((await page.$$eval("#picture-view svg g.map", (gs) => gs.length)) === 1, "the picture is redrawn on a tidy");
  const fixCircle = await page.$("#picture-view svg circle[data-line]");
  await fixCircle.hover();
  await fixCircle.click();
  const fixLine = Number(await fixCircle.evaluate((el) => el.dataset.line));
  const fixGot = await selected("#input");
  check(fixGot.text === threeMaps.split("\n")[fixLine - 1] && fixGot.focused,
    `--fix: a click on a waypoint selects its line ${fixLine} in the input`, JSON.stringify(fixGot));

  // Names and last arguments that look like markup stay text in the
  // picture: nothing in it runs or fetches (a dialog or a request would be
  // an error), and no element or handler comes of them.
  const hostile = "// <script>alert(1)</script>\n" +
    "\t\tSpawnWaypointNum('1 2 3', 1, 1, <svg/onload=alert(2)>);\n" +
    "\t\tSpawnWaypointNum('4 5 6', 1, 2, \"<img src=x onerror=alert(3)>\");\n";
  await page.$eval("#input", (el, text) => {
    el.value = text;
    el.dispatchEvent(new Event("input"));
  }, hostile);
  await page.$eval("#name", (el) => { el.value = "x\"><img src=y onerror=alert(4)>.qc"; });
  await tidyWith(() => page.click("#tidy"));
  const markup = await page.$eval("#picture-view", (el) => ({
    circles: el.querySelectorAll("circle[data-line]").length,
    foreign: [...el.querySelectorAll("*")].filter((e) => e.namespaceURI !== "http://www.w3.org/2000/svg" ||
      ["script", "foreignobject", "image", "a", "use"].includes(e.localName.toLowerCase())).length,
    handlers: [...el.querySelectorAll("*")].flatMap((e) => [...e.attributes].map((a) => a.name))
      .filter((n) => /^on|href/i.test(n)).length,
    titles: [...el.querySelectorAll("circle[data-line]")].map((c) => c.querySelector("title")?.textContent).join("\n"),
  }));
  check(markup.circles === 2 && markup.foreign === 0 && markup.handlers === 0 &&
    markup.titles.includes("<svg/onload=alert(2)>"), "markup in a script or a name stays text in the picture",
    JSON.stringify(markup));
  await page.$eval("#name", (el) => { el.value = "snippet.qc"; });

  // 5. A file opened through the file input: CR LF and bytes above 127
  // that are no UTF-8, tidied as the file holds them.
  const latin = Buffer.from(
    "// caf\xe9 \xff\r\n{\r\n\t\tSpawnWaypointNum('1 2 3', 2, 1, 0); // \xe9\r\n" +
    "\t\tSpawnWaypointNum('7 8 9', 1, 4, 0);\r\n\t\tSpawnWaypointNum('1 2 3', 1, 2\r\n", "latin1");
  const latinFile = join(work, "odd.bytes.qc");
  writeFileSync(latinFile, latin);
  await page.select("#mode", "snippet");
  await page.select("#increment", "");
  const fileInput = await page.$("#file");
  await fileInput.uploadFile(latinFile);
  await page.waitForFunction(() => document.getElementById("name").value === "odd.bytes.qc");
  await tidyWith(() => page.click("#tidy"));
  await compare("opened, CR LF and Latin-1", native("odd.bytes.qc", latin, ""), "odd.out");
  check(/not UTF-8/.test(await page.$eval("#output-note", (el) => el.textContent)),
    "an output that is no UTF-8 says that only the download keeps its bytes");

  // 6. Files dropped on the input: a small one, then one large enough to be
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
  await page.select("#mode", "fix");
  await page.select("#increment", "2");
  const notes = [];
  await page.exposeFunction("noteProgress", (text) => notes.push(text));
  await page.$eval("#progress", (el) => {
    new MutationObserver(() => window.noteProgress(el.textContent)).observe(el, { childList: true, characterData: true, subtree: true });
  });
  await tidyWith(() => page.click("#tidy"));
  check(notes.some((n) => /MB in the background: (reading the file|tidying|finding what changed)\.\.\./.test(n)),
    "the progress of a large input is shown", JSON.stringify(notes));
  check(!notes.some((n) => /No worker/.test(n)), "the large input is tidied in the worker", JSON.stringify(notes));
  await compare("dropped, large, in the worker", native("large.qc", large, "2", ["--fix"]), "large.out");
  // The change view lays out its rows as they are scrolled to.
  await page.click("#changes-tab");
  const rowCount = () => page.$$eval("#change-rows tr:not(.end)", (trs) => trs.length);
  const firstRows = await rowCount();
  await page.$eval("#change-scroll", (el) => { el.scrollTop = el.scrollHeight; });
  await page.waitForFunction((n) => document.querySelectorAll("#change-rows tr:not(.end)").length > n, {}, firstRows);
  check(firstRows >= 100 && (await rowCount()) > firstRows, "the change view's rows come as it is scrolled",
    `${firstRows} rows, then ${await rowCount()}`);

  // 7. Files of 30 MB and 100 MB, opened: only their start is put into the
  // input field; while the worker tidies, the page answers clicks and its
  // timers run (the longest wait of each is measured); the output's start
  // is shown and the download is the command line's output, byte for byte.
  // Made here by the generator, not kept in the repository.
  await page.evaluate(() => {
    const probe = { clicks: 0, gap: 0, last: performance.now() };
    window.probe = probe;
    setInterval(() => {
      const now = performance.now();
      probe.gap = Math.max(probe.gap, now - probe.last);
      probe.last = now;
    }, 20);
    document.querySelector("header h1").addEventListener("click", () => ++probe.clicks);
  });
  for (const [count, mode, increment] of [[540000, "fix", "1"], [1800000, "script", "3"]]) {
    const bytes = spawnSync(gensnippet, [String(count), "random", "5"], { maxBuffer: 1 << 28 }).stdout;
    const mb = (bytes.length / (1 << 20)).toFixed(0);
    const name = `big${mb}.qc`;
    const what = `${mb} MB, ${mode}`;
    const file = join(work, name);
    writeFileSync(file, bytes);
    await page.$eval("#status", (el) => { el.textContent = ""; });
    await page.evaluate(() => { probe.gap = 0; probe.last = performance.now(); });
    await (await page.$("#file")).uploadFile(file);
    await page.waitForFunction((name) => document.getElementById("name").value === name, { timeout: 30000 }, name);
    const field = await page.$eval("#input", (el) => ({ length: el.value.length, readOnly: el.readOnly }));
    check(field.length > 0 && field.length <= 1 << 20 && field.readOnly, `${what}: only the start is in the input field`,
      JSON.stringify(field));
    check(/too large to show whole/.test(await page.$eval("#source", (el) => el.textContent)),
      `${what}: a note says only the start is shown`);
    await page.select("#mode", mode);
    await page.select("#increment", increment);
    const openGap = await page.evaluate(() => probe.gap);
    await page.evaluate(() => { probe.gap = 0; probe.clicks = 0; probe.last = performance.now(); });
    const t0 = Date.now();
    await page.click("#tidy");
    let slowest = 0;
    let clicked = 0;
    while ((await page.$eval("#status", (el) => el.textContent)) === "") {
      const c0 = Date.now();
      await page.click("header h1");
      slowest = Math.max(slowest, Date.now() - c0);
      ++clicked;
      await new Promise((r) => setTimeout(r, 100));
    }
    const pageMs = Date.now() - t0;
    const steps = await page.$eval("#progress", (el) => el.dataset.times);
    const probe = await page.evaluate(() => ({ ...probe }));
    check(clicked >= 3 && probe.clicks >= clicked, `${what}: clicks are handled while the worker tidies`,
      `${probe.clicks} of ${clicked} clicks handled`);
    check(slowest < 1000 && probe.gap < 1000 && openGap < 1000, `${what}: the page answers within a second`,
      `a click answered in ${slowest} ms at most; the longest wait of a timer ${probe.gap.toFixed(0)} ms, ` +
      `${openGap.toFixed(0)} ms while the file was opened`);
    const want = native(name, bytes, increment, mode === "script" ? ["-i"] : ["--fix"]);
    await compare(what, want, mode === "script" ? name : name.replace(/\..*/, ".out"));
    // A warning's entry for a line far past the start shows the lines
    // around it, read from the file (or the output), and selects it.
    const far = await page.$$eval("#warnings button.entry", (bs) => bs.map((b) => Number(b.dataset.line)));
    const target = far.find((n) => n > 1500);
    check(target !== undefined, `${what}: a warning far into the file`, JSON.stringify(far.slice(0, 5)));
    if (target !== undefined) {
      await page.click(`#warnings button.entry[data-line="${target}"]`);
      const field = mode === "script" ? "#output" : "#input";
      await page.waitForFunction((field) => document.activeElement === document.querySelector(field), {}, field);
      const got = await selected(field);
      const text = mode === "script" ? want.output : bytes;
      let at = 0;
      for (let k = 1; k < target; ++k) at = text.indexOf(10, at) + 1;
      const wantLine = text.subarray(at, text.indexOf(10, at)).toString("utf8").replace(/\r$/, "");
      check(got.text === wantLine, `${what}: the entry for line ${target} shows and selects it`,
        `${JSON.stringify(got.text)}, want ${JSON.stringify(wantLine)}`);
      check(/lines [\d,]+ to [\d,]+ of [\d,]+ are shown/.test(await page.$eval(mode === "script" ? "#output-note" : "#source",
        (el) => el.textContent)), `${what}: a note says which lines are shown`);
    }
    console.log(`page: ${what}: tidied and shown in ${pageMs} ms; ${clicked} clicks answered in ${slowest} ms at most; ` +
      `the longest wait of a timer ${probe.gap.toFixed(0)} ms (${openGap.toFixed(0)} ms while opening); steps ${steps}`);
    rmSync(file);
  }

  // 8. Where no worker can be had, the page tidies on its own thread and
  // says so: the same output, a large file read whole.
  const bare = await browser.newPage();
  await bare.evaluateOnNewDocument(() => {
    window.Worker = function Worker() {
      throw new Error("no workers here");
    };
  });
  bare.on("pageerror", (error) => errors.push(`page error without a worker: ${error.message}`));
  await bare.goto(pathToFileURL(join(buildWasm, "web", "index.html")).href, { waitUntil: "load" });
  await (await bare.$("#file")).uploadFile(join(work, "odd.bytes.qc"));
  await bare.waitForFunction(() => document.getElementById("name").value === "odd.bytes.qc");
  await bare.click("#tidy");
  await bare.waitForFunction(() => document.getElementById("status").textContent !== "");
  const bareRun = native("odd.bytes.qc", latin, "", ["--fix"]);
  check((await bare.$eval("#output", (el) => el.value)) === shown(bareRun.output) &&
    (await bare.$eval("#report", (el) => el.textContent)) === bareRun.report, "without a worker: the same run");
  const largeFile = join(work, "large.qc");
  writeFileSync(largeFile, large);
  await (await bare.$("#file")).uploadFile(largeFile);
  await bare.waitForFunction(() => document.getElementById("name").value === "large.qc");
  await bare.$eval("#status", (el) => { el.textContent = ""; });
  await bare.click("#tidy");
  await bare.waitForFunction(() => document.getElementById("status").textContent !== "");
  const largeRun = native("large.qc", large, "", ["--fix"]);
  check(shown(largeRun.output).startsWith(await bare.$eval("#output", (el) => el.value)) &&
    (await bare.$eval("#report", (el) => el.textContent)) === largeRun.report,
    "without a worker: a large file read whole and tidied");
  await bare.close();

  check(errors.length === 0, "no page error, console error or request", errors.join("\n  "));
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`page: ${failures} failed, in ${((Date.now() - started) / 1000).toFixed(1)} s; screenshot in ${join(buildWasm, "page.png")}`);
process.exit(failures === 0 ? 0 : 1);
