// The page's way into the core: tidy() of src/inmemory.h behind plain C
// functions that JavaScript calls on the module's memory. traksort.mjs
// wraps them in its own tidy(bytes, options).
#include <emscripten/emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "inmemory.h"

extern "C" {

/// Runs tidy() on `size` bytes at `bytes` with the increment word, the mode
/// (0 snippet, 1 --fix, 2 the whole script), the input name and whether the
/// picture is wanted (not 0: yes). Returns the result, for the accessors
/// below and traksort_free; null when there was no memory for it.
EMSCRIPTEN_KEEPALIVE TidyResult* traksort_tidy(const char* bytes, std::size_t size, const char* increment, int mode,
                                               const char* name, int svg) {
  try {
    TidyOptions options;
    options.increment = increment;
    options.mode = mode == 1 ? Mode::fix : mode == 2 ? Mode::script : Mode::snippet;
    options.name = name;
    options.svg = svg != 0;
    return new TidyResult(tidy(std::string_view(bytes, size), options));
  } catch (...) {
    return nullptr;
  }
}

EMSCRIPTEN_KEEPALIVE const char* traksort_output(const TidyResult* r) { return r->output.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t traksort_output_size(const TidyResult* r) { return r->output.size(); }
EMSCRIPTEN_KEEPALIVE const char* traksort_report(const TidyResult* r) { return r->report.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t traksort_report_size(const TidyResult* r) { return r->report.size(); }
EMSCRIPTEN_KEEPALIVE const char* traksort_warnings(const TidyResult* r) { return r->warnings.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t traksort_warnings_size(const TidyResult* r) { return r->warnings.size(); }
EMSCRIPTEN_KEEPALIVE const char* traksort_svg(const TidyResult* r) { return r->svg.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t traksort_svg_size(const TidyResult* r) { return r->svg.size(); }
EMSCRIPTEN_KEEPALIVE int traksort_status(const TidyResult* r) { return r->status; }
EMSCRIPTEN_KEEPALIVE void traksort_free(TidyResult* r) { delete r; }
}
