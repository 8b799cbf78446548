// Put after the module's code: tidy(bytes, options), the run of
// `traksort [--fix|-i] NAME [INCREMENT]` on the bytes, as the command line
// runs it on a file of those bytes. traksort.mjs exports it; the page's
// script returns it from traksortCore().

const modes = { snippet: 0, fix: 1, script: 2 };
let instance; // the module, made once, on the first call

// Copies a terminated string into the module's memory; free it after.
function cstring(m, text) {
  const bytes = new TextEncoder().encode(text);
  const at = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, at);
  m.HEAPU8[at + bytes.length] = 0;
  return at;
}

/**
 * Tidies `bytes` as the command line tidies a file of them.
 * @param {Uint8Array} bytes the input, as the file holds it
 * @param {{increment?: string|number, mode?: "snippet"|"fix"|"script", name?: string, svg?: boolean}} options
 *   the increment word (none when empty), the kind of run, the input's
 *   name as the messages give it (default "snippet.qc"), and whether to
 *   draw the picture of the waypoints that --svg writes
 * @returns {Promise<{output: Uint8Array, report: string, warnings: string, status: number, svg?: string}>}
 *   the output bytes, standard output's and standard error's texts (read as
 *   UTF-8), the exit status, and when asked for the picture: the bytes that
 *   `--svg NAME` writes, as text (they are always UTF-8)
 */
async function tidy(bytes, options = {}) {
  if (!(bytes instanceof Uint8Array)) throw new TypeError("tidy: the input must be a Uint8Array");
  const mode = modes[options.mode ?? "snippet"];
  if (mode === undefined) throw new RangeError(`tidy: unknown mode ${options.mode}`);
  instance ??= createTraksort();
  const m = await instance;
  const input = m._malloc(bytes.length || 1);
  m.HEAPU8.set(bytes, input);
  const increment = cstring(m, options.increment == null ? "" : String(options.increment));
  const name = cstring(m, options.name ?? "snippet.qc");
  const result = m._traksort_tidy(input, bytes.length, increment, mode, name, options.svg ? 1 : 0);
  m._free(name);
  m._free(increment);
  m._free(input);
  if (result === 0) throw new RangeError("tidy: out of memory");
  // The memory may have grown during the run: its view is taken afresh.
  const view = (at, size) => m.HEAPU8.subarray(at, at + size);
  const text = (at, size) => new TextDecoder().decode(view(at, size));
  const out = {
    output: view(m._traksort_output(result), m._traksort_output_size(result)).slice(),
    report: text(m._traksort_report(result), m._traksort_report_size(result)),
    warnings: text(m._traksort_warnings(result), m._traksort_warnings_size(result)),
    status: m._traksort_status(result),
  };
  if (options.svg) out.svg = text(m._traksort_svg(result), m._traksort_svg_size(result));
  m._traksort_free(result);
  return out;
}
