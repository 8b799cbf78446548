#include "run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"
#include "diff.h"
#include "dostext.h"
#include "escape.h"
#include "lint.h"
#include "options.h"
#include "replacement.h"
#include "script.h"
#include "snippet.h"
#include "svg.h"
#include "walk.h"
#include "waypoints.h"

std::atomic<std::size_t> gFailedRequest{0};

void tellnomemory(Console& con) {
  complain(con, "Unable to allocated %zu bytes for waypoints.\n", gFailedRequest.load());
}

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
    "  -i, --in-place[=SUFFIX]\n"
    "                tidy whole scripts where they are: every block of statements,\n"
    "                nothing else; -iSUFFIX keeps the earlier file as NAME+SUFFIX;\n"
    "                - filters standard input to standard output\n"
    "  --diff        show what -i would change as a unified diff; no file is made;\n"
    "                status 0 for no change, 1 for a change, 2 for trouble\n"
    "  --stdin-filename NAME\n"
    "                the name warnings give standard input\n"
    "  --svg NAME    also draw the waypoints, map by map, as an SVG picture\n"
    "  -i, --diff and --check take several files, and folders (every .qc file\n"
    "  below one, hidden folders left out); a last word that is a number is the\n"
    "  increment\n"
    "  -h, --help    this help\n"
    "  --version     the version\n"
    "  --            ends the options: a name after it may begin with -\n\n";

void usage(Console& con) { complain(con, "Usage: %s <infile.ext> [<increment>]\n\n", "TRAKSORT"); }

// The usage of the runs over whole scripts, after -i, --diff or --check
// without a file.
void scriptusage(Console& con) {
  complain(con,
           "Usage: traksort -i[SUFFIX] [--stdin-filename NAME] [--svg NAME] [--] script... [increment]\n"
           "       traksort --diff [--stdin-filename NAME] [--svg NAME] [--] script... [increment]\n"
           "       traksort --check [-i] [--svg NAME] [--] file... [increment]\n"
           "Try 'traksort --help'.\n");
}

// The usage lines of the run `opt` asks for: those of the whole scripts
// after -i, --diff or --check, else the snippet's.
void usagefor(Console& con, const Options& opt) {
  if (manyinputs(opt)) {
    scriptusage(con);
  } else {
    usage(con);
  }
}

// Writes the warnings (and, unless only warnings are asked for, the notes)
// on standard error.
void printfound(Console& con, const std::string& inname, const LintFound& f, bool notes) {
  const std::string name = escaped(inname);
  for (const Warning& w : f.warnings) {
    if (w.note && !notes) continue;
    tell(con, "%s:%llu: %s: %s\n", name.c_str(), static_cast<unsigned long long>(w.line),
         w.note ? "note: fixed" : "warning", warningtext(w).c_str());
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

void printwarnings(Console& con, const std::string& inname, const Lint& lint, bool notes) {
  printfound(con, inname, lint.found, notes);
}

// The name warnings give an input: --stdin-filename's for standard input.
const std::string& warningname(const Options& opt, const std::string& inname) {
  return inname == kStandardStream && opt.stdinname ? opt.stdinfilename : inname;
}

// The output name: -o NAME, else standard output for the input "-", else
// the name made from the input's.
std::string outputof(const Options& opt, const std::string& inname) {
  if (opt.outname) return opt.output;
  return inname == kStandardStream ? kStandardStream : outputname(inname);
}

// The status of a run that could not be done (a file that cannot be opened
// or read): 2 for --check and --diff, which tell trouble from what they
// found, else 1.
int trouble(const Options& opt) { return opt.check || opt.diff ? 2 : 1; }

// The snippet run's increment: read only when it is the one word after the
// input name. Warnings of the command line are added to `warnings`.
int snippetincrement(Console& con, const Options& opt, std::uint64_t& warnings) {
  int numinc = 0;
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
  return numinc;
}

// The increment of a run over several inputs: the last word, when it is a
// number. A refused one is said so and counted in `warnings`.
int lastincrement(Console& con, const Options& opt, std::uint64_t& warnings) {
  if (!opt.increment) return 0;
  const int numinc = readincrement(opt.incrementword.c_str());
  if (numinc >= 0) return numinc;
  complain(con, "Renumbering increment must be 1 to 9.  Not renumbering.\n");
  ++warnings;
  return 0;
}

// Opens the input `inname` (standard input for "-"), telling why not when
// it cannot be read: a folder is no input, whether named or on standard
// input. Sets `size` as Files::openinput does.
bool openinputfile(Console& con, Files& files, const std::string& inname, std::uintmax_t& size, bool regular = false) {
  if (files.openinput(inname, regular, size)) return true;
  const FileError error = files.error();
  if (error.why == FileError::notregular) {
    // -i replaces the file whole, which only a regular file can be: a
    // FIFO's or a device's bytes are not read only to be refused after.
    complain(con, "Unable to open output file %s.\n\n", inname.c_str());
    syncconsole(con);
    tell(con, "traksort: %s: not a regular file; -i rewrites only regular files\n", escaped(inname).c_str());
    return false;
  }
  complain(con, "Unable to open input file %s.\n\n", inname.c_str());
  tellreason(con, inname, error.error);
  return false;
}

// Refuses a picture that would take the place of the input or the output.
bool picturefits(Console& con, const Options& opt, Files& files, const std::string& outname) {
  if (!opt.svg) return true;
  const bool input = files.isinput(Output{Output::file, opt.svgname});
  if (!input && opt.svgname != outname) return true;
  syncconsole(con);
  tell(con, "traksort: --svg %s names the %s file\n", escaped(opt.svgname).c_str(), input ? "input" : "output");
  return false;
}

// Writes the picture of `maps`, when it is asked for, as the file --svg
// names; false, with the failure told, when it cannot be.
bool writepicture(Console& con, const Options& opt, Files& files, const std::vector<PictureMap>& maps) {
  if (!opt.svg) return true;
  const std::string svg = writesvg(maps);
  // The second output of the run, after the first is in place.
  const bool opened = files.openoutput(Output{Output::file, opt.svgname});
  FileError error = opened ? FileError{} : files.error();
  if (opened) {
    DosWriter out = files.writer();
    writebytes(out, svg.data(), svg.size());
    error = finishoutput(con, files, out, false);
    if (error.error == 0) return true;
    std::string left;
    files.abandonoutput(left);  // what was made of the picture goes
  }
  syncconsole(con);
  tell(con, "traksort: unable to %s the picture %s\n", opened ? "write" : "open", escaped(opt.svgname).c_str());
  tellreason(con, opt.svgname, error.error);
  return false;
}

// The snippet run on one input, after the increment: the output written, or
// with --check only the warnings. `warnings` are those of the command line.
int tidyfile(Console& con, const Options& opt, const std::string& inname, int numinc, std::uint64_t warnings,
             bool tostdout, Files& files, const ReadSplit& split) {
  const std::string outname = outputof(opt, inname);
  const std::string& name = warningname(opt, inname);

  try {
    std::uintmax_t size = 0;
    if (!openinputfile(con, files, inname, size)) return trouble(opt);
    if (!picturefits(con, opt, files, opt.check ? std::string() : outname)) return trouble(opt);
    if (!opt.check) {
      const Output to{tostdout ? Output::standard : Output::file, outname};
      if (files.isinput(to)) {
        complain(con, "Unable to open output file %s: it is the input file.\n\n", outname.c_str());
        return 1;
      }
      if (!files.openoutput(to)) {
        complain(con, "Unable to open output file %s.\n\n", outname.c_str());
        tellreason(con, outname, files.error().error);
        return 1;
      }
    }

    std::vector<WP> wp;
    reservetable(wp, size);
    DosReader in = files.reader();
    std::optional<DosWriter> out;
    if (!opt.check) out.emplace(files.writer());
    Lint lint;
    FixTable fix;
    if (opt.fix) lint.fix = &fix;
    const bool read = readsnippet(in, out ? &*out : nullptr, wp, &lint, split);
    files.closeinput();
    if (in.ctrlz()) {
      // What lies past the end mark: what was read of it, and the rest of
      // a file whose size is known.
      const std::uintmax_t unread = size > in.taken() ? size - in.taken() : 0;
      if (!in.whiteafterz() || unread > 0) lintctrlz(lint, in.afterz() + unread);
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
        printwarnings(con, name, lint, !opt.check);
        if (nostatement) tell(con, "%s: warning: no %s statement\n", escaped(name).c_str(), kMarker);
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
      tellreason(con, inname, in.error());
      return trouble(opt);
    }
    const auto picture = [&] {
      if (!opt.svg) return true;
      std::vector<PictureMap> maps;
      maps.push_back(
          picturemap(snippetmap(name, wp.data(), order.data(), order.size(), numinc, lint.found), lint.found));
      return writepicture(con, opt, files, maps);
    };
    if (opt.check) return !picture() ? trouble(opt) : warnings > 0 ? 1 : 0;
    report(con, "\n%zu waypoints read.  Sorting...\n", wp.size());

    writesnippet(*out, wp, order, numinc, opt.fix ? &fix : nullptr);
    const FileError error = finishoutput(con, files, *out, tostdout);
    if (error.error != 0) {
      discard(con, files);
      complain(con, "Unable to write output file %s.\n\n", outname.c_str());
      tellreason(con, outname, error.error);
      return 1;
    }
    report(con, "\n%zu sorted/renumbered waypoints written to %s\n\n", wp.size(), outname.c_str());
    return picture() ? 0 : 1;
  } catch (const std::bad_alloc&) {
    discard(con, files);
    tellnomemory(con);
    return trouble(opt);
  }
}

// The snippet run: one input, its output beside it, on standard output or
// where -o says.
int tidyfiles(Console& con, const Options& opt, bool tostdout, Files& files, const ReadSplit& split) {
  std::uint64_t warnings = 0;
  const int numinc = snippetincrement(con, opt, warnings);
  if (numinc != 0) report(con, "\nWaypoints will be renumbered in increments of %d.\n", numinc);
  return tidyfile(con, opt, opt.inname, numinc, warnings, tostdout, files, split);
}

// The inputs that the names given to -i, --diff or --check stand for, the
// folders among them walked, every one before any input is read (so that
// no file the run makes is taken for an input).
std::vector<WalkEntry> walkinputs(const Options& opt, Files& files) {
  std::vector<WalkEntry> inputs;
  for (const std::string& name : opt.inputs) {
    std::vector<WalkEntry> found = files.inputsof(name);
    inputs.insert(inputs.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return inputs;
}

// Runs `handle` on every input walkinputs found. A folder that cannot be
// read is told as an input that cannot be opened. Returns false when there
// was such a folder, or more than one input for --svg (none is handled).
template <typename Handle>
bool eachinput(Console& con, const Options& opt, const std::vector<WalkEntry>& inputs, const Handle& handle) {
  if (opt.svg && inputs.size() > 1) {
    syncconsole(con);
    tell(con, "traksort: option '--svg' goes with one input\n");
    usagefor(con, opt);
    return false;
  }
  bool read = true;
  for (const WalkEntry& input : inputs) {
    if (input.error == 0) {
      handle(input.path);
      continue;
    }
    complain(con, "Unable to open input file %s.\n\n", input.path.c_str());
    tellreason(con, input.path, input.error);
    read = false;
  }
  return read;
}

// --check over several inputs: every one read, the worst status kept.
int checkfiles(Console& con, const Options& opt, Files& files, const ReadSplit& split) {
  std::uint64_t warnings = 0;
  const int numinc = lastincrement(con, opt, warnings);
  int status = warnings > 0 ? 1 : 0;
  const bool read = eachinput(con, opt, walkinputs(opt, files), [&](const std::string& name) {
    status = std::max(status, tidyfile(con, opt, name, numinc, 0, false, files, split));
  });
  return read ? status : std::max(status, trouble(opt));
}

// What became of one whole script.
enum class ScriptDone { same, changed, failed };

// Writes `bytes` to standard output, as the output of the run.
bool writestdout(Console& con, Files& files, const std::string& bytes) {
  int error = 0;
  if (files.openoutput(Output{Output::standard, kStandardStream})) {
    DosWriter out = files.writer();
    writebytes(out, bytes.data(), bytes.size());
    error = finishoutput(con, files, out, true).error;
  } else {
    error = files.error().error;
  }
  if (error == 0) return true;
  discard(con, files);
  complain(con, "Unable to write output file %s.\n\n", kStandardStream);
  tellreason(con, kStandardStream, error != 0 ? error : EIO);
  return false;
}

// One whole script of -i or --diff: every block tidied, the rest kept. -i
// replaces the file when that changes it, or writes it to standard output
// when it is standard input; --diff writes the difference to standard
// output; with --check only the warnings are written.
ScriptDone tidyscriptfile(Console& con, const Options& opt, const std::string& inname, int numinc, Files& files,
                          const ReadSplit& split) {
  const bool fromstdin = inname == kStandardStream;
  const std::string& name = warningname(opt, inname);
  try {
    std::uintmax_t size = 0;
    const bool replaces = !opt.check && !opt.diff && !fromstdin;
    if (!openinputfile(con, files, inname, size, replaces)) return ScriptDone::failed;
    if (!picturefits(con, opt, files, std::string())) return ScriptDone::failed;
    ScriptBytes bytes;
    const bool read = files.readinput(bytes);
    const std::string_view before = bytes.view();
    files.closeinput();
    if (!read) {
      complain(con, "Unable to read input file %s.\n\n", inname.c_str());
      tellreason(con, inname, files.error().error);
      return ScriptDone::failed;
    }
    Messages messages;
    const auto tellfound = [&] {
      if (!messages.warnings.empty() || messages.more > 0 || messages.morenotes > 0) {
        syncconsole(con);
        printfound(con, name, messages, !opt.check);
      }
    };
    // -i names the lines of the script as written; --diff and --check
    // those of the script as read.
    ScriptRun run;
    run.numinc = numinc;
    run.outputlines = !opt.check && !opt.diff;
    run.filename = name;
    std::vector<MapView> maps;
    if (opt.svg) run.maps = &maps;
    // The picture, once the script is written (or would be).
    const auto picture = [&](ScriptDone done) {
      if (done == ScriptDone::failed || !opt.svg) return done;
      std::vector<PictureMap> pictures;
      pictures.reserve(maps.size());
      for (const MapView& map : maps) pictures.push_back(picturemap(map, messages));
      return writepicture(con, opt, files, pictures) ? done : ScriptDone::failed;
    };
    if (replaces) {
      Replacement replacement(opt, inname, before, files);
      DosWriter out(&replacement);
      tidyscript(before, run, messages, split, out);
      tellfound();
      if (!replacement.finish(con)) return ScriptDone::failed;
      return picture(replacement.changed() ? ScriptDone::changed : ScriptDone::same);
    }
    std::string after;
    after.reserve(before.size() + before.size() / 8);
    {
      DosWriter out(nullptr, &after);
      tidyscript(before, run, messages, split, out);
    }
    tellfound();
    // Notes count for no status.
    if (opt.check) {
      const bool warned = messages.more > 0 || std::any_of(messages.warnings.begin(), messages.warnings.end(),
                                                           [](const Warning& w) { return !w.note; });
      return picture(warned ? ScriptDone::changed : ScriptDone::same);
    }
    const ScriptDone done = after == before ? ScriptDone::same : ScriptDone::changed;
    if (opt.diff) {
      if (done == ScriptDone::changed && !writestdout(con, files, unifieddiff(before, after, name, name))) {
        return ScriptDone::failed;
      }
      return picture(done);
    }
    return picture(writestdout(con, files, after) ? done : ScriptDone::failed);
  } catch (const std::bad_alloc&) {
    discard(con, files);
    tellnomemory(con);
    return ScriptDone::failed;
  }
}

// With -iSUFFIX, whether a backup would take the place of an input other
// than its own file, or two inputs would share one backup: the first such
// is said, and no file is to be written.
bool backupsclash(Console& con, const Options& opt, const std::vector<WalkEntry>& walked, Files& files) {
  if (!opt.inplace || opt.suffix.empty() || opt.check || opt.diff) return false;
  std::vector<std::string> inputs;
  inputs.reserve(walked.size());
  for (const WalkEntry& e : walked) inputs.push_back(e.path);
  std::map<std::string, std::size_t> input;   // each place of each input
  std::map<std::string, std::size_t> backup;  // each backup's place
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    for (const std::string& place : files.places(inputs[i], true)) input.emplace(place, i);
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string copy = inputs[i] + opt.suffix;
    for (const std::string& place : files.places(copy, false)) {
      const auto in = input.find(place);
      const auto other = backup.find(place);
      std::string why;
      if (in != input.end() && in->second != i) {
        why = "the backup " + escaped(copy) + " of " + escaped(inputs[i]) + " would take the place of the input " +
              escaped(inputs[in->second]);
      } else if (other != backup.end() && other->second != i) {
        why = escaped(inputs[other->second]) + " and " + escaped(inputs[i]) + " would both be kept as " + escaped(copy);
      }
      if (!why.empty()) {
        syncconsole(con);
        tell(con, "traksort: %s; no file is written\n", why.c_str());
        return true;
      }
      backup.emplace(place, i);
    }
  }
  return false;
}

// -i and --diff over their inputs: every one handled, whatever became of
// the others. -i: 0 when every input was handled, else 1. --diff: 0 when
// nothing would change, 1 when something would, 2 on trouble. --check with
// -i: 1 when there is a warning, 2 on trouble.
int tidyscripts(Console& con, const Options& opt, Files& files, const ReadSplit& split) {
  const std::vector<WalkEntry> inputs = walkinputs(opt, files);
  if (backupsclash(con, opt, inputs, files)) return 1;
  std::uint64_t warnings = 0;
  const int numinc = lastincrement(con, opt, warnings);
  bool changed = warnings > 0 && opt.check;
  bool failed = false;
  const bool read = eachinput(con, opt, inputs, [&](const std::string& name) {
    const ScriptDone done = tidyscriptfile(con, opt, name, numinc, files, split);
    changed = changed || done == ScriptDone::changed;
    failed = failed || done == ScriptDone::failed;
  });
  if (failed || !read) return trouble(opt);
  return (opt.diff || opt.check) && changed ? 1 : 0;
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
  const bool scripts = opt.inplace || opt.diff;
  const std::string outname = outputof(opt, opt.inname);
  const bool tostdout = outname == kStandardStream ||
                        (opt.input && !opt.check && !scripts && !con.stdoutclosed && files.isstandardoutput(outname));
  con.quiet = !opt.help && (opt.quiet || opt.check || tostdout || scripts);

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
    // (The usage lines of the whole scripts end by pointing to --help.)
    if (opt.unknown && !manyinputs(opt)) tell(con, "Try 'traksort --help'.\n");
    usagefor(con, opt);
    return trouble(opt);
  }
  if (!opt.input) {
    usagefor(con, opt);
    return trouble(opt);
  }
  if (scripts) return tidyscripts(con, opt, files, split);
  if (opt.check) return checkfiles(con, opt, files, split);
  return tidyfiles(con, opt, tostdout, files, split);
}
