#include "lint.h"

#include <cstdint>
#include <string>
#include <utility>

#include "dostext.h"
#include "fixread.h"
#include "found.h"
#include "plainline.h"
#include "scan.h"
#include "statement.h"

namespace {

constexpr char kPreambleComment[] =
    "comment opened here is still open at the first statement: every statement is written inside it";
constexpr char kPreambleLineComment[] =
    "comment before the statement is copied with the preamble: the first statement written is inside it";

// The warnings of a statement line that the run writes as the statement
// reader read it.
void statementline(Lint& lint, const LineView& v, std::size_t marker, const Scan& scan) {
  if (lint.at.codedropped) {
    lint.at.codedropped = false;
    keep(lint, [] { return std::string(kMerged); });
  }
  // Inside the preamble's open comment every statement is, in the output,
  // as that comment's warning says.
  std::string fault = statementfault(v, marker, scan.commented && !lint.at.preamblecomment);
  if (!fault.empty()) showsrecords(keep(lint, [&] { return fault + "; written as "; }), v.record, v.first, 1);
}

// The first statement line: where the preamble's copy ends inside a
// comment, which then holds the statements written after it. The pieces of
// the line before the one that holds the statement are copied with the
// preamble, without a line end, so the statements written next follow
// them on that line.
void firststatement(Lint& lint, const LineView& v) {
  std::size_t lead = 0;
  while (lead < v.text.size() && v.text.substr(lead, kPieceMax).find(kMarkerText) == std::string_view::npos) {
    lead += kPieceMax;
  }
  const std::string_view copied = v.text.substr(0, lead < v.text.size() ? lead : 0);
  const Scan before = scancomments(copied, lint.at.blockcomment, copied.size());
  const auto tell = [&](std::uint64_t line, const char* text) {
    keep(lint.found, line, [text] { return std::string(text); });
  };
  if (lint.at.blockcomment || before.block) {
    // The output's copy of the preamble ends inside this comment, and its
    // closing is dropped with the lines after the first statement.
    lint.at.preamblecomment = true;
    tell(lint.at.blockcomment ? lint.at.openedat : lint.at.line, kPreambleComment);
  } else if (before.commented) {
    tell(lint.at.line, kPreambleLineComment);
  }
}

// Where the reading stands once a line is read.
void endline(Lint& lint, const Scan& scan) {
  if (scan.block && !lint.at.blockcomment) lint.at.openedat = lint.at.line;
  lint.at.blockcomment = scan.block;
  ++lint.at.line;
}

// A line other than the common case, diagnosed in full.
void readline(Lint& lint, const LineView& v, std::size_t marker) {
  if (lint.fix != nullptr) {
    Scan scan;
    const std::size_t live = livemarker(v.text, lint.at.blockcomment, scan);
    fixline(lint, v, scan, live);
    endline(lint, scan);
    return;
  }
  const Scan scan = scancomments(v.text, lint.at.blockcomment, marker);
  if (v.statements > 0) {
    if (!lint.at.afterfirst) firststatement(lint, v);
    statementline(lint, v, marker, scan);
    lint.at.afterfirst = true;
  } else if (lint.at.afterfirst) {
    std::string fault = droppedfault(v);
    if (!fault.empty()) keep(lint, [&] { return fault; });
    if (scan.code && !fault.empty()) lint.at.codedropped = true;
  } else if (Scan at; livemarker(v.text, lint.at.blockcomment, at) != std::string_view::npos) {
    // A statement before the first whose marker no piece holds whole is
    // copied with the preamble, not read: neither ordered nor renumbered.
    keep(lint, [] {
      return "statement split at column " + std::to_string(kPieceMax) +
             " is copied with the preamble: it is not ordered or renumbered";
    });
  }
  endline(lint, scan);
}

}  // namespace

// Any piece but the common case. It and the cross check stay out of the
// anonymous namespace: the compiler merges a local function used once into
// its caller, and lintpiece would then set up their frame on every line.
void lintother(Lint& lint, std::string_view piece, const WP* wp, std::size_t marker, std::uint32_t record) {
  const bool ends = !piece.empty() && piece.back() == '\n';
  const std::string_view body = ends ? piece.substr(0, piece.size() - 1) : piece;
  LintLine& l = lint.building;
  if (!l.pending && ends) {  // a whole line in one piece: read in place
    readline(lint, LineView{body, body.size(), false, wp != nullptr ? 1u : 0u, wp != nullptr, wp, record}, marker);
    return;
  }
  if (!l.pending) {
    l.pending = true;
    l.head.clear();
    l.length = 0;
    l.overflow = false;
    l.past.clear();
    l.statements = 0;
    l.leadstatement = wp != nullptr;
  }
  if (wp != nullptr && l.statements++ == 0) {
    l.first = *wp;
    l.firstrecord = record;
  }
  // --fix keeps the whole line, as it may write it as it stands.
  const std::size_t room = lint.fix != nullptr ? body.size() : kLintLineMax - l.head.size();
  l.head.append(body.data(), body.size() < room ? body.size() : room);
  if (body.size() > room && !l.overflow) {
    // The first text past the part read carefully, enough to quote.
    const std::string_view beyond = trim(body.substr(room));
    if (!beyond.empty()) {
      l.overflow = true;
      l.past.assign(beyond.substr(0, 64));
    }
  }
  l.length += body.size();
  if (ends) lintend(lint);
}

// The cross check of a line the one-pass check accepted: it is read in full
// as well, and what the full diagnosis finds is a miss of the one-pass check,
// kept apart from the warnings.
void crosscheckline(Lint& lint, std::string_view piece, const WP* wp, std::size_t marker, std::uint32_t record) {
  LintFound& f = lint.found;
  const std::uint64_t line = lint.at.line;
  const std::size_t kept = f.warnings.size();
  const std::uint64_t more = f.more;
  const std::uint64_t morenotes = f.morenotes;
  lintother(lint, piece, wp, marker, record);
  std::string missed;
  if (f.warnings.size() > kept) {
    missed = warningtext(f.warnings.back());
    f.warnings.pop_back();
  } else if (f.more > more || f.morenotes > morenotes) {
    missed = "a warning past those kept";
    f.more = more;
    f.morenotes = morenotes;
  } else if (lint.at.blockcomment) {
    missed = "a block comment is left open";
  }
  if (!missed.empty() && hasroom(f.plainmissed)) {
    Warning w;
    w.line = line;
    w.words = missed + ": " + quoted(piece, 200);
    f.plainmissed.push_back(std::move(w));
  }
}

void lintend(Lint& lint) {
  LintLine& l = lint.building;
  if (!l.pending) return;
  l.pending = false;
  const LineView v{l.head,        l.length,        l.overflow,
                   l.statements,  l.leadstatement, l.statements > 0 ? &l.first : nullptr,
                   l.firstrecord, l.past};
  readline(lint, v, v.statements > 0 ? v.text.find(kMarkerText) : std::string_view::npos);
}

Lint lintpart(const Lint& whole, FixTable* fix) {
  Lint part;
  part.at.afterfirst = true;
  part.crosscheck = whole.crosscheck;
  part.fix = fix;
  return part;
}

bool lintjoin(Lint& lint, Lint& part) {
  // A part is read as from the start of a line, outside comments, after
  // the first statement and with nothing that carries over to its first
  // statement.
  if (lint.building.pending || lint.at.blockcomment || !lint.at.afterfirst || lint.at.codedropped ||
      lint.at.preamblecomment) {
    return false;
  }
  // The part counts its lines from 1.
  const std::uint64_t before = lint.at.line - 1;
  addfound(lint.found, part.found, before);
  if (lint.fix != nullptr) addfixed(*lint.fix, *part.fix, before);
  lint.at = part.at;
  lint.at.line += before;
  if (lint.at.openedat != 0) lint.at.openedat += before;
  lint.building = std::move(part.building);
  return true;
}

void lintctrlz(Lint& lint, std::uintmax_t after) {
  keep(lint.found, lint.found.ctrlzline, [&] {
    return "input ends at a Ctrl-Z (end-of-file mark); " + std::to_string(after) + " byte" + (after == 1 ? "" : "s") +
           " after it " + (after == 1 ? "is" : "are") + " not read";
  });
}
