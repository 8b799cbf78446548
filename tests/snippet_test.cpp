// The read pass shared out over worker threads gives what reading one piece
// after another gives: the same preamble, records and warnings, whatever
// the chunk size, the number of threads and where the input cuts a chunk
// (inside a line, a comment, a run of carriage returns, at a Ctrl-Z).
#include "snippet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "textfile.h"

namespace {

// What one read pass made of an input.
struct ReadResult {
  std::string preamble;
  std::vector<WP> records;
  Lint lint;
  FixTable fix;
  bool read = false;
};

ReadResult readwith(const std::string& input, const ReadSplit& split, bool fix = false) {
  FilePtr fp = filewith(input);
  DosReader in(fp.get());
  MemoryWriter out;
  ReadResult r;
  r.lint.crosscheck = true;
  if (fix) r.lint.fix = &r.fix;
  r.read = readsnippet(in, out.out.get(), r.records, &r.lint, split);
  r.preamble = out.bytes();
  return r;
}

std::string warnings(const Lint& lint) {
  std::string s;
  for (const Warning& w : lint.found.warnings) {
    s += std::to_string(w.line) + (w.note ? ": note: " : ": ") + warningtext(w) + "\n";
  }
  return s + std::to_string(lint.found.more) + " more, " + std::to_string(lint.found.morenotes) + " more notes, " +
         std::to_string(lint.found.plainlines) + " plain, line " + std::to_string(lint.at.line) + "\n";
}

// What --fix keeps beside the records.
std::string attached(const FixTable& fix) {
  std::string s;
  for (const Attached& a : fix.extras) s += std::to_string(a.record) + ": [" + a.before + "] [" + a.after + "]\n";
  return s + "pending [" + fix.pending + "]" + (fix.preambleblank ? " after an empty line\n" : "\n");
}

std::string repeat(const std::string& s, int times) {
  std::string r;
  for (int i = 0; i < times; ++i) r += s;
  return r;
}

const std::string kLine = "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";

struct Case {
  const char* name;
  std::string input;
};

TEST(SharedReadProof, GivesWhatOnePieceAfterAnotherGives) {
  const std::string head = "void() ways =\n{\n\tif (mapname == \"x\")\n\t{\n";
  const std::string irregular =
      "\t\tSpawnWaypointNum( '5 6 7' , 3 , 4 , 0 ) ;\n\t\tSpawnWaypointNum('1\t2\t3', 1, 2, 0);\n";
  const std::string longline = "\t\tSpawnWaypointNum('1 2 3', 1, 2, " + std::string(150, 'x') + ");\n";
  const std::vector<Case> cases = {
      {"regular lines", head + repeat(kLine, 40) + "\t\treturn TRUE;\n\t}\n"},
      {"CR LF line ends", crlf(head + repeat(kLine, 30))},
      {"irregular lines and dropped lines", head + repeat(kLine + irregular + "// note\n\n", 12)},
      {"block comments across lines", head + repeat(kLine + "/* a\n" + kLine + "b */ " + kLine, 10)},
      {"lines longer than a piece", head + repeat(kLine + longline + std::string(300, 'y') + "\n", 6)},
      {"a run of carriage returns in a long line", head + kLine + "\t\t" + std::string(500, '\r') + kLine + kLine},
      {"a Ctrl-Z in the middle", head + repeat(kLine, 10) + "\t\tSpawn\x1aWaypointNum('9 9 9', 9, 9, 0);\n" + kLine},
      {"no line end at the end", head + repeat(kLine, 9) + "\t\tSpawnWaypointNum('4 4 4', 4, 4"},
      {"more warnings than are kept", head + repeat(irregular, 150)},
      {"no statement", head + repeat("x\n", 50)},
      {"chunks read again that hold different statements",
       head +
           [] {
             // Each statement its own, irregular now and then, inside and
             // outside block comments that chunks begin in.
             std::string s;
             for (int i = 0; i < 60; ++i) {
               const std::string n = std::to_string(i);
               s += "\t\tSpawnWaypointNum('" + n + " 2 3', 1, " + n + ", 0);\n/* c " + n + "\n";
               s += "\t\tSpawnWaypointNum('" + n + "\t5\t6', 2, " + n + ", 0);\n*/ " + n + "\n";
             }
             return s;
           }()},
      {"more than 100 warnings in one chunk", head + kLine + repeat("x\n", 300)},
      {"comments and kept lines between statements (--fix)",
       head + "// lead\n\n" +
           repeat("// c1\n" + kLine + "\t\tSpawnWaypointNum('1 2', 1, 2, 0);\n" + irregular +
                      "\t\tSpawnWaypointNum('4 4 4', 2, 1, 0); // tail\n/* x\n" + kLine + "*/\n",
                  8) +
           "// last\n"},
  };
  for (const Case& c : cases) {
    for (bool fix : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fix ? ", --fix" : ""));
      const ReadResult one = readwith(c.input, ReadSplit{}, fix);
      for (std::size_t chunk : {1, 2, 7, 40, 78, 79, 80, 81, 160, 4096}) {
        for (unsigned threads : {1u, 3u}) {
          for (std::size_t from : {0, 5}) {
            SCOPED_TRACE("chunk " + std::to_string(chunk) + ", " + std::to_string(threads) + " threads, from piece " +
                         std::to_string(from));
            const ReadResult shared = readwith(c.input, ReadSplit{threads, from, chunk}, fix);
            EXPECT_EQ(shared.read, one.read);
            EXPECT_EQ(shared.preamble, one.preamble);
            EXPECT_EQ(shared.records, one.records);
            EXPECT_EQ(warnings(shared.lint), warnings(one.lint));
            EXPECT_EQ(attached(shared.fix), attached(one.fix));
            EXPECT_TRUE(shared.lint.found.plainmissed.empty()) << warningtext(shared.lint.found.plainmissed[0]);
          }
        }
      }
    }
  }
}

// A reader on bytes in memory, read shared out, gives every record a
// reader on the same bytes in a file gives: the memory holds the whole
// input, not only the first chunk of it.
TEST(SharedRead, OnMemoryGivesWhatAFileGives) {
  const std::string head = "void() ways =\n{\n";
  const std::string many = head + repeat(kLine, 40000);
  const std::vector<Case> cases = {
      {"many statements", many},
      {"CR LF line ends", crlf(many)},
      {"a Ctrl-Z after most of them", many + "\x1a" + repeat(kLine, 10)},
      {"no line end at the end", many + "\t\tSpawnWaypointNum('4 4 4', 4, 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult file = readwith(c.input, ReadSplit{});
    for (const ReadSplit split : {ReadSplit{2, 0, 4096}, ReadSplit{2, 5, 1 << 18}, ReadSplit{}}) {
      SCOPED_TRACE("chunk " + std::to_string(split.chunk) + ", " + std::to_string(split.threads) + " threads");
      DosReader in(c.input.data(), c.input.size());
      MemoryWriter out;
      ReadResult memory;
      memory.lint.crosscheck = true;
      memory.read = readsnippet(in, out.out.get(), memory.records, &memory.lint, split);
      memory.preamble = out.bytes();
      EXPECT_EQ(memory.read, file.read);
      EXPECT_EQ(memory.preamble, file.preamble);
      EXPECT_EQ(memory.records.size(), file.records.size());
      EXPECT_TRUE(memory.records == file.records);
      EXPECT_EQ(warnings(memory.lint), warnings(file.lint));
    }
  }
}

#if defined(__GLIBC__)
// A stream over bytes in memory that fails every read from `failfrom` on,
// and tells how far it was read.
struct Served {
  std::string bytes;
  std::size_t failfrom;
  std::size_t pos = 0;
  std::size_t furthest = 0;
};

ssize_t servedread(void* cookie, char* to, std::size_t size) {
  Served& s = *static_cast<Served*>(cookie);
  if (s.pos >= s.failfrom) return -1;
  std::size_t k = std::min({size, s.bytes.size() - s.pos, s.failfrom - s.pos});
  std::memcpy(to, s.bytes.data() + s.pos, k);
  s.pos += k;
  s.furthest = std::max(s.furthest, s.pos);
  return static_cast<ssize_t>(k);
}

struct ServedRead {
  bool read;
  std::size_t furthest;
  std::vector<WP> records;
};

ServedRead readserved(const std::string& bytes, std::size_t failfrom, const ReadSplit& split) {
  Served served{bytes, failfrom};
  cookie_io_functions_t io{servedread, nullptr, nullptr, nullptr};
  FilePtr fp(fopencookie(&served, "rb", io));
  DosReader in(fp.get());
  ServedRead r;
  Lint lint;
  r.read = readsnippet(in, nullptr, r.records, &lint, split);
  r.furthest = served.furthest;
  return r;
}

TEST(SharedRead, ReadsTheFileNoFurtherThanOnePieceAfterAnotherDoes) {
  // After a Ctrl-Z nothing more is asked of the file: a pipe is not waited
  // on, nor a read error met. The shared read starts right after the first
  // statement's line, so that the rest of the reader's buffer holds the mark.
  auto snippet = [](std::size_t ctrlz, std::size_t size) {
    std::string s = "pre\n";
    while (s.size() + kLine.size() <= ctrlz) s += kLine;
    s.resize(ctrlz, '\n');
    s += '\x1a';
    s.resize(size, 'z');
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t failfrom;
  };
  const Case cases[] = {
      {"a Ctrl-Z in the first buffer's worth, reads failing after it", snippet(40000, 65536), 65536},
      {"a Ctrl-Z in the fourth, reads failing after it", snippet(200000, 300000), 262144},
      {"no Ctrl-Z, reads failing in the middle", snippet(500000, 500001), 300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ServedRead one = readserved(c.bytes, c.failfrom, ReadSplit{});
    for (std::size_t chunk : {4096, 1 << 18}) {
      SCOPED_TRACE("chunk " + std::to_string(chunk));
      const ServedRead shared = readserved(c.bytes, c.failfrom, ReadSplit{1, 0, chunk});
      EXPECT_EQ(shared.read, one.read);
      EXPECT_EQ(shared.furthest, one.furthest);
      EXPECT_EQ(shared.records, one.records);
    }
  }
}
#endif

}  // namespace
