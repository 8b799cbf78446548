#include "diff.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <dtl/dtl.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t kContext = 3;

// Past this many lines in the part where the texts differ, the shortest edit
// script could take the time of their product: that part is then given as
// one change, which is as valid a diff, only longer.
constexpr std::size_t kMostLines = 100000;

// The lines of a text, each with its LF when it has one.
std::vector<std::string_view> splitlines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::size_t n = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(0, n));
    text.remove_prefix(n);
  }
  return lines;
}

enum class Op : char { same = ' ', removed = '-', added = '+' };

// The edit script of the middle parts a[0..m) and b[0..n), the lines
// numbered for the comparison.
std::vector<Op> editscript(const std::vector<std::string_view>& a, std::size_t abegin, std::size_t m,
                           const std::vector<std::string_view>& b, std::size_t bbegin, std::size_t n) {
  std::vector<Op> ops;
  if (m == 0 || n == 0 || m + n > kMostLines) {
    ops.assign(m, Op::removed);
    ops.insert(ops.end(), n, Op::added);
    return ops;
  }
  std::unordered_map<std::string_view, int> ids;
  auto number = [&ids](const std::vector<std::string_view>& lines, std::size_t begin, std::size_t count) {
    std::vector<int> seq(count);
    for (std::size_t i = 0; i < count; ++i) {
      seq[i] = ids.emplace(lines[begin + i], static_cast<int>(ids.size())).first->second;
    }
    return seq;
  };
  const std::vector<int> x = number(a, abegin, m);
  const std::vector<int> y = number(b, bbegin, n);
  dtl::Diff<int, std::vector<int>> d(x, y);
  d.compose();
  for (const auto& e : d.getSes().getSequence()) {
    ops.push_back(e.second.type == dtl::SES_COMMON   ? Op::same
                  : e.second.type == dtl::SES_DELETE ? Op::removed
                                                     : Op::added);
  }
  // In each run of changes the removed lines come first, as diff writes them.
  for (std::size_t k = 0; k < ops.size();) {
    std::size_t end = k;
    std::size_t removed = 0;
    for (; end < ops.size() && ops[end] != Op::same; ++end) removed += ops[end] == Op::removed ? 1 : 0;
    for (std::size_t j = k; j < end; ++j) ops[j] = j - k < removed ? Op::removed : Op::added;
    k = end == k ? k + 1 : end;
  }
  return ops;
}

// One line of a hunk, with the mark for a last line without a line end.
void putline(std::string& out, char mark, std::string_view line) {
  out += mark;
  out.append(line);
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

// "a,b" of a hunk header: an empty side names the line before it.
std::string range(std::size_t start, std::size_t count) {
  return std::to_string(count == 0 ? start : start + 1) + "," + std::to_string(count);
}

// The name without its "./" parts and doubled slashes, which git apply
// refuses and which point to the same file: "./sub//x.qc" is "sub/x.qc".
std::string plainpath(std::string_view name) {
  std::string out;
  std::size_t at = 0;
  const bool absolute = !name.empty() && name[0] == '/';
  while (at <= name.size()) {
    std::size_t end = name.find('/', at);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(at, end - at);
    const bool last = end == name.size();
    if (!part.empty() && part != ".") {
      if (!out.empty() || absolute) out += '/';
      out.append(part);
    } else if (last && part == "." && out.empty() && !absolute) {
      out = ".";  // the name was "." or "./": keep what there is
    }
    at = end + 1;
  }
  return out.empty() && absolute ? "/" : out;
}

// Whether git would quote the name: a control character, a double quote or
// a backslash (so a name that begins with one), or a byte above 127; and,
// so that patch does not drop it, a blank at its end.
bool needsquotes(std::string_view name) {
  if (name.empty()) return false;
  if (name.back() == ' ') return true;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f || b >= 0x80 || c == '"' || c == '\\') return true;
  }
  return false;
}

// The name as a header gives it: without "./" parts; in double quotes with
// C escapes where git would quote it, so that no byte of a name can end the
// header line or begin another. A plain name with a blank in it ends with a
// tab, as after it diff writes the time: patch takes a name up to a blank
// where no tab follows it.
std::string headername(std::string_view given) {
  const std::string name = plainpath(given);
  if (!needsquotes(name)) return name + (name.find(' ') != std::string::npos ? "\t" : "");
  static constexpr char kEscaped[] = "\a\b\t\n\v\f\r\"\\";
  static constexpr char kLetter[] = "abtnvfr\"\\";
  std::string out = "\"";
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    const char* escape = c != '\0' ? std::strchr(kEscaped, c) : nullptr;
    if (escape != nullptr) {
      out += '\\';
      out += kLetter[escape - kEscaped];
    } else if (b < 0x20 || b >= 0x7f) {
      const char octal[] = {'\\', static_cast<char>('0' + (b >> 6)), static_cast<char>('0' + ((b >> 3) & 7)),
                            static_cast<char>('0' + (b & 7))};
      out.append(octal, sizeof octal);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string unifieddiff(std::string_view before, std::string_view after, std::string_view oldname,
                        std::string_view newname) {
  if (before == after) return "";
  const std::vector<std::string_view> a = splitlines(before);
  const std::vector<std::string_view> b = splitlines(after);

  // The whole edit script: the common head and tail, and between them the
  // shortest script of what differs.
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  std::vector<Op> ops(head, Op::same);
  const std::vector<Op> middle = editscript(a, head, a.size() - head - tail, b, head, b.size() - head - tail);
  ops.insert(ops.end(), middle.begin(), middle.end());
  ops.insert(ops.end(), tail, Op::same);

  std::string out;
  out.append("--- ").append(headername(oldname)).append("\n");
  out.append("+++ ").append(headername(newname)).append("\n");
  // Where each op stands in the two texts.
  std::vector<std::size_t> at(ops.size() + 1), bt(ops.size() + 1);
  for (std::size_t k = 0; k < ops.size(); ++k) {
    at[k + 1] = at[k] + (ops[k] != Op::added ? 1 : 0);
    bt[k + 1] = bt[k] + (ops[k] != Op::removed ? 1 : 0);
  }
  std::size_t k = 0;
  while (k < ops.size()) {
    while (k < ops.size() && ops[k] == Op::same) ++k;
    if (k == ops.size()) break;
    // A hunk: from the context before the first change to the context after
    // the last change that lies within two contexts of the one before.
    const std::size_t begin = k >= kContext ? k - kContext : 0;
    std::size_t last = k;
    for (std::size_t j = k; j < ops.size(); ++j) {
      if (ops[j] != Op::same) {
        last = j;
      } else if (j - last > 2 * kContext) {
        break;
      }
    }
    const std::size_t end = std::min(ops.size(), last + 1 + kContext);
    out.append("@@ -")
        .append(range(at[begin], at[end] - at[begin]))
        .append(" +")
        .append(range(bt[begin], bt[end] - bt[begin]))
        .append(" @@\n");
    for (std::size_t j = begin; j < end; ++j) {
      putline(out, static_cast<char>(ops[j]), ops[j] == Op::added ? b[bt[j]] : a[at[j]]);
    }
    k = end;
  }
  return out;
}
