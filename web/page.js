// The page: the input (pasted, opened or dropped), the run's options, and
// what the run gave: the output, what it changed, the warnings and notes,
// and the console report. The bytes of an opened file are tidied as they
// are; pasted text as UTF-8. A large file is never put whole into a text
// field, and is tidied in the worker, so that the page keeps answering.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const input = $("input");
  const nameField = $("name");
  const source = $("source");
  const output = $("output");
  const outputNote = $("output-note");
  const report = $("report");
  const warningList = $("warnings");
  const counts = $("counts");
  const notes = $("notes");
  const noteList = $("note-list");
  const noteCount = $("note-count");
  const changeTable = $("change-rows");
  const changeNote = $("change-note");
  const progress = $("progress");
  const statusNote = $("status");
  const tidyButton = $("tidy");
  const copyButton = $("copy");
  const downloadButton = $("download");
  const clearButton = $("clear");

  const tools = traksortTools();
  // Every input is tidied in the worker (the page's own thread only where
  // no worker can be had); for one larger than this the page notes how far
  // the worker is.
  const noteFrom = tools.showLimit;
  // The picture is asked for up to this size of input.
  const pictureUpTo = 16 << 20;

  // The file opened or dropped, until its text is edited or it is cleared:
  // {file, bytes} where `bytes` holds all of it when it is small enough to
  // be shown whole, and is null otherwise (only its start is shown).
  let opened = null;
  // The last run's result, for the download, and the text field that its
  // messages' line numbers point into.
  let last = null;

  // A text field that shows only part of a large text: the text (a Blob),
  // where its lines start (every tools.indexEvery lines, once a run has
  // found that), its count of lines, the first line shown and how many are,
  // and the note that says so.
  const windows = new Map();
  function showsPart(field, blob, note, about) {
    windows.set(field, { blob, index: null, lines: 0, first: 1, shown: 0, note, about });
  }

  const decode = (bytes) => new TextDecoder().decode(bytes);
  const megabytes = (n) => (n / (1 << 20)).toFixed(1);
  const count = (n) => n.toLocaleString("en-US");
  const plural = (n, word) => `${count(n)} ${word}${n === 1 ? "" : "s"}`;

  // The output's name as the command line makes it from the input's: the
  // first '.' of the file-name part and all after it replaced by ".out",
  // or ".out" appended. The whole script is written back under its name.
  function outputName(name, mode) {
    const base = name.slice(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1);
    if (mode === "script") return base;
    const dot = base.indexOf(".");
    return (dot < 0 ? base : base.slice(0, dot)) + ".out";
  }

  function setInput(text, partial) {
    windows.delete(input);
    input.value = text;
    input.readOnly = partial;
    input.classList.toggle("partial", partial);
  }

  async function useFile(file) {
    try {
      if (file.size <= tools.showLimit) {
        const bytes = new Uint8Array(await file.arrayBuffer());
        opened = { file, bytes };
        nameField.value = file.name;
        setInput(decode(bytes), false);
        source.textContent =
          `Opened ${file.name}: ${plural(file.size, "byte")}, tidied exactly as the file holds them. ` +
          "Editing the text below tidies the text instead.";
        return;
      }
      // Only the start is read here; the worker reads the whole file.
      const start = tools.head(new Uint8Array(await file.slice(0, tools.showLimit + 1).arrayBuffer()));
      opened = { file, bytes: null };
      nameField.value = file.name;
      setInput(start.text, true);
      source.textContent =
        `Opened ${file.name}: ${plural(file.size, "byte")} (${megabytes(file.size)} MB), too large to show whole: ` +
        `its first ${plural(start.lines, "line")} are shown, read only. The whole file is tidied, ` +
        "byte for byte, and the download holds all of the output.";
      showsPart(input, file, source, `${file.name}: ${megabytes(file.size)} MB, read only`);
      windows.get(input).shown = start.lines;
    } catch (error) {
      source.textContent = `Cannot read ${file.name}: ${error}`;
    }
  }

  $("file").addEventListener("change", (event) => {
    if (event.target.files.length > 0) useFile(event.target.files[0]);
    event.target.value = "";
  });
  input.addEventListener("input", () => {
    if (opened === null) return;
    opened = null;
    source.textContent = "Edited: the text below is tidied, as UTF-8.";
  });
  clearButton.addEventListener("click", () => {
    opened = null;
    setInput("", false);
    source.textContent = "Paste a snippet or a script below, open a file, or drop one here.";
    input.focus();
  });
  // A file dropped anywhere on the page is the input (and the browser does
  // not leave the page to show it).
  const dropZone = $("in");
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    dropZone.classList.add("dropping");
  });
  document.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) dropZone.classList.remove("dropping");
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    dropZone.classList.remove("dropping");
    if (event.dataTransfer.files.length > 0) useFile(event.dataTransfer.files[0]);
  });

  // The core on this thread, made on first use, where no worker can be had.
  let coreTidy = null;
  async function tidyHere(bytes, options) {
    coreTidy ??= traksortCore();
    return tools.tidyAndFinish(coreTidy, bytes, options);
  }

  // The core in a worker, started on first use from the sources of
  // traksortCore and traksortTools. Null once it is known that no worker
  // can be had here.
  let worker;
  let workerReady;
  const waiting = new Map();
  let nextId = 0;
  function startWorker() {
    const code = `"use strict";\nconst tidy = (${traksortCore})();\n(${traksortTools})().serve(tidy);\n`;
    const url = URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
    const w = new Worker(url);
    workerReady = new Promise((resolve, reject) => {
      w.onmessage = (event) => {
        const { ready, id, stage, error, result } = event.data;
        if (ready) {
          URL.revokeObjectURL(url);
          resolve(w);
          return;
        }
        const job = waiting.get(id);
        if (stage) {
          job.stage(stage);
          return;
        }
        waiting.delete(id);
        if (error) job.reject(new Error(error));
        else job.resolve(result);
      };
      w.onerror = (event) => {
        event.preventDefault();
        reject(new Error(event.message || "the worker failed"));
      };
    });
    // Heard by the first tidy that awaits it; not a failure of its own.
    workerReady.catch(() => {});
    return w;
  }
  // Sends the input (the file itself, which the worker reads, or bytes,
  // handed over) to the worker; `stage` hears how far it is.
  async function tidyInWorker(file, bytes, options, stage) {
    if (worker === undefined) worker = startWorker();
    const w = await workerReady;
    const id = nextId++;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject, stage });
      if (file) w.postMessage({ id, file, options });
      else w.postMessage({ id, bytes, options }, [bytes.buffer]);
    });
  }

  // The worker is started once the page has shown itself, so that the
  // first tidy does not wait for the core to be made.
  setTimeout(() => {
    try {
      if (worker === undefined) worker = startWorker();
    } catch {
      // The first tidy tries again, and tells why it fails.
    }
  }, 100);

  const stages = { reading: "reading the file", tidying: "tidying", comparing: "finding what changed" };

  let running = false;
  async function run() {
    if (running) return;
    running = true;
    tidyButton.disabled = true;
    const file = opened?.bytes === null ? opened.file : null;
    let bytes = file ? null : opened?.bytes ?? new TextEncoder().encode(input.value);
    const size = file ? file.size : bytes.length;
    const options = {
      increment: $("increment").value,
      mode: $("mode").value,
      name: nameField.value || "snippet.qc",
      svg: size <= pictureUpTo,
    };
    const started = performance.now();
    let ticker = null;
    try {
      let r;
      if (worker !== null) {
        let stage = "starting";
        const note = () => {
          if (size <= noteFrom) return;
          const seconds = ((performance.now() - started) / 1000).toFixed(1);
          progress.textContent = `${megabytes(size)} MB in the background: ${stages[stage] ?? stage}... ${seconds} s`;
        };
        note();
        ticker = setInterval(note, 200);
        try {
          // The page keeps its copy of pasted bytes in case the worker fails.
          r = await tidyInWorker(file, bytes?.slice(), options, (s) => {
            stage = s;
            note();
          });
        } catch (error) {
          worker = null; // no worker here: this thread from now on
          progress.textContent = `No worker could be started (${error.message}); tidying on this page's thread...`;
          await new Promise((resolve) => setTimeout(resolve, 50)); // let the note show
          bytes ??= new Uint8Array(await file.arrayBuffer());
          r = await tidyHere(bytes, options);
        }
      } else {
        if (size > noteFrom) progress.textContent = `tidying ${megabytes(size)} MB on this page's thread...`;
        bytes ??= new Uint8Array(await file.arrayBuffer());
        r = await tidyHere(bytes, options);
      }
      show(r, options, size);
      const ms = Math.round(performance.now() - started);
      progress.textContent = `tidied ${plural(size, "byte")} in ${count(ms)} ms (the core ${count(r.times.tidy)} ms)`;
      progress.dataset.times = JSON.stringify({ page: ms, ...r.times });
    } catch (error) {
      progress.textContent = `The run failed: ${error.message}`;
    } finally {
      if (ticker !== null) clearInterval(ticker);
      running = false;
      tidyButton.disabled = false;
    }
  }

  function show(r, options, size) {
    const name = outputName(options.name, options.mode);
    // With -i the messages name the lines of the script as written.
    last = { blob: r.blob, name, lines: options.mode === "script" ? output : input };
    output.value = r.head.text;
    output.classList.toggle("partial", !r.head.whole);
    windows.delete(output);
    if (!r.head.whole) {
      showsPart(output, r.blob, outputNote, `the output: ${megabytes(r.size)} MB`);
      Object.assign(windows.get(output), { index: r.changes.outputIndex, lines: r.changes.outputLines, shown: r.head.lines });
    }
    const inputPart = windows.get(input);
    if (inputPart) {
      Object.assign(inputPart, { index: r.changes.inputIndex, lines: r.changes.inputLines });
    }
    const notesOut = [];
    if (!r.head.whole) {
      notesOut.push(`The output is ${plural(r.size, "byte")}: its first ${plural(r.head.lines, "line")} are shown; ` +
        `Download gives all of it.`);
    }
    if (!r.utf8) notesOut.push("The output holds bytes that are not UTF-8, shown as \uFFFD: the download keeps them, a copy does not.");
    outputNote.textContent = notesOut.join(" ");
    report.textContent = r.report;
    copyButton.disabled = r.size === 0 || !r.head.whole;
    copyButton.title = r.head.whole ? "" : "Too large to copy: download it";
    downloadButton.disabled = r.status !== 0;
    downloadButton.textContent = `Download ${name}`;
    const found = showWarnings(r.warnings);
    statusNote.textContent = r.status !== 0 ? `status ${r.status}: see the console`
      : found > 0 ? `status 0, ${plural(found, "warning")}` : "status 0";
    statusNote.className = r.status !== 0 ? "status failed" : found > 0 ? "status warned" : "status ok";
    showChanges(r.changes);
    showPicture(r.picture, options, size);
  }

  // An entry of the list: a line of standard error; one that names a line
  // ("NAME:LINE: warning: ..." or "NAME:LINE: note: ...") is a button that
  // selects that line.
  function entry(line, kind) {
    const li = document.createElement("li");
    const m = /^(.*?):(\d+): (warning|note): /.exec(line);
    if (m === null) {
      li.className = `plain ${kind}`;
      li.textContent = line;
      return li;
    }
    const button = document.createElement("button");
    button.type = "button";
    button.className = `entry ${kind}`;
    button.textContent = line;
    button.dataset.line = m[2];
    button.addEventListener("click", () => selectLine(Number(m[2])));
    li.append(button);
    return li;
  }

  // The warnings first, then the notes, folded until asked for, with the
  // counts of both ("N more warnings not shown" counted in). Returns the
  // count of warnings.
  function showWarnings(text) {
    const lines = text.split("\n").filter((line) => line !== "");
    let warned = 0;
    let noted = 0;
    const firsts = [];
    const rest = [];
    for (const line of lines) {
      const more = /: (warning|note): (\d+) more (warning|note)s? not shown$/.exec(line);
      const isNote = / note: /.test(line) && !/ warning: /.test(line);
      if (more !== null) {
        if (more[1] === "note") noted += Number(more[2]);
        else warned += Number(more[2]);
      } else if (isNote) {
        ++noted;
      } else if (/ warning: /.test(line)) {
        ++warned;
      }
      (isNote ? rest : firsts).push(entry(line, isNote ? "note" : / warning: /.test(line) ? "warning" : "other"));
    }
    if (firsts.length === 0) {
      const li = document.createElement("li");
      li.className = "none";
      li.textContent = "no warnings";
      firsts.push(li);
    }
    warningList.replaceChildren(...firsts);
    noteList.replaceChildren(...rest);
    notes.hidden = rest.length === 0;
    notes.open = false;
    noteCount.textContent = plural(noted, "note");
    counts.textContent = `${plural(warned, "warning")}, ${plural(noted, "note")}`;
    counts.className = warned > 0 ? "counts warned" : "counts";
    return warned;
  }

  // The changes side by side: the input's lines on the left, the output's
  // on the right, changed ones marked (within a changed line, the part
  // that differs).
  function showChanges(c) {
    const parts = [];
    const changed = c.rows.filter((row) => row[0] !== "same" && row[0] !== "skip").length;
    if (c.removed === 0 && c.added === 0) {
      parts.push(`No line changed (${plural(c.inputLines, "line")}).`);
    } else {
      parts.push(`${plural(c.removed, "input line")} out, ${plural(c.added, "output line")} in ` +
        `(${count(c.inputLines)} lines in, ${count(c.outputLines)} out).`);
    }
    if (c.inputEnds && c.outputEnds && c.inputEnds !== c.outputEnds) {
      parts.push(`Line ends: ${c.inputEnds} in, ${c.outputEnds} out.`);
    }
    if (!c.complete) parts.push(`Only the first ${plural(changed, "changed row")} are listed.`);
    changeNote.textContent = parts.join(" ");
    pendingRows = c.rows;
    changeTable.replaceChildren();
    moreRows();
  }

  // The rows of the change view are put in a few hundred at a time, more
  // as the view is scrolled to its end, so that a large change is laid out
  // only as far as it is looked at.
  let pendingRows = [];
  const rowsAtOnce = 200;
  function moreRows() {
    const rows = pendingRows.slice(0, rowsAtOnce).map(changeRow);
    pendingRows = pendingRows.slice(rowsAtOnce);
    changeTable.append(...rows);
    if (pendingRows.length > 0) changeTable.append(changeEnd);
  }
  const changeEnd = document.createElement("tr");
  changeEnd.className = "end";
  changeEnd.append(document.createElement("td"));
  changeEnd.firstChild.colSpan = 4;
  new IntersectionObserver((seen) => {
    if (seen.some((e) => e.isIntersecting) && changeEnd.isConnected) {
      changeEnd.remove();
      moreRows();
    }
  }, { root: $("change-scroll"), rootMargin: "400px" }).observe(changeEnd);

  function changeRow(row) {
    const tr = document.createElement("tr");
    tr.className = row[0];
    if (row[0] === "skip") {
      const td = document.createElement("td");
      td.colSpan = 4;
      tr.dataset.count = row[1];
      td.textContent = `\u22ef ${plural(row[1], "unchanged line")}`;
      tr.append(td);
      return tr;
    }
    const [kind, a, at, b, bt] = row;
    let marks = null;
    if (kind === "changed") {
      let p = 0;
      while (p < at.length && p < bt.length && at[p] === bt[p]) ++p;
      let s = 0;
      while (s < at.length - p && s < bt.length - p && at[at.length - 1 - s] === bt[bt.length - 1 - s]) ++s;
      marks = [p, s];
    }
    const cell = (n, text, side) => {
      const num = document.createElement("td");
      num.className = "num";
      if (n > 0) {
        num.textContent = n;
        num.dataset.line = n;
        num.dataset.side = side;
      }
      const td = document.createElement("td");
      td.className = `text ${side}`;
      if (marks !== null && text !== "") {
        const mark = document.createElement("mark");
        mark.textContent = text.slice(marks[0], text.length - marks[1]);
        td.append(text.slice(0, marks[0]), mark, text.slice(text.length - marks[1]));
      } else {
        td.textContent = text;
      }
      return [num, td];
    };
    tr.append(...cell(a, at, "in"), ...cell(b, bt, "out"));
    return tr;
  }
  // A line number in the change view selects its line.
  changeTable.addEventListener("click", (event) => {
    const td = event.target.closest("td.num");
    if (td?.dataset.line) selectIn(td.dataset.side === "in" ? input : output, Number(td.dataset.line));
  });

  // The picture: the SVG the core drew, put into the page as elements (so
  // that its waypoints answer the pointer) once the worker has found it
  // to hold only the elements and attributes of a drawing: nothing in it
  // can run or fetch anything.
  const pictureView = $("picture-view");
  const pictureNote = $("picture-note");
  const pictureTip = $("picture-tip");
  const pictureScroll = $("picture-scroll");
  const svgButton = $("download-svg");
  const mapChoice = $("picture-map");
  const zoomButtons = [$("zoom-out"), $("zoom-fit"), $("zoom-in"), mapChoice];
  let picture = null; // {blob, name} of the last picture
  let zoom = 0; // 0 fits the width; else the drawing's own size times this

  function showPicture(p, options, size) {
    pictureTip.hidden = true;
    pictureView.replaceChildren();
    picture = null;
    svgButton.disabled = true;
    svgButton.textContent = "Download picture";
    for (const button of zoomButtons) button.disabled = true;
    if (!p) {
      pictureNote.textContent = size > pictureUpTo
        ? `No picture for an input over ${megabytes(pictureUpTo)} MB here: the command line's --svg draws it.`
        : "No picture came with this run.";
      return;
    }
    // Named as the run names it: NAME.svg.
    picture = { blob: p.blob, name: `${outputName(options.name, "script")}.svg` };
    svgButton.disabled = false;
    svgButton.textContent = `Download ${picture.name}`;
    const what = `${plural(p.maps, "map")}, ${plural(p.waypoints, "waypoint")}`;
    if (p.text === null) {
      pictureNote.textContent = p.large
        ? `${what}: the picture is ${megabytes(p.blob.size)} MB, too large to draw here; download it.`
        : `${what}: the picture holds more than a drawing, and is not put into the page; download it.`;
      return;
    }
    const doc = new DOMParser().parseFromString(p.text, "image/svg+xml");
    const svg = doc.documentElement;
    if (svg.localName !== "svg" || doc.querySelector("parsererror")) {
      pictureNote.textContent = "The picture could not be read.";
      return;
    }
    pictureNote.textContent = `${what}: point at one for its statement, click it to select its line.`;
    const shown = document.adoptNode(svg);
    shown.removeAttribute("height");
    pictureView.append(shown);
    mapChoice.replaceChildren(...[...shown.querySelectorAll("g.map")].map((g, k) => {
      const option = document.createElement("option");
      option.value = k;
      option.textContent = g.dataset.map ?? `map ${k + 1}`;
      return option;
    }));
    for (const button of zoomButtons) button.disabled = false;
    applyZoom();
  }

  function applyZoom() {
    const svg = pictureView.querySelector("svg");
    if (svg === null) return;
    const width = Number(svg.getAttribute("width")) || 960;
    svg.style.width = zoom === 0 ? "100%" : `${Math.round(width * zoom)}px`;
    $("zoom-fit").setAttribute("aria-pressed", String(zoom === 0));
  }
  $("zoom-fit").addEventListener("click", () => {
    zoom = 0;
    applyZoom();
  });
  const zoomBy = (factor) => {
    const svg = pictureView.querySelector("svg");
    if (svg === null) return;
    const width = Number(svg.getAttribute("width")) || 960;
    const now = zoom === 0 ? svg.getBoundingClientRect().width / width : zoom;
    zoom = Math.min(8, Math.max(0.25, now * factor));
    applyZoom();
  };
  $("zoom-in").addEventListener("click", () => zoomBy(1.25));
  // Scrolls the picture so that `element` stands in view (at the top, or
  // about a third of the way down for a waypoint).
  function showInPicture(element, top) {
    const box = element.getBoundingClientRect();
    const area = pictureScroll.getBoundingClientRect();
    pictureScroll.scrollTop += box.top - area.top - (top ? 4 : area.height / 3);
    if (!top) pictureScroll.scrollLeft += box.left - area.left - area.width / 2;
  }
  mapChoice.addEventListener("change", () => {
    const panel = pictureView.querySelectorAll("g.map")[Number(mapChoice.value)];
    if (panel) showInPicture(panel, true);
  });
  // Marks the waypoints of line `n` and, when asked, brings them into view.
  function pickLine(n, scroll) {
    for (const old of pictureView.querySelectorAll("circle.picked")) old.classList.remove("picked");
    const circles = pictureView.querySelectorAll(`circle[data-line="${n}"]`);
    for (const circle of circles) circle.classList.add("picked");
    if (scroll && circles.length > 0) showInPicture(circles[0], false);
  }
  $("zoom-out").addEventListener("click", () => zoomBy(0.8));

  pictureView.addEventListener("mouseover", (event) => {
    const circle = event.target.closest("circle[data-line]");
    // The page shows a waypoint's title itself, at once, in place of the
    // browser's late tooltip: the title moves into the circle's data.
    const title = circle?.querySelector("title");
    if (title) {
      circle.dataset.title = title.textContent;
      title.remove();
    }
    if (!circle?.dataset.title) {
      pictureTip.hidden = true;
      return;
    }
    pictureTip.textContent = circle.dataset.title;
    pictureTip.hidden = false;
    const box = circle.getBoundingClientRect();
    const area = pictureScroll.getBoundingClientRect();
    const x = box.right - area.left + pictureScroll.scrollLeft + 6;
    const y = box.top - area.top + pictureScroll.scrollTop - pictureTip.offsetHeight - 4;
    pictureTip.style.left = `${Math.max(0, Math.min(x, pictureScroll.scrollWidth - pictureTip.offsetWidth - 4))}px`;
    pictureTip.style.top = `${Math.max(pictureScroll.scrollTop, y)}px`;
  });
  pictureView.addEventListener("mouseleave", () => {
    pictureTip.hidden = true;
  });
  // A click on a waypoint selects its statement's line, as a warning's
  // entry does, and marks the waypoint.
  pictureView.addEventListener("click", (event) => {
    const circle = event.target.closest("circle[data-line]");
    if (circle === null) return;
    pickLine(Number(circle.dataset.line), false);
    selectIn(last?.lines ?? input, Number(circle.dataset.line));
  });

  svgButton.addEventListener("click", () => {
    if (picture !== null) save(picture.blob, picture.name);
  });

  // Selects line `n` (from 1) of the text the messages name and scrolls it
  // into view.
  // A warning's entry also marks its waypoint in the picture.
  function selectLine(n) {
    selectIn(last?.lines ?? input, n);
    pickLine(n, true);
  }
  // Selects line `n` (from 1) of the text that `field` shows. Where the
  // field shows only part of a large text, it first shows the lines around
  // line `n`, read from the text itself.
  async function selectIn(field, n) {
    const part = windows.get(field);
    if (part !== undefined) {
      if ((n < part.first || n >= part.first + part.shown) && part.index !== null && n <= part.lines) {
        const k = Math.floor((n - 1) / tools.indexEvery);
        const offset = part.index[k];
        const end = Math.min(part.blob.size, offset + tools.headBytes);
        const shown = tools.window(new Uint8Array(await part.blob.slice(offset, end).arrayBuffer()), end === part.blob.size);
        field.value = shown.text;
        part.first = k * tools.indexEvery + 1;
        part.shown = shown.lines;
        part.note.textContent = `${part.about}: lines ${count(part.first)} to ${count(part.first + part.shown - 1)} ` +
          `of ${count(part.lines)} are shown.`;
      }
      if (n < part.first || n >= part.first + part.shown) {
        progress.textContent = `Line ${count(n)} is past the part of the text shown.`;
        return;
      }
      n = n - part.first + 1;
    }
    const text = field.value;
    let start = 0;
    for (let k = 1; k < n && start >= 0; ++k) {
      start = text.indexOf("\n", start);
      if (start >= 0) ++start;
    }
    if (start < 0) {
      progress.textContent = `Line ${count(n)} is past the end of the text.`;
      return;
    }
    let end = text.indexOf("\n", start);
    if (end < 0) end = text.length;
    field.focus();
    field.setSelectionRange(start, end);
    // Scroll so that the line stands about a third of the way down.
    const lineHeight = parseFloat(getComputedStyle(field).lineHeight) || 16;
    field.scrollTop = Math.max(0, (n - 1) * lineHeight - field.clientHeight / 3);
  }

  tidyButton.addEventListener("click", run);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      run();
    }
  });

  copyButton.addEventListener("click", async () => {
    try {
      await navigator.clipboard.writeText(output.value);
      progress.textContent = "Output copied.";
    } catch {
      output.focus();
      output.select();
      progress.textContent = document.execCommand("copy") ? "Output copied." : "Select the output and copy it.";
    }
  });

  // Downloads `blob` as the file `name`.
  function save(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    // The download reads the bytes after the click: the address is kept
    // for a while, as a large output takes a while to write.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
  downloadButton.addEventListener("click", () => {
    if (last !== null) save(last.blob, last.name);
  });

  // The help folds away on Escape or a click elsewhere.
  const help = $("help");
  document.addEventListener("click", (event) => {
    if (help.open && !help.contains(event.target)) help.open = false;
  });
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && help.open) {
      help.open = false;
      help.querySelector("summary").focus();
    }
  });

  // Tabs: one panel shown at a time; the arrow keys move between them.
  const tabs = [...document.querySelectorAll("[role=tab]")];
  function choose(tab) {
    for (const other of tabs) {
      const on = other === tab;
      other.setAttribute("aria-selected", String(on));
      other.tabIndex = on ? 0 : -1;
      $(other.getAttribute("aria-controls")).hidden = !on;
    }
    $("picture-tools").hidden = tab.id !== "picture-tab";
  }
  for (const tab of tabs) {
    tab.addEventListener("click", () => choose(tab));
    tab.addEventListener("keydown", (event) => {
      const step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
      if (step === 0) return;
      event.preventDefault();
      const next = tabs[(tabs.indexOf(tab) + step + tabs.length) % tabs.length];
      choose(next);
      next.focus();
    });
  }
})();
