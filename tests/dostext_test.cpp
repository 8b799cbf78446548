#include "dostext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textfile.h"

namespace {

using Pieces = std::vector<std::string>;

struct PieceCase {
  const char* name;
  std::string input;
  Pieces pieces;
};

TEST(ReadPiece, SplitsAsTheDosTextConventionReads) {
  const std::string s79(79, 'a');
  const PieceCase cases[] = {
      {"empty file", "", {}},
      {"lines keep their line end", "one\ntwo\n", {"one\n", "two\n"}},
      {"last line without line end", "one\ntwo", {"one\n", "two"}},
      {"CR LF becomes LF", "one\r\ntwo\r\n", {"one\n", "two\n"}},
      {"every CR is dropped", "a\rb\r\r\nc\r", {"ab\n", "c"}},
      {"only CRs", "\r\r\r\r", {}},
      {"Ctrl-Z ends the input", "one\ntw\x1ao\nthree\n", {"one\n", "tw"}},
      {"Ctrl-Z first",
       "\x1a"
       "one\n",
       {}},
      {"Ctrl-Z, then more than the reader's buffer holds", "a\x1a" + std::string(70000, 'b'), {"a"}},
      {"79 characters fill a piece", s79 + "\n", {s79, "\n"}},
      {"a longer line makes several pieces", s79 + "bc\n", {s79, "bc\n"}},
      {"78 characters and the line end fit", std::string(78, 'a') + "\n", {std::string(78, 'a') + "\n"}},
      {"dropped CRs take no room",
       std::string(40, 'a') + "\r\r" + std::string(39, 'b') + "\r\n",
       {std::string(40, 'a') + std::string(39, 'b'), "\n"}},
      {"NUL and high bytes are text", std::string("a\0b\xff\n", 5), {std::string("a\0b\xff\n", 5)}},
      {"empty lines", "\n\n", {"\n", "\n"}},
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(piecesof(c.input), c.pieces);
  }
}

TEST(ReadPiece, PiecesAcrossTheBufferBoundary) {
  // Lines that straddle the reader's internal buffer come out whole.
  std::string input;
  std::vector<std::string> want;
  for (int i = 0; input.size() < 3 * kTextBuffer; ++i) {
    std::string line = std::string(static_cast<std::size_t>(i % 70), 'x') + std::to_string(i) + "\r\n";
    input += line;
    std::string unix = line.substr(0, line.size() - 2) + "\n";
    while (unix.size() > kPieceMax) {
      want.push_back(unix.substr(0, kPieceMax));
      unix.erase(0, kPieceMax);
    }
    want.push_back(unix);
  }
  EXPECT_EQ(piecesof(input), want);
}

TEST(WriteText, LineEndsBecomeCrLf) {
  MemoryWriter w;
  writetext(*w.out, "a\nb\n\n");
  writetext(*w.out, std::string("c\0d", 3).data(), 3);
  EXPECT_EQ(w.bytes(), std::string("a\r\nb\r\n\r\nc\0d", 11));
}

TEST(WriteText, LongOutputAcrossTheBuffer) {
  MemoryWriter w;
  std::string want;
  for (int i = 0; i < 40000; ++i) {
    writetext(*w.out, "line\n");
    want += "line\r\n";
  }
  EXPECT_EQ(w.bytes(), want);
}

TEST(WriteText, AFailedWriteIsReported) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  auto out = std::make_unique<DosWriter>(full);
  writetext(*out, "a\n");
  EXPECT_FALSE(flushtext(*out));
  EXPECT_TRUE(out->failed);
  std::fclose(full);
}

}  // namespace
