#include "dostext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "byterun.h"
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

// The pieces the reader makes of `bytes` when they are held in memory, as
// the shared read cuts a chunk into pieces.
std::vector<std::string> piecesinmemory(const std::string& bytes) {
  DosReader in(bytes.data(), bytes.size());
  std::vector<std::string> pieces;
  char piece[kPieceMax];
  while (std::size_t n = in.readpiece(piece)) pieces.emplace_back(piece, n);
  return pieces;
}

TEST(ReadPiece, CarriageReturnsAndCtrlZInLaterPieces) {
  // The reader takes a fast path up to the first byte that needs a decision
  // of its own; what comes after it, in the same buffer or a later one, is
  // read as carefully.
  const std::string fill = std::string(70, 'f') + "\n";  // a line that fills no piece
  std::string longer;                                    // more than one buffer of lines, the last without a CR
  while (longer.size() < kTextBuffer + 500) longer += fill;
  Pieces longerpieces;
  for (std::size_t k = 0; k < longer.size(); k += fill.size()) longerpieces.push_back(fill);
  auto with = [](Pieces head, const Pieces& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const PieceCase cases[] = {
      {"a CR in a later piece, then a Ctrl-Z in a piece after it",
       "one\ntwo\r\nthr\x1a"
       "ee\nfour\n",
       {"one\n", "two\n", "thr"}},
      {"a CR, then a Ctrl-Z before the next CR",
       "a\r\nb\x1a"
       "c\r\nd\n",
       {"a\n", "b"}},
      {"a Ctrl-Z, then a CR in a later piece", "one\ntw\x1ao\nthree\r\n", {"one\n", "tw"}},
      {"a Ctrl-Z right after a CR",
       "a\r\x1a"
       "b\n",
       {"a"}},
      {"CRs dropped in every later piece", "a\nb\r\nc\r\nd\re\n", {"a\n", "b\n", "c\n", "de\n"}},
      {"a CR in the first buffer, a CR and a Ctrl-Z in a later one",
       "x\r\n" + longer +
           "y\r\nz\x1a"
           "gone\n",
       with(with({"x\n"}, longerpieces), {"y\n", "z"})},
      {"a CR in the first buffer, a Ctrl-Z alone in a later one",
       "x\r\n" + longer +
           "yz\x1a"
           "gone\n",
       with(with({"x\n"}, longerpieces), {"yz"})},
      {"no CR in the first buffer, a CR in a later one", longer + "y\r\nz\n", with(longerpieces, {"y\n", "z\n"})},
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(piecesof(c.input), c.pieces);
    EXPECT_EQ(piecesinmemory(c.input), c.pieces);
  }
}

TEST(ByteRun, FindsTheFirstLineFeedAWordAtATime) {
  // Eight bytes at a time, the first line feed is the lowest byte the test
  // for a zero byte marks; bytes just above or below a line feed, with the
  // top bit set or zero, can mark others falsely, never one below it.
  const std::string bytes = std::string("\n\v\t\x01\x0b\x80\x8a\xff a", 10) + std::string(1, '\0');
  std::mt19937 rng(3);
  for (int round = 0; round < 20000; ++round) {
    std::string s(rng() % 40, 'x');
    for (char& c : s) c = bytes[rng() % bytes.size()];
    const std::size_t len = s.empty() ? 0 : rng() % (s.size() + 1);
    const std::size_t want = std::min(s.find('\n'), len);
    ASSERT_EQ(runwithout(s.data(), len, '\n'), want) << "in " << s.size() << " bytes, of which " << len << " read";
  }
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

TEST(WriteText, ALineEndAtTheEndOfTheBuffer) {
  // The CR LF of a line end that meets the end of the writer's buffer, with
  // room for two bytes, one or none, comes out whole and in order, as do the
  // bytes after it.
  struct Case {
    const char* name;
    std::size_t before;  // bytes written ahead of the line end
  };
  const Case cases[] = {
      {"two bytes left", kTextBuffer - 2},
      {"one byte left", kTextBuffer - 1},
      {"the buffer full", kTextBuffer},
      {"one byte left in a later buffer", 2 * kTextBuffer - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text(c.before, 'a');
    const std::string want = text + "\r\nb\r\n\r\n";
    {
      MemoryWriter w;
      const std::string all = text + "\nb\n\n";
      writetext(*w.out, all.data(), all.size());
      EXPECT_EQ(difference(want, w.bytes()), "");
    }
    {
      // The bytes ahead of the line end written as they are, in pieces.
      MemoryWriter w;
      for (std::size_t k = 0; k < text.size(); k += 1000) {
        writebytes(*w.out, text.data() + k, std::min<std::size_t>(1000, text.size() - k));
      }
      writetext(*w.out, "\nb\n\n");
      EXPECT_EQ(difference(want, w.bytes()), "");
    }
  }
}

TEST(WriteText, AFailedWriteIsReported) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  auto out = std::make_unique<DosWriter>(full);
  writetext(*out, "a\n");
  EXPECT_FALSE(flushtext(*out));
  EXPECT_TRUE(out->failed());
  std::fclose(full);
}

}  // namespace
