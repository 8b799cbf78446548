#include "checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "dostext.h"
#include "escape.h"
#include "script.h"
#include "snippet.h"
#include "statement.h"
#include "waypoints.h"

namespace {

// The pieces of a file as the DOS text convention reads them, modelled
// directly: carriage returns dropped, Ctrl-Z ending the input, then cuts
// after each line feed and after every 79 bytes of a line.
std::vector<std::string> modelpieces(const std::string& input) {
  std::string text;
  for (char c : input) {
    if (c == 26) break;
    if (c != '\r') text += c;
  }
  std::vector<std::string> pieces;
  std::string cur;
  for (char c : text) {
    cur += c;
    if (c == '\n' || cur.size() == kPieceMax) {
      pieces.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) pieces.push_back(cur);
  return pieces;
}

// A stream that reads the bytes from memory (an empty one from a file, as
// a stream over no bytes cannot be made). Not the tests' temporary file:
// writing one for every input would slow the fuzzing down.
FilePtr memoryfile(const std::string& bytes) {
  if (bytes.empty()) return FilePtr(std::tmpfile());
  return FilePtr(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
}

bool startswith(const std::string& s, std::size_t at, const char* prefix) {
  return s.compare(at, std::strlen(prefix), prefix) == 0;
}

}  // namespace

std::string transform(const std::string& input, int numinc, std::size_t* statements, Lint* lint,
                      const ReadSplit* split) {
  FilePtr in = memoryfile(input);
  char* outbytes = nullptr;
  std::size_t outsize = 0;
  FilePtr out(open_memstream(&outbytes, &outsize));
  if (in == nullptr || out == nullptr) std::abort();
  DosReader reader(in.get());
  DosWriter writer(out.get());
  std::vector<WP> wp;
  if (split != nullptr) {
    readsnippet(reader, &writer, wp, lint, *split);
  } else {
    readsnippet(reader, &writer, wp, lint);
  }
  writesnippet(writer, wp, numinc, lint != nullptr ? lint->fix : nullptr);
  flushtext(writer);
  out.reset();  // closing the stream completes the bytes
  std::string result(outbytes, outsize);
  std::free(outbytes);
  *statements = wp.size();
  return result;
}

namespace {

// The warnings and notes of a reading, one a line, with the counts past them.
std::string messages(const Lint& lint) {
  std::string s;
  for (const Warning& w : lint.found.warnings) {
    s += std::to_string(w.line) + (w.note ? " note: " : " warning: ") + warningtext(w) + "\n";
  }
  return s + std::to_string(lint.found.more) + " more, " + std::to_string(lint.found.morenotes) + " more notes\n";
}

// --fix on the same input: the shared read gives the same; its output read
// again with --fix warns only of what it kept as written and changes
// nothing; and an input the run without it warns nothing of comes out the
// same (but for the empty line before the first team that --fix does not
// write again after an empty line).
std::string checkfix(const std::string& input, int numinc, const std::string& plainout, std::uint64_t plainwarnings,
                     std::size_t plainstatements, const ReadSplit& split) {
  std::size_t statements = 0;
  FixTable fix;
  Lint lint;
  lint.crosscheck = true;
  lint.fix = &fix;
  const std::string out = transform(input, numinc, &statements, &lint);
  if (!lint.found.plainmissed.empty()) {
    return "--fix: the one-pass check accepted a line that the full diagnosis warns of: " +
           warningtext(lint.found.plainmissed[0]);
  }
  // (A run without statements is warned of too.)
  if (plainwarnings == 0 && plainstatements > 0 && (numinc == 0 || !fix.preambleblank) && out != plainout) {
    return "--fix changed an input without warnings: " + difference(plainout, out);
  }
  std::size_t sharedcount = 0;
  FixTable sharedfix;
  Lint shared;
  shared.fix = &sharedfix;
  if (transform(input, numinc, &sharedcount, &shared, &split) != out || sharedcount != statements) {
    return "--fix: the shared read changed the output";
  }
  if (messages(shared) != messages(lint)) return "--fix: the shared read changed the messages";

  // A run without statements gets a second trailer, and one whose input has
  // a Ctrl-Z or a NUL byte reads it again otherwise.
  if (statements == 0 || input.find('\x1a') != std::string::npos || input.find('\0') != std::string::npos) return "";
  std::size_t again = 0;
  FixTable fix2;
  Lint lint2;
  lint2.fix = &fix2;
  const std::string out2 = transform(out, numinc, &again, &lint2);
  for (const Warning& w : lint2.found.warnings) {
    // Twins stay twins, and a place given twice stays so: a warning that
    // names another line is no fault of the output.
    if (!w.note && !w.keptaswritten && w.also == 0) {
      return "--fix: its output got a warning: " + std::to_string(w.line) + ": " + warningtext(w);
    }
  }
  if (again != statements) return "--fix: a second run read another number of statements";
  if (out2 != out) return "--fix: a second run changed the output: " + difference(out, out2);
  return "";
}

}  // namespace

std::string checkstatement(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that reading past it is caught.
  std::unique_ptr<char[]> line(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(line.get(), data, size);
  WP p;
  parsewayline(line.get(), size, p);
  std::string text(line.get(), size);
  std::string last(p.unknown.data(), p.unknown.size());
  if (last.size() > size) return "last argument longer than the statement";
  if (!last.empty() && text.find(last) == std::string::npos) return "last argument not taken from the statement";
  if (last.find_first_of(" )") != std::string::npos) return "last argument holds a delimiter";
  if (last.find('\0') != std::string::npos) return "last argument holds a NUL";
  return "";
}

std::string checkpieces(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  FilePtr fp = memoryfile(input);
  if (fp == nullptr) std::abort();
  DosReader in(fp.get());
  std::vector<std::string> pieces;
  char piece[kPieceMax];
  while (std::size_t n = in.readpiece(piece)) {
    if (n > kPieceMax) return "piece longer than 79";
    pieces.emplace_back(piece, n);
  }
  if (in.failed()) return "read of the input failed";
  for (const std::string& p : pieces) {
    if (p.find('\r') != std::string::npos) return "carriage return in a piece";
    if (p.find('\x1a') != std::string::npos) return "Ctrl-Z in a piece";
    std::size_t nl = p.find('\n');
    if (nl != std::string::npos && nl + 1 != p.size()) return "line feed inside a piece";
  }
  if (pieces != modelpieces(input)) return "pieces differ from the model of the text convention";
  return "";
}

namespace {

// Line `n` (1-based) of `text`, its line end included.
std::string_view lineat(std::string_view text, std::uint64_t n) {
  std::size_t at = 0;
  for (std::uint64_t k = 1; k < n; ++k) {
    at = text.find('\n', at);
    if (at == std::string_view::npos) return {};
    ++at;
  }
  const std::size_t end = text.find('\n', at);
  return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

// The messages of -i name the lines of the script as written: each holds a
// statement, the one it shows where it shows one. A second -i adds no note
// and warns only on lines the first warned on.
std::string checkscriptlines(const std::string& input, int numinc) {
  ScriptRun run;
  run.numinc = numinc;
  run.outputlines = true;
  Messages first;
  std::string once;
  {
    DosWriter out(nullptr, &once);
    tidyscript(input, run, first, ReadSplit{}, out);
  }
  std::vector<std::uint64_t> warned;
  for (const Warning& w : first.warnings) {
    const std::string_view line = lineat(once, w.line);
    if (line.find(kMarker) == std::string_view::npos) {
      return "-i names line " + std::to_string(w.line) + ", which holds no statement, in: " + warningtext(w);
    }
    if (!w.shown.empty()) {
      const std::string statement = statementtext(w.shown[0].wp, w.shown[0].number);
      // The message shows the statement escaped, a long last argument cut.
      const bool cut = statement.size() >= 5 && statement.compare(statement.size() - 5, 5, "...);") == 0;
      if (!cut && escaped(line).find(statement) == std::string::npos) {
        return "-i names line " + std::to_string(w.line) + ", which does not hold " + statement;
      }
    }
    if (!w.note) warned.push_back(w.line);
  }
  Messages second;
  std::string twice;
  {
    DosWriter out(nullptr, &twice);
    tidyscript(once, run, second, ReadSplit{}, out);
  }
  if (first.more > 0 || first.morenotes > 0) return "";
  for (const Warning& w : second.warnings) {
    if (w.note) return "a second -i gives a note: " + warningtext(w);
    if (std::find(warned.begin(), warned.end(), w.line) == warned.end()) {
      return "a second -i warns on line " + std::to_string(w.line) + ", where the first did not: " + warningtext(w);
    }
  }
  return "";
}

// A whole script tidied in place: a second tidying changes nothing, and the
// bytes outside the blocks are the input's, in order, the text before the
// first block and after the last one included.
std::string checkscript(const std::string& input, int numinc) {
  Messages messages;
  const std::string once = tidyscript(input, numinc, messages);
  const std::string twice = tidyscript(once, numinc, messages);
  if (twice != once) return "-i twice differs from -i once: " + difference(once, twice);
  const std::string lines = checkscriptlines(input, numinc);
  if (!lines.empty()) return lines;
  const std::vector<Block> blocks = findblocks(input);
  if (blocks.empty()) return once == input ? "" : "-i changed a script without statements";
  if (once.compare(0, blocks.front().begin, input, 0, blocks.front().begin) != 0) {
    return "-i changed the text before the first block";
  }
  const std::size_t tail = input.size() - blocks.back().end;
  if (once.size() < tail || once.compare(once.size() - tail, tail, input, blocks.back().end, tail) != 0) {
    return "-i changed the text after the last block";
  }
  std::size_t at = blocks.front().begin;
  for (std::size_t b = 1; b < blocks.size(); ++b) {
    const std::string gap = input.substr(blocks[b - 1].end, blocks[b].begin - blocks[b - 1].end);
    const std::size_t found = once.find(gap, at);
    if (found == std::string::npos) return "-i changed the text between two blocks";
    at = found + gap.size();
  }
  return "";
}

}  // namespace

std::string checktransform(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return "";
  const int numinc = data[0] % 10 < 5 ? 0 : data[0] % 10;  // half the inputs without renumbering
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

  std::size_t statements = 0;
  Lint lint;
  lint.crosscheck = true;
  std::string out = transform(input, numinc, &statements, &lint);
  std::size_t unwarned = 0;
  if (transform(input, numinc, &unwarned) != out || unwarned != statements) return "warnings changed the output";
  if (!lint.found.plainmissed.empty()) {
    return "the one-pass check accepted a line that the full diagnosis warns of: " +
           warningtext(lint.found.plainmissed[0]);
  }

  // The read shared out over a worker, in chunks of 1 to 160 bytes that
  // begin after the first few pieces: the same output and warnings.
  const ReadSplit split{1, static_cast<std::size_t>(data[0] >> 6), 1 + static_cast<std::size_t>(data[0] * 7 % 160)};
  std::size_t sharedcount = 0;
  Lint shared;
  shared.crosscheck = true;
  if (transform(input, numinc, &sharedcount, &shared, &split) != out || sharedcount != statements) {
    return "the shared read changed the output";
  }
  if (shared.found.more != lint.found.more || shared.at.line != lint.at.line ||
      shared.found.plainlines != lint.found.plainlines || shared.found.warnings.size() != lint.found.warnings.size()) {
    return "the shared read changed the warnings";
  }
  for (std::size_t i = 0; i < lint.found.warnings.size(); ++i) {
    if (shared.found.warnings[i].line != lint.found.warnings[i].line ||
        warningtext(shared.found.warnings[i]) != warningtext(lint.found.warnings[i])) {
      return "the shared read changed warning " + std::to_string(i) + ": " + warningtext(shared.found.warnings[i]);
    }
  }

  const std::string fixproblem = checkfix(input, numinc, out, warningcount(lint), statements, split);
  if (!fixproblem.empty()) return fixproblem;
  const std::string scriptproblem = checkscript(input, numinc);
  if (!scriptproblem.empty()) return scriptproblem;

  // The preamble: the pieces before the first that holds the marker.
  std::string preamble;
  std::size_t expected = 0;
  for (const std::string& p : modelpieces(input)) {
    if (p.find(kMarker) != std::string::npos) {
      ++expected;
    } else if (expected == 0) {
      preamble += p;
    }
  }
  if (statements != expected) return "statements read differ from the pieces with the marker";
  const std::string head = crlf(preamble);
  if (out.compare(0, head.size(), head) != 0) {
    return "output does not start with the preamble: " + difference(head, out.substr(0, head.size()));
  }
  const std::string trailer = crlf(kTrailer);
  if (out.size() < head.size() + trailer.size() ||
      out.compare(out.size() - trailer.size(), trailer.size(), trailer) != 0) {
    return "output does not end with the trailer";
  }

  // Every statement is one line that starts with the marker, and nothing
  // else between the preamble and the trailer does.
  std::size_t found = 0;
  bool fits = true;
  bool emptylast = false;
  const std::size_t end = out.size() - trailer.size();
  for (std::size_t at = head.size(); at < end;) {
    std::size_t eol = out.find("\r\n", at);
    if (eol == std::string::npos || eol >= end) return "statement section not made of whole lines";
    if (startswith(out, at, "\t\tSpawnWaypointNum('")) {
      ++found;
      if (eol - at + 1 > kPieceMax) fits = false;  // the line and its line end in one piece
      if (out.compare(eol - 4, 4, ", );") == 0) emptylast = true;
    }
    at = eol + 2;
  }
  if (found != statements) return "statement lines differ from the statements read";

  // A second run on the output: nothing changes, but for the one empty line
  // that renumbering puts before the first team, which the second run reads
  // as preamble. An empty last argument is written as ", );" and then read
  // as ";", and a run without statements gets a second trailer: neither
  // text can come back the same.
  if (statements > 0 && fits && !emptylast && (head.empty() || head.back() == '\n')) {
    std::size_t again = 0;
    Lint lint2;
    lint2.crosscheck = true;
    std::string out2 = transform(out, numinc, &again, &lint2);
    if (!lint2.found.plainmissed.empty()) {
      return "the one-pass check accepted a line of the output that the full diagnosis warns of: " +
             warningtext(lint2.found.plainmissed[0]);
    }
    if (warningcount(lint) == 0 && warningcount(lint2) != 0) {
      return "the output of a run without warnings got one: " + warningtext(lint2.found.warnings[0]);
    }
    std::string want = out;
    if (numinc != 0) want.insert(head.size(), "\r\n");
    if (again != statements) return "second run read another number of statements";
    if (out2 != want) return "second run changed the output: " + difference(want, out2);
  }
  return "";
}
