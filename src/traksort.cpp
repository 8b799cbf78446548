// traksort: tidies a waypoint snippet. The preamble is copied, every
// SpawnWaypointNum statement is rewritten in one form, ordered by team and
// number, optionally renumbered, and the snippet is closed with a fixed
// trailer. The result goes to a file named like the input with ".out".
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#if !defined(WIN32_LEAN_AND_MEAN)
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
#endif
#include <sys/stat.h>

#include "console.h"
#include "dostext.h"
#include "lint.h"
#include "options.h"
#include "outputfile.h"
#include "snippet.h"
#include "waypoints.h"

const char* const pgmname = "TRAKSORT - cleans waypoint snippets for use in VORNAK's KORVEN.QC";
const char* const copyright = "Copyright (c) 2026 The TRAKSORT Authors.  MIT License.";

namespace {

constexpr char kVersion[] = TRAKSORT_VERSION;

// The size of the last request for memory that failed, on whichever
// thread it failed.
std::atomic<std::size_t> gFailedRequest{0};

}  // namespace

// Every allocation of the run comes here, so that a failure can say how
// much it asked for.
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  gFailedRequest = size;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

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

// What the open input is: a folder (which some systems open like a file),
// or a regular file of `size` bytes (0 for anything else).
struct InputKind {
  bool folder = false;
  std::uintmax_t size = 0;
};

InputKind inputkind(std::FILE* fp) {
  InputKind k;
#if defined(_WIN32)
  struct _stat64 st;
  if (_fstat64(_fileno(fp), &st) != 0) return k;
  k.folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
  if ((st.st_mode & _S_IFMT) == _S_IFREG) k.size = static_cast<std::uintmax_t>(st.st_size);
#else
  struct stat st;
  if (fstat(fileno(fp), &st) != 0) return k;
  k.folder = S_ISDIR(st.st_mode);
  if (S_ISREG(st.st_mode)) k.size = static_cast<std::uintmax_t>(st.st_size);
#endif
  return k;
}

#if defined(_WIN32)
// True when two open handles are one file: the same file identifier on the
// same volume, whatever names led to them. A volume number of 0 is unknown
// (wine gives it for a handle inherited as standard input): the identifiers
// then decide, so that a doubtful case is refused rather than overwritten.
bool samefile(HANDLE a, HANDLE b) {
  FILE_ID_INFO x, y;
  if (!GetFileInformationByHandleEx(a, FileIdInfo, &x, sizeof x) ||
      !GetFileInformationByHandleEx(b, FileIdInfo, &y, sizeof y)) {
    return false;
  }
  const bool volume =
      x.VolumeSerialNumber == y.VolumeSerialNumber || x.VolumeSerialNumber == 0 || y.VolumeSerialNumber == 0;
  return volume && std::memcmp(&x.FileId, &y.FileId, sizeof x.FileId) == 0;
}
#endif

// True when the input and the output are one file, by any path, link,
// spelling or open descriptor. The name "-" stands for the standard stream.
bool isinput(std::FILE* infp, const std::string& inname, const std::string& outname, bool tostdout) {
  if (inname != kStandardStream && !tostdout) {
    std::error_code ec;
    return std::filesystem::equivalent(inname, outname, ec) && !ec;
  }
#if defined(_WIN32)
  const HANDLE in = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(infp)));
  if (tostdout) return samefile(in, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
  const HANDLE out = CreateFileA(outname.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  const bool same = samefile(in, out);
  CloseHandle(out);
  return same;
#else
  struct stat in, out;
  if (fstat(fileno(infp), &in) != 0) return false;
  if (tostdout ? fstat(1, &out) != 0 : stat(outname.c_str(), &out) != 0) return false;
  return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
#endif
}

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
void printwarnings(const std::string& inname, const Lint& lint, bool notes) {
  const LintFound& f = lint.found;
  for (const Warning& w : f.warnings) {
    if (w.note && !notes) continue;
    tell("%s:%llu: %s: %s\n", inname.c_str(), static_cast<unsigned long long>(w.line),
         w.note ? "note: fixed" : "warning", w.text.c_str());
  }
  if (f.more > 0) {
    tell("%s: warning: %llu more warning%s not shown\n", inname.c_str(), static_cast<unsigned long long>(f.more),
         f.more == 1 ? "" : "s");
  }
  if (notes && f.morenotes > 0) {
    tell("%s: note: %llu more note%s not shown\n", inname.c_str(), static_cast<unsigned long long>(f.morenotes),
         f.morenotes == 1 ? "" : "s");
  }
}

// Gives up the output; says so when what the run made of it cannot be
// removed, as that is a partial file the user must remove.
void discard(OutputFile& of) {
  if (!abandonoutput(of)) {
    tell("traksort: %s: cannot remove the incomplete output\n", (of.temp.empty() ? of.target : of.temp).c_str());
  }
}

// The run after the banner, as far as it concerns files.
int tidy(Console& con, const Options& opt, bool tostdout) {
  // The increment: read only when it is the one word after the input name.
  int numinc = 0;
  std::uint64_t warnings = 0;
  if (opt.rest.size() == 1) {
    const char* word = opt.rest[0].c_str();
    if (!isincrement(word)) {
      syncconsole(con);
      tell("traksort: warning: increment '%s' is not a number; not renumbering\n", word);
      ++warnings;
    }
    numinc = readincrement(word);
    if (numinc < 0) {
      complain(con, "Renumbering increment must be 1 to 9.  Not renumbering.\n");
      numinc = 0;
    }
  } else if (opt.rest.size() > 1) {
    syncconsole(con);
    tell("traksort: warning: arguments after the increment are ignored, and so is the increment\n");
    ++warnings;
  }
  if (numinc != 0) report(con, "\nWaypoints will be renumbered in increments of %d.\n", numinc);

  const std::string& inname = opt.inname;
  const bool fromstdin = inname == kStandardStream;
  const std::string outname = opt.outname ? opt.output : fromstdin ? kStandardStream : outputname(inname);

  OutputFile of;
  try {
    std::FILE* infp = fromstdin ? standardinput() : std::fopen(inname.c_str(), "rb");
    const InputKind kind = infp != nullptr ? inputkind(infp) : InputKind{};
    if (infp == nullptr || (!fromstdin && kind.folder)) {
      complain(con, "Unable to open input file %s.\n\n", inname.c_str());
      return 1;
    }
    if (!opt.check) {
      if (isinput(infp, inname, outname, tostdout)) {
        complain(con, "Unable to open output file %s: it is the input file.\n\n", outname.c_str());
        return 1;
      }
      if (tostdout) {
        openstandardoutput(of);
      } else if (!openoutput(of, outname)) {
        complain(con, "Unable to open output file %s.\n\n", outname.c_str());
        return 1;
      }
    }

    std::vector<WP> wp;
    reservetable(wp, kind.size);
    DosReader in(infp);
    std::optional<DosWriter> out;
    if (!opt.check) out.emplace(of.fp);
    Lint lint;
    FixTable fix;
    if (opt.fix) lint.fix = &fix;
    const bool read = readsnippet(in, out ? &*out : nullptr, wp, &lint);
    if (!fromstdin) std::fclose(infp);
    warnings += warningcount(lint);
    if (!lint.found.warnings.empty() || lint.found.more > 0) {
      syncconsole(con);
      printwarnings(inname, lint, !opt.check);
    }
    if (!read) {
      discard(of);
      complain(con, "Unable to read input file %s.\n\n", inname.c_str());
      return 1;
    }
    if (opt.check) return warnings > 0 ? 1 : 0;
    report(con, "\n%zu waypoints read.  Sorting...\n", wp.size());

    writesnippet(*out, wp, numinc, opt.fix ? &fix : nullptr);
    const bool flushed = flushtext(*out);
    if (!flushed || !commitoutput(of) || (tostdout && con.stdoutclosed)) {
      discard(of);
      complain(con, "Unable to write output file %s.\n\n", outname.c_str());
      return 1;
    }
    report(con, "\n%zu sorted/renumbered waypoints written to %s\n\n", wp.size(), outname.c_str());
    return 0;
  } catch (const std::bad_alloc&) {
    discard(of);
    complain(con, "Unable to allocated %zu bytes for waypoints.\n", gFailedRequest.load());
    return 1;
  }
}

int run(Console& con, int argc, char** argv) {
  const Options opt = readoptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (opt.version) {
    report(con, "TRAKSORT %s\n%s\n", kVersion, copyright);
    return 0;
  }
  const bool tostdout = opt.outname ? opt.output == kStandardStream : opt.inname == kStandardStream;
  con.quiet = !opt.help && (opt.quiet || opt.check || tostdout);

  report(con, "%s\n%s\n\n", pgmname, copyright);
  for (int i = 0; i < argc; ++i) report(con, "%s ", argv[i]);
  report(con, "\n\n");

  if (opt.help) {
    usage(con);
    report(con, "%s", kHelp);
    return 0;
  }
  if (!opt.error.empty()) {
    syncconsole(con);
    tell("traksort: %s\n", opt.error.c_str());
    usage(con);
    return 1;
  }
  if (!opt.input) {
    usage(con);
    return 1;
  }
  return tidy(con, opt, tostdout);
}

}  // namespace

int main(int argc, char** argv) {
  Console con = openconsole();
  catchinterruptions();
  int status = 1;
  try {
    status = run(con, argc, argv);
  } catch (const std::bad_alloc&) {
    complain(con, "Unable to allocated %zu bytes for waypoints.\n", gFailedRequest.load());
  }
  return closeconsole(con) ? status : 1;
}
