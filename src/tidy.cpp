#include "tidy.h"

#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "dostext.h"
#include "escape.h"
#include "lint.h"
#include "options.h"
#include "snippet.h"
#include "waypoints.h"

std::atomic<std::size_t> gFailedRequest{0};

namespace {

const char* const pgmname = "TRAKSORT - cleans waypoint snippets for use in VORNAK's KORVEN.QC";
const char* const copyright = "Copyright (c) 2026 The TRAKSORT Authors.  MIT License.";

constexpr char kVersion[] = TRAKSORT_VERSION;

const char kHelp[] =
    "Tidies a waypoint snippet into the input name with \".out\" for its extension.\n"
    "  infile.ext    the snippet; - reads standard input, writes standard output\n"
    "  increment     1 to 9: renumber each team from 0 in steps of it\n"
    "  -o NAME       write the output to NAME; -o - writes standard output\n"
    "  -q, --quiet   no report on standard output; errors on standard error\n"
    "  --check       only warn of what the output would not keep as written;\n"
    "                no file is made; status 1 when there is a warning\n"
    "  --fix         write each statement as its author meant it; keep comments\n"
    "  -h, --help    this help\n"
    "  --version     the version\n"
    "  --            ends the options: a name after it may begin with -\n\n";

void usage(Console& con) { complain(con, "Usage: %s <infile.ext> [<increment>]\n\n", "TRAKSORT"); }

// Reserves the table: room for the statements an input of `bytes` is
// likely to hold, else MAXPOINTS. Room for the hint that cannot be had is no
// failure, as the table can still grow to what the input needs.
void reservetable(std::vector<WP>& wp, std::uintmax_t bytes) {
  const std::size_t hint = tablehint(bytes);
  if (hint > MAXPOINTS) {
    try {
      wp.reserve(hint);
      return;
    } catch (const std::bad_alloc&) {
      // Fall back to the usual start; the run fails only when growing does.
    }
  }
  wp.reserve(MAXPOINTS);
}

// Writes the warnings (and, unless only warnings are asked for, the notes)
// on standard error.
void printwarnings(Console& con, const std::string& inname, const Lint& lint, bool notes) {
  const LintFound& f = lint.found;
  const std::string name = escaped(inname);
  for (const Warning& w : f.warnings) {
    if (w.note && !notes) continue;
    tell(con, "%s:%llu: %s: %s\n", name.c_str(), static_cast<unsigned long long>(w.line),
         w.note ? "note: fixed" : "warning", w.text.c_str());
  }
  if (f.more > 0) {
    tell(con, "%s: warning: %llu more warning%s not shown\n", name.c_str(), static_cast<unsigned long long>(f.more),
         f.more == 1 ? "" : "s");
  }
  if (notes && f.morenotes > 0) {
    tell(con, "%s: note: %llu more note%s not shown\n", name.c_str(), static_cast<unsigned long long>(f.morenotes),
         f.morenotes == 1 ? "" : "s");
  }
}

// The output name: -o NAME, else standard output for the input "-", else
// the name made from the input's.
std::string outputof(const Options& opt) {
  if (opt.outname) return opt.output;
  return opt.inname == kStandardStream ? kStandardStream : outputname(opt.inname);
}

// Gives up the output; says so when what the run made of it cannot be
// removed, as that is a partial file the user must remove.
void discard(Console& con, Files& files) {
  std::string left;
  if (!files.abandonoutput(left))
    tell(con, "traksort: %s: cannot remove the incomplete output\n", escaped(left).c_str());
}

// The run after the banner, as far as it concerns files.
int tidyfiles(Console& con, const Options& opt, bool tostdout, Files& files, const ReadSplit& split) {
  // The increment: read only when it is the one word after the input name.
  int numinc = 0;
  std::uint64_t warnings = 0;
  if (opt.rest.size() == 1) {
    const char* word = opt.rest[0].c_str();
    if (!isincrement(word)) {
      syncconsole(con);
      tell(con, "traksort: warning: increment '%s' is not a number; not renumbering\n", escaped(word).c_str());
      ++warnings;
    }
    numinc = readincrement(word);
    if (numinc < 0) {
      complain(con, "Renumbering increment must be 1 to 9.  Not renumbering.\n");
      numinc = 0;
    }
  } else if (opt.rest.size() > 1) {
    syncconsole(con);
    tell(con, "traksort: warning: arguments after the increment are ignored, and so is the increment\n");
    ++warnings;
  }
  if (numinc != 0) report(con, "\nWaypoints will be renumbered in increments of %d.\n", numinc);

  const std::string& inname = opt.inname;
  const bool fromstdin = inname == kStandardStream;
  const std::string outname = outputof(opt);
  // Trouble (a file that cannot be opened or read) is status 2 for a check,
  // so that it tells a broken run from warnings.
  const int trouble = opt.check ? 2 : 1;

  try {
    InputKind kind;
    if (!files.openinput(inname, kind) || (!fromstdin && kind.folder)) {
      complain(con, "Unable to open input file %s.\n\n", inname.c_str());
      tellreason(con, inname, kind.folder ? EISDIR : files.error());
      return trouble;
    }
    if (!opt.check) {
      if (files.isinput(inname, outname, tostdout)) {
        complain(con, "Unable to open output file %s: it is the input file.\n\n", outname.c_str());
        return 1;
      }
      if (!files.openoutput(outname, tostdout)) {
        complain(con, "Unable to open output file %s.\n\n", outname.c_str());
        tellreason(con, outname, files.error());
        return 1;
      }
    }

    std::vector<WP> wp;
    reservetable(wp, kind.size);
    DosReader in = files.reader();
    std::optional<DosWriter> out;
    if (!opt.check) out.emplace(files.writer());
    Lint lint;
    FixTable fix;
    if (opt.fix) lint.fix = &fix;
    const bool read = readsnippet(in, out ? &*out : nullptr, wp, &lint, split);
    files.closeinput();
    if (in.ctrlz) {
      // What lies past the end mark: what was read of it, and the rest of
      // a file whose size is known.
      const std::uintmax_t unread = kind.size > in.taken ? kind.size - in.taken : 0;
      if (!in.whiteafterz || unread > 0) lintctrlz(lint, in.afterz + unread);
    }
    // The warnings, once: after the ordering, which lets them name twins
    // and the numbers statements are written with, or before the run ends
    // for want of memory for it.
    bool told = false;
    const auto tellwarnings = [&] {
      if (told) return;
      told = true;
      const bool nostatement = read && !lint.at.afterfirst;
      warnings += warningcount(lint) + (nostatement ? 1 : 0);
      if (!lint.found.warnings.empty() || lint.found.more > 0 || nostatement) {
        syncconsole(con);
        printwarnings(con, inname, lint, !opt.check);
        if (nostatement) tell(con, "%s: warning: no %s statement\n", inname.c_str(), kMarker);
      }
    };
    std::vector<std::uint32_t> order;
    if (read) {
      try {
        order = orderpoints(wp.data(), wp.size());
        lintordered(lint, wp.data(), order.data(), order.size(), numinc);
      } catch (const std::bad_alloc&) {
        tellwarnings();
        if (!opt.check) report(con, "\n%zu waypoints read.  Sorting...\n", wp.size());
        throw;
      }
    }
    tellwarnings();
    if (!read) {
      discard(con, files);
      complain(con, "Unable to read input file %s.\n\n", inname.c_str());
      tellreason(con, inname, in.error);
      return trouble;
    }
    if (opt.check) return warnings > 0 ? 1 : 0;
    report(con, "\n%zu waypoints read.  Sorting...\n", wp.size());

    writesnippet(*out, wp, order, numinc, opt.fix ? &fix : nullptr);
    // The error of the first step that failed: the writes, the commit, or
    // standard output that was closed when the run began.
    int error = 0;
    if (!flushtext(*out)) {
      error = out->error != 0 ? out->error : EIO;
    } else if (!files.commitoutput()) {
      error = files.error() != 0 ? files.error() : EIO;
    } else if (tostdout && con.stdoutclosed) {
      error = EBADF;
    }
    if (error != 0) {
      discard(con, files);
      complain(con, "Unable to write output file %s.\n\n", outname.c_str());
      tellreason(con, outname, error);
      return 1;
    }
    report(con, "\n%zu sorted/renumbered waypoints written to %s\n\n", wp.size(), outname.c_str());
    return 0;
  } catch (const std::bad_alloc&) {
    discard(con, files);
    complain(con, "Unable to allocated %zu bytes for waypoints.\n", gFailedRequest.load());
    return trouble;
  }
}

}  // namespace

int runcommand(Console& con, const std::vector<std::string>& argv, Files& files, const ReadSplit& split) {
  const Options opt = readoptions(std::vector<std::string>(argv.begin() + (argv.empty() ? 0 : 1), argv.end()));
  if (opt.version) {
    report(con, "TRAKSORT %s\n%s\n", kVersion, copyright);
    return 0;
  }
  // The output goes to standard output for "-", and for a name that leads to
  // the file standard output is already open on (such as /dev/stdout).
  const std::string outname = outputof(opt);
  const bool tostdout =
      outname == kStandardStream || (opt.input && !opt.check && !con.stdoutclosed && files.isstandardoutput(outname));
  con.quiet = !opt.help && (opt.quiet || opt.check || tostdout);

  report(con, "%s\n%s\n\n", pgmname, copyright);
  for (const std::string& word : argv) report(con, "%s ", word.c_str());
  report(con, "\n\n");

  if (opt.help) {
    usage(con);
    report(con, "%s", kHelp);
    return 0;
  }
  if (!opt.error.empty()) {
    syncconsole(con);
    tell(con, "traksort: %s\n", escaped(opt.error).c_str());
    usage(con);
    return 1;
  }
  if (!opt.input) {
    usage(con);
    return 1;
  }
  return tidyfiles(con, opt, tostdout, files, split);
}

namespace {

// The files of tidy(): the input is the bytes given, under any name; the
// output is a string.
class MemoryFiles : public Files {
 public:
  MemoryFiles(std::string_view input, std::string& output) : input_(input), output_(output) {}
  bool openinput(const std::string& /*name*/, InputKind& kind) override {
    kind = InputKind{false, input_.size()};
    return true;
  }
  DosReader reader() override { return DosReader(input_.data(), input_.size()); }
  void closeinput() override {}
  bool isinput(const std::string& inname, const std::string& outname, bool tostdout) override {
    return !tostdout && inname == outname;
  }
  bool openoutput(const std::string& /*name*/, bool /*tostdout*/) override {
    output_.clear();
    return true;
  }
  DosWriter writer() override { return DosWriter(nullptr, &output_); }
  bool commitoutput() override { return true; }
  bool abandonoutput(std::string& /*left*/) override {
    output_.clear();
    return true;
  }

 private:
  std::string_view input_;
  std::string& output_;
};

}  // namespace

TidyResult tidy(std::string_view input, const TidyOptions& options) {
  TidyResult r;
  std::vector<std::string> argv = {"traksort"};
  if (options.mode == Mode::fix) argv.emplace_back("--fix");
  if (options.mode == Mode::script) argv.emplace_back("-i");
  argv.push_back(options.name);
  if (!options.increment.empty()) argv.push_back(options.increment);
  Console con;
  con.out = &r.report;
  con.err = &r.warnings;
  MemoryFiles files(input, r.output);
  try {
    r.status = runcommand(con, argv, files, ReadSplit{});
  } catch (const std::bad_alloc&) {
    complain(con, "Unable to allocated %zu bytes for waypoints.\n", gFailedRequest.load());
    r.status = 1;
  }
  return r;
}
