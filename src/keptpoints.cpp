#include "keptpoints.h"

#include <algorithm>
#include <string>

#include "found.h"
#include "scan.h"
#include "statement.h"

namespace {

// The whole number that `tok` is written as, as the script's compiler
// reads a number: an integer, a hexadecimal one (`0x1`), or a decimal
// whose digits after the point are zeros (`1.0`); false for any other
// text, a fraction, or a value beyond 32 bits. A kept line or a line of
// code keeps its number as written, so the number it has in the game is
// the one to compare with the numbers the run gives.
bool wholenumber(std::string_view tok, std::int32_t& value) {
  tok = trim(tok);
  const bool negative = !tok.empty() && tok[0] == '-';
  if (!tok.empty() && (tok[0] == '+' || tok[0] == '-')) tok.remove_prefix(1);
  const bool hex = tok.size() > 2 && tok[0] == '0' && (tok[1] == 'x' || tok[1] == 'X');
  if (hex) tok.remove_prefix(2);
  std::int64_t v = 0;
  std::size_t digits = 0;
  std::size_t i = 0;
  for (; i < tok.size(); ++i, ++digits) {
    const char c = tok[i];
    int d = -1;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    }
    if (d < 0) break;
    v = v * (hex ? 16 : 10) + d;
    if (v > std::int64_t{INT32_MAX} + 1) return false;
  }
  if (!hex && i < tok.size() && tok[i] == '.') {
    for (++i; i < tok.size() && tok[i] == '0'; ++i) ++digits;
  }
  if (digits == 0 || i != tok.size()) return false;
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

// The statement whose marker stands at `at` in `script`, as the game reads
// it: from its marker to its closing parenthesis, each comment a blank,
// and each line end a blank where it goes on past its line (a few lines at
// most, and no more than the careful reading reads of a line), not past
// `limit`. Empty where no parenthesis opens after the marker, or none
// closes it before a `;`.
std::string gamestatement(std::string_view script, std::size_t at, std::size_t limit) {
  constexpr int kLinesOn = 8;
  std::string out(kMarkerText);
  bool opened = false;
  int depth = 0;
  int lines = 0;
  const std::size_t n = std::min(limit, script.size());
  const std::string_view text = script.substr(0, n);
  for (std::size_t i = at + kMarkerText.size(); i < n && out.size() < kLintLineMax;) {
    const char c = text[i];
    if (c == '\n') {
      if (++lines > kLinesOn) return {};
      out += ' ';
      ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      i = std::min(text.find('\n', i), n);
      out += ' ';
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const std::size_t close = text.find("*/", i + 2);
      const std::size_t end = close == std::string_view::npos ? n : close + 2;
      lines += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                           text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
      if (lines > kLinesOn) return {};
      out += ' ';
      i = end;
    } else if (!opened) {
      if (c == '(') {
        opened = true;
        out += c;
      } else if (!isblankbyte(c)) {
        return {};
      }
      ++i;
    } else if (c == '"' || c == '\'') {
      // A literal ends at its closing quote or at its line's end.
      std::size_t j = i + 1;
      while (j < n && text[j] != c && text[j] != '\n') {
        if (c == '"' && text[j] == '\\' && j + 1 < n && text[j + 1] != '\n') ++j;
        ++j;
      }
      if (j < n && text[j] == c) ++j;
      out.append(text.data() + i, j - i);
      i = j;
    } else {
      if (c == ';' && depth == 0) return {};
      out += c;
      ++i;
      if (c == '(') ++depth;
      if (c == ')' && depth-- == 0) return out;
    }
  }
  return {};
}

// The team and number of the statement whose marker stands at `marker` in
// the line of `script` that begins at `begin`, when both are written as
// whole numbers; `next` is where the next statement of the line stands
// (npos when none), past which no statement is read, so that the
// statements of a line are read in one pass over it. A statement that the
// careful reading of its line cannot take apart (a comment inside it, or
// it goes on past its line) is read as the game reads it.
bool plainpoint(std::string_view script, std::size_t begin, std::size_t marker, std::size_t next, std::int32_t& team,
                std::int32_t& number) {
  std::string_view line;
  if (next != std::string_view::npos) {
    line = script.substr(begin, next - begin);
  } else {
    line = nextline(script, begin);
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  }
  Careful c;
  readcarefully(line, marker, c);
  std::string read;
  if (c.fault == Fault::noopening || c.fault == Fault::noclosing || c.fault == Fault::commentinside) {
    read = gamestatement(script, begin + marker, next);
    if (read.empty()) return false;
    c = Careful{};
    readcarefully(read, 0, c);
  }
  return !c.team.empty() && !c.number.empty() && wholenumber(c.team, team) && wholenumber(c.number, number);
}

}  // namespace

void codepoints(std::string_view script, const std::vector<CodeStatement>& all,
                const std::vector<const CodeStatement*>& codes,
                const std::function<std::size_t(const CodeStatement&)>& keyof,
                const std::function<std::uint64_t(const CodeStatement&)>& shown, std::vector<KeptPoint>& into) {
  for (const CodeStatement* code : codes) {
    const auto i = static_cast<std::size_t>(code - all.data());
    const std::size_t next =
        i + 1 < all.size() && all[i + 1].begin == code->begin ? all[i + 1].marker : std::string_view::npos;
    std::int32_t team = 0;
    std::int32_t number = 0;
    if (plainpoint(script, code->begin, code->marker - code->begin, next, team, number)) {
      into.push_back(KeptPoint{team, number, keyof(*code), shown(*code), true});
    }
  }
}

void eachkeptstatement(std::string_view script, const Block& block, const std::vector<LinePair>& lines,
                       const std::function<void(const LinePair&, std::string_view, std::size_t, std::size_t)>& f) {
  if (lines.empty()) return;
  std::vector<LinePair> kept = lines;
  std::sort(kept.begin(), kept.end());
  std::size_t k = 0;
  bool comment = false;
  std::uint64_t line = block.firstline;
  for (std::size_t p = block.begin; p < block.end && k < kept.size(); ++line) {
    const std::size_t nl = script.find('\n', p);
    const std::size_t end = nl == std::string_view::npos || nl >= block.end ? block.end : nl + 1;
    std::string_view text = script.substr(p, end - p);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    while (k < kept.size() && kept[k].first < line) ++k;
    if (k < kept.size() && kept[k].first == line) {
      std::size_t last = std::string_view::npos;
      livemarkers(text, comment, [&](std::size_t marker) {
        if (last != std::string_view::npos) f(kept[k], text, last, marker);
        last = marker;
        return true;
      });
      if (last != std::string_view::npos) f(kept[k], text, last, std::string_view::npos);
    }
    comment = scancomments(text, comment, std::string_view::npos).block;
    p = end;
  }
}

void keptpoints(std::string_view script, const Block& block, std::size_t b, const std::vector<LinePair>& lines,
                const std::function<std::uint64_t(const LinePair&)>& shown, std::vector<KeptPoint>& into) {
  eachkeptstatement(
      script, block, lines, [&](const LinePair& line, std::string_view text, std::size_t marker, std::size_t next) {
        std::int32_t team = 0;
        std::int32_t number = 0;
        const auto begin = static_cast<std::size_t>(text.data() - script.data());
        if (plainpoint(script, begin, marker, next == std::string_view::npos ? next : begin + next, team, number)) {
          into.push_back(KeptPoint{team, number, b, shown(line)});
        }
      });
}

void keptwins(const WP* wp, std::size_t n, const std::int64_t* numbers,
              const std::function<std::size_t(std::size_t)>& blockof,
              const std::function<std::uint64_t(std::size_t)>& lineof, const std::vector<KeptPoint>& kept,
              const std::function<void(std::size_t, Warning)>& say) {
  if (kept.empty()) return;
  std::vector<KeptPoint> all = kept;
  std::vector<bool> iskept(kept.size(), true);
  for (std::size_t i = 0; i < n; ++i)
    all.push_back(KeptPoint{wp[i].team, numbers != nullptr ? numbers[i] : wp[i].number, blockof(i), lineof(i)});
  iskept.resize(all.size(), false);
  std::vector<std::size_t> at(all.size());
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = i;
  std::sort(at.begin(), at.end(), [&](std::size_t x, std::size_t y) {
    const KeptPoint& a = all[x];
    const KeptPoint& c = all[y];
    if (a.team != c.team) return a.team < c.team;
    if (a.number != c.number) return a.number < c.number;
    return a.line < c.line;
  });
  for (std::size_t g = 0; g < at.size();) {
    std::size_t end = g + 1;
    while (end < at.size() && all[at[end]].team == all[at[g]].team && all[at[end]].number == all[at[g]].number) ++end;
    // Statements on lines of code keep their numbers, so twins among them
    // alone are the script's own (the branches of an unbraced if): only
    // those with a block's statement are said.
    bool haskept = false;
    bool hasblock = false;
    for (std::size_t j = g; j < end; ++j) {
      haskept = haskept || iskept[at[j]];
      hasblock = hasblock || !all[at[j]].code;
    }
    if (haskept && hasblock && end - g > 1) {
      const KeptPoint& anchor = all[at[g]];
      bool firstrecord = iskept[at[g]];
      for (std::size_t j = g + 1; j < end; ++j) {
        const KeptPoint& p = all[at[j]];
        if (!iskept[at[j]] && !firstrecord) continue;
        if (!iskept[at[j]]) firstrecord = false;
        Warning w;
        w.line = p.line;
        w.also = anchor.line;
        w.words = twinwords(p.team, p.number);
        say(p.block, std::move(w));
      }
    }
    g = end;
  }
}
