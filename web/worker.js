// What the page and its worker share: the run's result made ready to show
// (the start of a large output, its download, the view of what the run
// changed) and the worker's side of a tidy off the page's thread. The page
// calls traksortTools() for a small input and starts the worker from the
// sources of traksortCore (traksort-page.js) and of this function, as a
// page opened from a file may not start a worker from a file.
function traksortTools() {
  "use strict";

  // A text larger than this is not put whole into a text field: only its
  // first lines, up to `headBytes`, are.
  const showLimit = 1 << 20;
  const headBytes = 64 << 10;
  // The view of the changes lists at most this many rows.
  const mostRows = 5000;
  // Lines of context around each change in the view.
  const context = 3;
  // Every this many lines, where the line starts (a text field shows a
  // large text's lines from one of those places on).
  const indexEvery = 256;
  // A picture larger than this (some 8,000 waypoints) is not drawn in the
  // page, only downloaded: the page would be slow to answer with it.
  const drawLimit = 2 << 20;

  const decoder = new TextDecoder();

  // The start of `bytes` that a text field shows: all of it when it is
  // small, else its lines up to about headBytes (cut after a line end, so
  // that no character is cut either).
  function head(bytes) {
    if (bytes.length <= showLimit) return { text: decoder.decode(bytes), whole: true, lines: 0 };
    let end = bytes.lastIndexOf(10, headBytes - 1) + 1;
    if (end === 0) end = headBytes;
    let lines = 0;
    for (let at = bytes.indexOf(10); at >= 0 && at < end; at = bytes.indexOf(10, at + 1)) ++lines;
    return { text: decoder.decode(bytes.subarray(0, end)), whole: false, lines };
  }

  function isUtf8(bytes) {
    try {
      new TextDecoder("utf-8", { fatal: true }).decode(bytes);
      return true;
    } catch {
      return false;
    }
  }

  // The lines of the texts `a` and `b`: each line's start and end (without
  // its LF and a carriage return before it), and a number per distinct
  // content, shared by both texts. Lines end at LF, as the messages count
  // them. A content is told by two 32-bit hashes of it together (and its
  // length), in a table of its own: safe enough for a view, and fast on
  // millions of lines.
  function lineTable(a, b) {
    const countLines = (bytes) => {
      let n = 0;
      for (let at = bytes.indexOf(10); at >= 0; at = bytes.indexOf(10, at + 1)) ++n;
      return bytes.length > 0 && bytes[bytes.length - 1] !== 10 ? n + 1 : n;
    };
    const lineCounts = [countLines(a), countLines(b)];
    const total = lineCounts[0] + lineCounts[1];
    let size = 1 << 10;
    while (size < 2 * total) size *= 2;
    const mask = size - 1;
    // Per slot: the two hashes and the number + 1 (0 for a free slot), side
    // by side, so that a look-up reads one place of memory.
    const table = new Int32Array(3 * size);
    let distinct = 0;

    function side(bytes, n) {
      const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      const starts = new Int32Array(n);
      const ends = new Int32Array(n);
      const ids = new Int32Array(n);
      let crlf = 0;
      let lf = 0;
      let start = 0;
      for (let line = 0; line < n; ++line) {
        let next = bytes.indexOf(10, start);
        let end = next < 0 ? bytes.length : next;
        next = next < 0 ? bytes.length : next + 1;
        if (end < next) {
          if (end > start && bytes[end - 1] === 13) {
            --end;
            ++crlf;
          } else {
            ++lf;
          }
        }
        let h1 = 0x9747b28c ^ (end - start);
        let h2 = 0x3c6ef372 + (end - start);
        let k = start;
        for (; k + 4 <= end; k += 4) {
          const w = view.getUint32(k, true);
          h1 = Math.imul(h1 ^ w, 0x5bd1e995);
          h1 ^= h1 >>> 15;
          h2 = Math.imul(h2 + w, 0x27d4eb2d);
          h2 ^= h2 >>> 13;
        }
        for (; k < end; ++k) {
          h1 = Math.imul(h1 ^ bytes[k], 0x5bd1e995);
          h2 = Math.imul(h2 + bytes[k], 0x27d4eb2d);
        }
        h1 = Math.imul(h1 ^ (h1 >>> 16), 0x85ebca6b);
        h1 ^= h1 >>> 13;
        h2 = Math.imul(h2 ^ (h2 >>> 16), 0xc2b2ae35);
        h2 ^= h2 >>> 16;
        let slot = (h1 ^ Math.imul(h2, 0x9e3779b1)) & mask;
        while (table[3 * slot + 2] !== 0 && (table[3 * slot] !== h1 || table[3 * slot + 1] !== h2)) slot = (slot + 1) & mask;
        if (table[3 * slot + 2] === 0) {
          table[3 * slot] = h1;
          table[3 * slot + 1] = h2;
          table[3 * slot + 2] = ++distinct;
        }
        starts[line] = start;
        ends[line] = end;
        ids[line] = table[3 * slot + 2] - 1;
        start = next;
      }
      return { starts, ends, ids, crlf, lf };
    }
    const left = side(a, lineCounts[0]);
    const right = side(b, lineCounts[1]);
    return { a: left, b: right, distinct };
  }

  // The edit script from line numbers `a` to `b` as runs [op, count, ...]
  // (op 0 same, 1 removed, 2 added): common lines first and last, then
  // lines that occur once on each side matched in order (the longest
  // increasing run of them), and between those the same again; a small
  // part without such lines gets the longest common subsequence, a large
  // one is given as removed and added whole.
  function editScript(a, b, distinct) {
    const runs = [];
    const put = (op, count) => {
      if (count === 0) return;
      if (runs.length > 0 && runs[runs.length - 2] === op) runs[runs.length - 1] += count;
      else runs.push(op, count);
    };
    const countA = new Int32Array(distinct);
    const countB = new Int32Array(distinct);
    const whereB = new Int32Array(distinct);
    const seen = new Int32Array(distinct);
    let stamp = 0;

    function uniquePairs(a0, a1, b0, b1) {
      ++stamp;
      for (let i = a0; i < a1; ++i) {
        const id = a[i];
        if (seen[id] !== stamp) {
          seen[id] = stamp;
          countA[id] = 0;
          countB[id] = 0;
        }
        ++countA[id];
      }
      for (let j = b0; j < b1; ++j) {
        const id = b[j];
        if (seen[id] !== stamp) continue;
        ++countB[id];
        whereB[id] = j;
      }
      const pairs = [];
      for (let i = a0; i < a1; ++i) {
        const id = a[i];
        if (countA[id] === 1 && countB[id] === 1) pairs.push(i, whereB[id]);
      }
      return pairs;
    }

    // The longest run of pairs increasing on both sides (patience sorting).
    function increasing(pairs) {
      const k = pairs.length / 2;
      const tails = [];
      const before = new Int32Array(k);
      for (let p = 0; p < k; ++p) {
        const j = pairs[2 * p + 1];
        let lo = 0;
        let hi = tails.length;
        while (lo < hi) {
          const mid = (lo + hi) >> 1;
          if (pairs[2 * tails[mid] + 1] < j) lo = mid + 1;
          else hi = mid;
        }
        before[p] = lo > 0 ? tails[lo - 1] : -1;
        tails[lo] = p;
      }
      const chosen = [];
      for (let p = tails.length ? tails[tails.length - 1] : -1; p >= 0; p = before[p]) chosen.push(p);
      return chosen.reverse().map((p) => [pairs[2 * p], pairs[2 * p + 1]]);
    }

    function common(a0, a1, b0, b1) {
      const m = a1 - a0;
      const n = b1 - b0;
      const table = new Uint32Array((m + 1) * (n + 1));
      for (let i = m - 1; i >= 0; --i) {
        for (let j = n - 1; j >= 0; --j) {
          table[i * (n + 1) + j] = a[a0 + i] === b[b0 + j]
            ? table[(i + 1) * (n + 1) + j + 1] + 1
            : Math.max(table[(i + 1) * (n + 1) + j], table[i * (n + 1) + j + 1]);
        }
      }
      let i = 0;
      let j = 0;
      while (i < m && j < n) {
        if (a[a0 + i] === b[b0 + j]) {
          put(0, 1);
          ++i;
          ++j;
        } else if (table[(i + 1) * (n + 1) + j] >= table[i * (n + 1) + j + 1]) {
          put(1, 1);
          ++i;
        } else {
          put(2, 1);
          ++j;
        }
      }
      put(1, m - i);
      put(2, n - j);
    }

    function part(a0, a1, b0, b1, depth) {
      let same = 0;
      while (a0 < a1 && b0 < b1 && a[a0] === b[b0]) ++a0, ++b0, ++same;
      put(0, same);
      let tail = 0;
      while (a1 > a0 && b1 > b0 && a[a1 - 1] === b[b1 - 1]) --a1, --b1, ++tail;
      if (a0 === a1 || b0 === b1) {
        put(1, a1 - a0);
        put(2, b1 - b0);
      } else {
        const anchors = depth < 32 ? increasing(uniquePairs(a0, a1, b0, b1)) : [];
        if (anchors.length > 0) {
          let i = a0;
          let j = b0;
          for (const [ai, bj] of anchors) {
            part(i, ai, j, bj, depth + 1);
            put(0, 1);
            i = ai + 1;
            j = bj + 1;
          }
          part(i, a1, j, b1, depth + 1);
        } else if ((a1 - a0 + 1) * (b1 - b0 + 1) <= 1 << 20) {
          common(a0, a1, b0, b1);
        } else {
          put(1, a1 - a0);
          put(2, b1 - b0);
        }
      }
      put(0, tail);
    }

    part(0, a.length, 0, b.length, 0);
    // In each stretch of changes the removed lines come first.
    const tidy = [];
    for (let k = 0; k < runs.length; ) {
      if (runs[k] === 0) {
        tidy.push(0, runs[k + 1]);
        k += 2;
        continue;
      }
      let removed = 0;
      let added = 0;
      for (; k < runs.length && runs[k] !== 0; k += 2) {
        if (runs[k] === 1) removed += runs[k + 1];
        else added += runs[k + 1];
      }
      if (removed > 0) tidy.push(1, removed);
      if (added > 0) tidy.push(2, added);
    }
    return tidy;
  }

  // The byte offsets of lines 1, 1 + indexEvery, 1 + 2 * indexEvery, ...
  function lineIndex(starts) {
    const index = new Float64Array(Math.ceil(starts.length / indexEvery));
    for (let k = 0; k < index.length; ++k) index[k] = starts[k * indexEvery];
    return index;
  }

  // The lines of `bytes` from line `first` (from 1, at offset `index[k]` for
  // first = k * indexEvery + 1) on, for about headBytes: their text and
  // their count. `bytes` holds the text from that offset on (or all of it,
  // when it ends sooner).
  function window(bytes, atEnd) {
    let end = bytes.length;
    if (!atEnd || bytes.length > headBytes) {
      end = bytes.lastIndexOf(10, Math.min(bytes.length, headBytes) - 1) + 1;
      if (end === 0) end = Math.min(bytes.length, headBytes);
    }
    let lines = 0;
    for (let at = bytes.indexOf(10); at >= 0 && at < end; at = bytes.indexOf(10, at + 1)) ++lines;
    if (end > 0 && bytes[end - 1] !== 10) ++lines;
    return { text: decoder.decode(bytes.subarray(0, end)), lines };
  }

  // What the run changed, from the input's bytes to the output's, as rows
  // for a view of both side by side: [kind, input line, its text, output
  // line, its text], kind "same", "changed", "removed", "added" or "skip"
  // (unchanged lines left out; the line fields then hold their count). Lines
  // are compared without their line ends; how those changed is said apart.
  function changes(input, output) {
    const { a, b, distinct } = lineTable(input, output);
    const script = editScript(a.ids, b.ids, distinct);
    const text = (side, bytes, k) => decoder.decode(bytes.subarray(side.starts[k], side.ends[k]));
    const rows = [];
    let removed = 0;
    let added = 0;
    let cut = false; // rows left out for want of room
    const put = (row) => {
      if (rows.length < mostRows) rows.push(row);
      else cut = true;
    };
    const same = (i, j) => put(["same", i + 1, text(a, input, i), j + 1, text(b, output, j)]);
    let i = 0;
    let j = 0;
    for (let k = 0; k < script.length; k += 2) {
      const op = script[k];
      const count = script[k + 1];
      if (op === 0) {
        // Context after the previous change and before the next one.
        const after = k > 0 ? Math.min(context, count) : 0;
        const before = k + 2 < script.length ? Math.min(context, count - after) : 0;
        for (let c = 0; c < after; ++c) same(i + c, j + c);
        if (count > after + before) put(["skip", count - after - before, "", 0, ""]);
        for (let c = count - before; c < count; ++c) same(i + c, j + c);
        i += count;
        j += count;
        continue;
      }
      const r = op === 1 ? count : 0;
      const d = op === 1 && script[k + 2] === 2 ? script[k + 3] : op === 2 ? count : 0;
      if (op === 1 && script[k + 2] === 2) k += 2;
      removed += r;
      added += d;
      for (let c = 0; c < Math.max(r, d) && !cut; ++c) {
        const left = c < r;
        const right = c < d;
        put([left && right ? "changed" : left ? "removed" : "added",
          left ? i + c + 1 : 0, left ? text(a, input, i + c) : "",
          right ? j + c + 1 : 0, right ? text(b, output, j + c) : ""]);
      }
      i += r;
      j += d;
    }
    const ends = (side) => (side.crlf && side.lf ? "mixed" : side.crlf ? "CR LF" : side.lf ? "LF" : "");
    return {
      rows,
      complete: !cut,
      removed,
      added,
      inputIndex: lineIndex(a.starts),
      outputIndex: lineIndex(b.starts),
      inputLines: a.starts.length,
      outputLines: b.starts.length,
      inputEnds: ends(a),
      outputEnds: ends(b),
    };
  }

  // True when every tag of the SVG text `svg` is one of a drawing's, with
  // no handler, link or style among its attributes: only such a picture
  // is put into the page (the text between tags holds no '<', as the
  // writer escapes it).
  const drawingTags = new Set(["svg", "g", "rect", "path", "polyline", "polygon", "line", "circle", "ellipse",
    "text", "tspan", "title", "desc", "defs", "marker", "lineargradient", "radialgradient", "stop", "clippath"]);
  function drawable(svg) {
    const tag = /<(\/?)([^\s>/]*)([^>]*)>/g;
    for (let m = tag.exec(svg); m !== null; m = tag.exec(svg)) {
      const name = m[2].toLowerCase();
      if (name.startsWith("?") || (m[1] === "/" && drawingTags.has(name))) continue;
      if (!drawingTags.has(name)) return false;
      const names = m[3].replace(/"[^"]*"|'[^']*'/g, "").replace(/\/$/, "");
      if (/(^|\s)(on|[\w:-]*href|style)/i.test(names) || /[<]/.test(names)) return false;
    }
    return true;
  }

  // The run's result `r` on `input`, ready to show: the start of the output
  // (all of it when small), whether it is UTF-8, its bytes as a Blob for the
  // download, and the changes; `times` gets how long each step took (ms).
  function finish(input, r, times = {}) {
    let t = performance.now();
    const lap = (name) => {
      const now = performance.now();
      times[name] = Math.round(now - t);
      t = now;
    };
    const result = {
      report: r.report,
      warnings: r.warnings,
      status: r.status,
      size: r.output.length,
      head: head(r.output),
      utf8: isUtf8(r.output),
      times,
    };
    lap("check");
    result.changes = changes(input, r.output);
    lap("compare");
    if (r.svg) {
      const svg = typeof r.svg === "string" ? r.svg : decoder.decode(r.svg);
      result.picture = {
        text: svg.length <= drawLimit && drawable(svg) ? svg : null,
        large: svg.length > drawLimit,
        maps: (svg.match(/<g class="map"/g) || []).length,
        waypoints: (svg.match(/<circle\b[^>]*\bdata-line=/g) || []).length,
        blob: new Blob([svg], { type: "image/svg+xml" }),
      };
    }
    lap("picture");
    result.blob = new Blob([r.output], { type: "application/octet-stream" });
    lap("blob");
    return result;
  }

  // Runs `tidy` on `input` and makes the result ready to show.
  async function tidyAndFinish(tidy, input, options, times = {}, stage = () => {}) {
    const t = performance.now();
    const r = await tidy(input, options);
    times.tidy = Math.round(performance.now() - t);
    stage("comparing");
    return finish(input, r, times);
  }

  // The worker's side: each message {id, bytes or file, options} is
  // answered with {id, stage} notes as the work goes on, then {id, result}
  // (or {id, error}).
  function serve(tidy) {
    self.onmessage = async (event) => {
      const { id, bytes, file, options } = event.data;
      const stage = (name) => self.postMessage({ id, stage: name });
      try {
        let input = bytes;
        const times = {};
        if (file) {
          stage("reading");
          const t = performance.now();
          input = new Uint8Array(await file.arrayBuffer());
          times.read = Math.round(performance.now() - t);
        }
        stage("tidying");
        const result = await tidyAndFinish(tidy, input, options, times, stage);
        self.postMessage({ id, result });
      } catch (error) {
        self.postMessage({ id, error: String(error) });
      }
    };
    self.postMessage({ ready: true });
  }

  return { showLimit, headBytes, indexEvery, head, window, changes, drawable, tidyAndFinish, serve };
}
