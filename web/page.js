// The page: the input (pasted, opened or dropped), the run's options, and
// what the run gave: the output, the console report and the warnings.
// The bytes of an opened file are tidied as they are; pasted text as UTF-8.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const input = $("input");
  const nameField = $("name");
  const source = $("source");
  const output = $("output");
  const report = $("report");
  const warningList = $("warnings");
  const progress = $("progress");
  const statusNote = $("status");
  const tidyButton = $("tidy");
  const copyButton = $("copy");
  const downloadButton = $("download");

  // Inputs larger than this are tidied off the page's thread.
  const workerFrom = 1 << 20;

  // The bytes of the file opened or dropped, until the text is edited.
  let opened = null;
  // The last run's output bytes and the name they are downloaded under.
  let result = null;
  let resultName = "";

  const decode = (bytes) => new TextDecoder().decode(bytes);
  const isUtf8 = (bytes) => {
    try {
      new TextDecoder("utf-8", { fatal: true }).decode(bytes);
      return true;
    } catch {
      return false;
    }
  };
  const megabytes = (n) => (n / (1 << 20)).toFixed(1);

  // The output's name as the command line makes it from the input's: the
  // first '.' of the file-name part and all after it replaced by ".out",
  // or ".out" appended. The whole script is written back under its name.
  function outputName(name, mode) {
    const base = name.slice(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1);
    if (mode === "script") return base;
    const dot = base.indexOf(".");
    return (dot < 0 ? base : base.slice(0, dot)) + ".out";
  }

  function useFile(file) {
    file.arrayBuffer().then((buffer) => {
      opened = new Uint8Array(buffer);
      nameField.value = file.name;
      input.value = decode(opened);
      source.textContent =
        `Opened ${file.name}: ${opened.length} bytes, tidied exactly as the file holds them. ` +
        "Editing the text below tidies the text instead.";
    }, (error) => {
      source.textContent = `Cannot read ${file.name}: ${error}`;
    });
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

  // The core on this thread, made on first use.
  let coreTidy = null;
  function tidyHere(bytes, options) {
    coreTidy ??= traksortCore();
    return coreTidy(bytes, options);
  }

  // The core in a worker, started on first use from the sources of
  // traksortCore and traksortWorker. Null once it is known that no worker
  // can be had here.
  let worker;
  let workerReady;
  const waiting = new Map();
  let nextId = 0;
  function startWorker() {
    const code = `"use strict";\nconst tidy = (${traksortCore})();\n(${traksortWorker})(tidy);\n`;
    const url = URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
    const w = new Worker(url);
    workerReady = new Promise((resolve, reject) => {
      w.onmessage = (event) => {
        if (event.data.ready) {
          URL.revokeObjectURL(url);
          resolve(w);
          return;
        }
        const job = waiting.get(event.data.id);
        waiting.delete(event.data.id);
        if (event.data.error) job.reject(new Error(event.data.error));
        else job.resolve(event.data.result);
      };
      w.onerror = (event) => {
        event.preventDefault();
        reject(new Error(event.message || "the worker failed"));
      };
    });
    return w;
  }
  async function tidyInWorker(bytes, options) {
    if (worker === undefined) worker = startWorker();
    const w = await workerReady;
    const id = nextId++;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      const copy = bytes.slice();
      w.postMessage({ id, bytes: copy, options }, [copy.buffer]);
    });
  }

  let running = false;
  async function run() {
    if (running) return;
    running = true;
    tidyButton.disabled = true;
    const bytes = opened ?? new TextEncoder().encode(input.value);
    const options = {
      increment: $("increment").value,
      mode: $("mode").value,
      name: nameField.value || "snippet.qc",
    };
    const started = performance.now();
    let ticker = null;
    try {
      let r;
      if (bytes.length > workerFrom && worker !== null) {
        const note = () => {
          const seconds = ((performance.now() - started) / 1000).toFixed(1);
          progress.textContent = `tidying ${megabytes(bytes.length)} MB... ${seconds} s`;
        };
        note();
        ticker = setInterval(note, 250);
        try {
          r = await tidyInWorker(bytes, options);
        } catch (error) {
          worker = null; // no worker here: this thread from now on
          progress.textContent = `No worker could be started (${error.message}); tidying on this page's thread...`;
          await new Promise((resolve) => setTimeout(resolve, 50)); // let the note show
          r = await tidyHere(bytes, options);
        }
      } else {
        if (bytes.length > workerFrom) progress.textContent = `tidying ${megabytes(bytes.length)} MB on this page's thread...`;
        r = await tidyHere(bytes, options);
      }
      show(r, options);
      const ms = Math.round(performance.now() - started);
      progress.textContent = `tidied ${bytes.length} bytes in ${ms} ms`;
    } catch (error) {
      progress.textContent = `The run failed: ${error.message}`;
    } finally {
      if (ticker !== null) clearInterval(ticker);
      running = false;
      tidyButton.disabled = false;
    }
  }

  function show(r, options) {
    result = r.output;
    resultName = outputName(options.name, options.mode);
    output.value = decode(r.output);
    report.textContent = r.report;
    statusNote.textContent = r.status === 0 ? "status 0" : `status ${r.status}: see the console`;
    statusNote.className = r.status === 0 ? "status ok" : "status failed";
    copyButton.disabled = r.output.length === 0;
    downloadButton.disabled = r.status !== 0;
    downloadButton.textContent = `Download ${resultName}`;
    $("output-note").textContent = isUtf8(r.output)
      ? ""
      : "The output holds bytes that are not UTF-8, shown as \uFFFD: the download keeps them, a copy does not.";
    showWarnings(r.warnings);
  }

  // Each line of standard error is an entry; one that names a line of the
  // input ("NAME:LINE: warning: ..." or "NAME:LINE: note: ...") is a button
  // that selects that line.
  function showWarnings(text) {
    warningList.replaceChildren();
    const lines = text.split("\n").filter((line) => line !== "");
    if (lines.length === 0) {
      const li = document.createElement("li");
      li.className = "none";
      li.textContent = "none";
      warningList.append(li);
      return;
    }
    for (const line of lines) {
      const li = document.createElement("li");
      const m = /^(.*?):(\d+): (warning|note): /.exec(line);
      if (m !== null) {
        const button = document.createElement("button");
        button.type = "button";
        button.className = `entry ${m[3]}`;
        button.textContent = line;
        button.dataset.line = m[2];
        button.addEventListener("click", () => selectLine(Number(m[2])));
        li.append(button);
      } else {
        li.className = "plain";
        li.textContent = line;
      }
      warningList.append(li);
    }
  }

  // Selects line `n` (from 1) of the input and scrolls it into view.
  function selectLine(n) {
    const text = input.value;
    let start = 0;
    for (let k = 1; k < n && start >= 0; ++k) {
      start = text.indexOf("\n", start);
      if (start >= 0) ++start;
    }
    if (start < 0) start = text.length;
    let end = text.indexOf("\n", start);
    if (end < 0) end = text.length;
    input.focus();
    input.setSelectionRange(start, end);
    // Scroll so that the line stands about a third of the way down.
    const lineHeight = parseFloat(getComputedStyle(input).lineHeight) || 16;
    input.scrollTop = Math.max(0, (n - 1) * lineHeight - input.clientHeight / 3);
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

  downloadButton.addEventListener("click", () => {
    if (result === null) return;
    const url = URL.createObjectURL(new Blob([result], { type: "application/octet-stream" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = resultName;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  });
})();
