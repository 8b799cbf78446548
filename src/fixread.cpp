#include "fixread.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "found.h"
#include "numbers.h"

namespace {

// One statement as --fix reads it: the fields as written. Empty when they
// can be read whole, otherwise why not.
std::string fixfields(const Careful& c, WP& wp) {
  float* coord[3] = {&wp.x, &wp.y, &wp.z};
  bool shifted = false;
  for (int k = 0; k < 3; ++k) {
    *coord[k] = readfloat(c.coord[k].data(), c.coord[k].size());
    std::string fault = coordinatefault(c.coord[k], *coord[k], shifted);
    if (!fault.empty()) return fault;
  }
  wp.team = readint(c.team.data(), c.team.size());
  std::string fault = integerfault("team", c.team, wp.team, shifted);
  if (!fault.empty()) return fault;
  wp.number = readint(c.number.data(), c.number.size());
  fault = integerfault("number", c.number, wp.number, shifted);
  if (!fault.empty()) return fault;
  if (c.last.empty()) return "empty last argument";
  wp.unknown.assign(c.last.data(), c.last.size());
  return "";
}

// read from it, in order, with the comment after the last; or why it cannot
// be read whole.
struct FixedLine {
  std::vector<WP> statements;
  std::string_view comment;
  std::string fault;
  /// A statement the careful reading could not read: its fault is put in
  /// words only when a warning tells it, as past the warnings kept none
  /// does.
  Careful unread;

  bool failed() const { return !fault.empty() || unread.fault != Fault::none; }
  std::string why() const { return fault.empty() ? faulttext(unread) : fault; }
};

FixedLine fixstatements(std::string_view text, std::size_t marker) {
  FixedLine f;
  if (!isblanktext(text.substr(0, marker))) {
    f.fault = "text before the statement";
    return f;
  }
  for (;;) {
    Careful c;
    if (!readcarefully(text, marker, c)) {
      f.unread = c;
      return f;
    }
    WP wp;
    f.fault = fixfields(c, wp);
    if (!f.fault.empty()) return f;
    f.statements.push_back(std::move(wp));
    const std::string_view rest = trim(text.substr(c.end));
    if (rest.empty()) return f;
    if (rest.substr(0, kMarkerText.size()) == kMarkerText) {
      marker = c.end;
      while (isblankbyte(text[marker])) ++marker;
      continue;
    }
    if (!istrailingcomment(rest)) {
      f.fault = "text after the statement: '" + quoted(rest) + "'";
      return f;
    }
    f.comment = rest;
    return f;
  }
}

// Adds a line that waits for the next statement, as written.
void travel(Lint& lint, std::string_view text) {
  FixTable& fix = *lint.fix;
  fix.pending.append(text).push_back('\n');
  fix.keptlines.push_back(lint.at.line);
}

}  // namespace

void fixrecord(Lint& lint, std::uint64_t line, WP wp, std::string_view comment) {
  FixTable& fix = *lint.fix;
  lint.found.lines.push_back(line32(line));
  std::vector<WP>& records = *fix.records;
  const auto index = static_cast<std::uint32_t>(records.size());
  records.push_back(std::move(wp));
  if (fix.pending.empty() && comment.empty()) return;
  fix.extras.push_back(Attached{index, std::move(fix.pending), std::string(comment)});
  fix.pending.clear();
}

namespace {

// Whether a line of one statement is written otherwise than it stands.
enum class WrittenAs { changed, same, unlessrenumbered };

// How the line `line` (without its line end) that --fix read as the one
// statement of `f` is written, where the table says what a line written as
// it stands is (else it counts as changed).
WrittenAs writtenas(const FixTable& fix, const FixedLine& f, std::string_view line) {
  if (!fix.quiet) return WrittenAs::changed;
  const WP& p = f.statements[0];
  const std::string_view eol = fix.eol.substr(0, fix.eol.size() - 1);
  char head[kStatementHeadMost];
  const std::size_t n = formatstatementhead(p, p.number, head);
  const std::string_view last(p.unknown.data(), p.unknown.size());
  const std::size_t size =
      fix.indent.size() + n + last.size() + 2 + (f.comment.empty() ? 0 : 1 + f.comment.size()) + eol.size();
  if (line.size() != size) return WrittenAs::changed;
  std::string_view rest = line;
  const auto take = [&](std::string_view part) {
    if (rest.substr(0, part.size()) != part) return false;
    rest.remove_prefix(part.size());
    return true;
  };
  const bool same = take(fix.indent) && take(std::string_view(head, n)) && take(last) && take(");") &&
                    (f.comment.empty() || (take(" ") && take(f.comment))) && take(eol);
  if (!same) return WrittenAs::changed;
  return fix.renumbered ? WrittenAs::unlessrenumbered : WrittenAs::same;
}

// Adds the records of line `line` that --fix read, the comment with the
// last; where `was` says what the run without --fix does otherwise, a note
// tells it, with what is written. `text` is the line as written.
void fixrecords(Lint& lint, std::uint64_t line, FixedLine& f, const std::string& was, std::string_view text = {}) {
  const WrittenAs as = f.statements.size() == 1 ? writtenas(*lint.fix, f, text) : WrittenAs::changed;
  if (!was.empty() && as == WrittenAs::unlessrenumbered && !hasroom(lint.found.warnings)) {
    lint.found.laternotes.push_back(static_cast<std::uint32_t>(lint.fix->records->size()));
  } else if (!was.empty() && as != WrittenAs::same) {
    Warning* w = keep(
        lint.found, line, [&] { return was + "; written as "; }, true);
    showsrecords(w, static_cast<std::uint32_t>(lint.fix->records->size()), f.statements.data(), f.statements.size());
    if (w != nullptr) {
      if (!f.comment.empty()) w->tail = " " + quoted(f.comment, 200);
      w->ifrenumbered = as == WrittenAs::unlessrenumbered;
    }
  }
  for (std::size_t i = 0; i < f.statements.size(); ++i) {
    fixrecord(lint, line, std::move(f.statements[i]), i + 1 == f.statements.size() ? f.comment : std::string_view());
  }
}

}  // namespace

// A whole line as --fix reads it. The preamble is the read pass's; after it,
// statements go to the table, comment lines and lines that cannot be read
// whole wait for the next statement, and other lines are dropped.
void fixline(Lint& lint, const LineView& v, const Scan& scan, std::size_t live) {
  FixTable& fix = *lint.fix;
  if ((lint.at.blockcomment || lint.at.codedropped) && v.text.find(kMarkerText) != std::string_view::npos) {
    fix.carried.push_back(lint.at.line);
  }
  const bool comment = !scan.code && !isblanktext(v.text);
  if (live == std::string_view::npos) {
    if (!lint.at.afterfirst) {
      // The empty line that ends the preamble stays its last when comment
      // lines follow it, or code on lines that open or close a comment,
      // which --fix writes after it as it writes comment lines.
      lint.at.lastempty = v.length == 0 || (lint.at.lastempty && (comment || lint.at.blockcomment || scan.block));
      return;
    }
    if (lint.at.blockcomment && isblanktext(v.text) && !v.overflow) {
      // A blank line inside a comment is the comment's.
      travel(lint, v.text);
      return;
    }
    if (comment) {
      travel(lint, v.text);
      const bool statement = v.text.find(kMarkerText) != std::string_view::npos;
      if (fix.notekept) {
        keep(
            lint, [&] { return statement ? "statement in a comment kept as a comment" : "comment line kept"; }, true);
      }
      return;
    }
    std::string fault = droppedfault(v);
    if (!fault.empty() && (lint.at.blockcomment || scan.block)) {
      // Code on a line that opens or closes a comment: dropping it would
      // leave the comment's other end alone in the output.
      travel(lint, v.text);
      Warning* w =
          keep(lint, [] { return std::string("code on a line that opens or closes a comment; kept as written"); });
      if (w != nullptr) w->keptaswritten = true;
      return;
    }
    if (!fault.empty()) keep(lint, [&] { return fault; });
    if (!fault.empty()) lint.at.codedropped = true;
    return;
  }
  if (lint.at.codedropped) {
    lint.at.codedropped = false;
    keep(lint, [] { return std::string(kMerged); });
  }
  if (!lint.at.afterfirst) fix.preambleblank = lint.at.lastempty;
  lint.at.afterfirst = true;
  FixedLine f = fixstatements(v.text, live);
  if (f.failed()) {
    travel(lint, v.text);
    Warning* w = keep(lint, [&] { return f.why() + "; kept as written"; });
    if (w != nullptr) w->keptaswritten = true;
    return;
  }
  // What the run without --fix would say of this line tells whether this
  // one writes it otherwise.
  std::string was;
  std::string fixed;  // the same in terms of what this run does
  if (v.statements == 0) {
    was = droppedfault(v);
  } else {
    was = statementfault(v, v.text.find(kMarkerText), scan.commented, &fixed);
    // Where the run without --fix writes the line as written, this run
    // writes what it writes, to the byte (a last argument with white space
    // around it keeps it).
    if (was.empty() && v.first != nullptr && f.statements.size() == 1 && f.comment.empty()) f.statements[0] = *v.first;
  }
  if (!was.empty()) was = fixed.empty() ? "read whole (without --fix: " + was + ")" : fixed;
  fixrecords(lint, lint.at.line, f, was, v.text);
}

void addfixed(FixTable& into, FixTable& part, std::uint64_t before) {
  const auto offset = static_cast<std::uint32_t>(into.records->size());
  for (const std::uint64_t line : part.keptlines) into.keptlines.push_back(line + before);
  for (const std::uint64_t line : part.carried) into.carried.push_back(line + before);
  if (part.records->empty()) {
    into.pending += part.pending;
    return;
  }
  if (!into.pending.empty()) {
    if (part.extras.empty() || part.extras.front().record != 0) part.extras.insert(part.extras.begin(), Attached{});
    part.extras.front().before.insert(0, into.pending);
  }
  for (Attached& e : part.extras) {
    e.record += offset;
    into.extras.push_back(std::move(e));
  }
  into.pending = std::move(part.pending);
}

void lintfixend(Lint& lint) {
  if (lint.fix == nullptr || !lint.at.blockcomment) return;
  // The lines waiting after the last statement begin outside a comment:
  // find the one that opened the comment still open, and drop it and the
  // rest, which would close the output inside it.
  std::string& pending = lint.fix->pending;
  bool block = false;
  std::size_t opened = 0;
  for (std::size_t at = 0; at < pending.size();) {
    const std::size_t eol = pending.find('\n', at);
    const std::size_t end = eol == std::string::npos ? pending.size() : eol + 1;
    const bool was = block;
    block = scancomments(std::string_view(pending).substr(at, end - at), block, std::string_view::npos).block;
    if (block && !was) opened = at;
    at = end;
  }
  if (!block) return;
  const std::uint64_t line = lint.at.openedat;
  // A line that holds statements before the comment's opener was kept as
  // written for the comment: the statements are written as the run without
  // --fix writes them, with the lines that waited for them, and only the
  // comment goes. A statement before it that is not read whole stays as
  // written; code that is no statement goes with the comment.
  const std::string_view opener = std::string_view(pending).substr(opened, pending.find('\n', opened) - opened);
  // The /* left open is the last the line opens, as the line begins outside
  // a comment.
  const Scan leaves = scancomments(opener, false, std::string_view::npos);
  const std::string head(opener.substr(0, leaves.block ? leaves.opener : opener.size()));
  Scan scan;
  const std::size_t live = livemarker(head, false, scan);
  FixedLine f;
  if (live != std::string_view::npos) f = fixstatements(head, live);
  pending.resize(opened);
  const bool whole = live != std::string_view::npos && !f.failed() && !f.statements.empty();
  // What the opener's line said of itself no longer holds when it is
  // written otherwise or dropped now.
  const bool rewritten = live == std::string_view::npos || whole;
  // The warnings are made again in line order: those of the lines before
  // the opener's; what that line says of itself, if it still holds; the
  // note of its statements, if any, and the warning that the comment is
  // never closed; then the warnings of the lines dropped after it, whose
  // notes go with them.
  std::vector<Warning> was = std::move(lint.found.warnings);
  std::vector<Warning> after;
  lint.found.warnings.clear();
  for (Warning& w : was) {
    const bool stays = w.line < line || (w.line == line && !w.note && !rewritten);
    if (stays) {
      lint.found.warnings.push_back(std::move(w));
    } else if (w.line > line && !w.note) {
      after.push_back(std::move(w));
    }
  }
  if (whole) {
    fixrecords(lint, line, f,
               f.statements.size() > 1 ? "second statement on the line written as a statement of its own"
               : f.comment.empty()     ? ""
                                       : "comment after the statement kept");
  } else if (live != std::string_view::npos) {
    std::size_t n = head.size();
    while (n > 0 && isblankbyte(head[n - 1])) --n;
    pending.append(head, 0, n).push_back('\n');
  }
  // Past the cap the count is left as it stands: what it holds of the
  // lines dropped is not taken back, and a warning that would stand last
  // is not added to it either.
  if (hasroom(lint.found.warnings) || !after.empty()) {
    keep(lint.found, line,
         [] { return std::string("comment opened here is never closed: it and the lines after it are dropped"); });
  }
  for (Warning& w : after) addwarning(lint.found, std::move(w));
}
