/*
 * Compares the text unifieddiff returns with the exact text expected. One table varies the
 * contents under fixed names, for the hunks; another varies the name over a one-line change, for
 * the headers. The last case is too large to spell out, so its beginning is compared and its
 * removed and added lines are counted.
 */
#include "diff.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lines "1\n" to "n\n".
std::string numbered(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += std::to_string(i) + "\n";
  return s;
}

TEST(UnifiedDiff, HunksAsDiffWritesThem) {
  struct Row {
    const char* name;
    std::string before, after, diff;  // diff without the two header lines
  };
  const Row rows[] = {
      {"the same: nothing", "a\nb\n", "a\nb\n", ""},
      {"one line changed in the middle: three lines of context", numbered(1, 9),
       numbered(1, 4) + "five\n" + numbered(6, 9), "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
      {"removed lines come before added ones", "a\nb\nc\n", "x\ny\nc\n", "@@ -1,3 +1,3 @@\n-a\n-b\n+x\n+y\n c\n"},
      {"added at the start", "a\n", "new\na\n", "@@ -1,1 +1,2 @@\n+new\n a\n"},
      {"all of an empty file added", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {"all removed", "a\n", "", "@@ -1,1 +0,0 @@\n-a\n"},
      {"changes six lines apart share a hunk", numbered(1, 10), "one\n" + numbered(2, 7) + "eight\n" + numbered(9, 10),
       "@@ -1,10 +1,10 @@\n-1\n+one\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n+eight\n 9\n 10\n"},
      {"changes seven lines apart do not", numbered(1, 12), "one\n" + numbered(2, 8) + "nine\n" + numbered(10, 12),
       "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -6,7 +6,7 @@\n 6\n 7\n 8\n-9\n+nine\n 10\n 11\n 12\n"},
      {"a last line without a line end", "a\nb", "a\nc",
       "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n\\ No newline at end of file\n"},
      {"a line end added to the last line", "a", "a\n", "@@ -1,1 +1,1 @@\n-a\n\\ No newline at end of file\n+a\n"},
      {"carriage returns are part of their line", "a\r\nb\r\n", "b\r\na\r\n", "@@ -1,2 +1,2 @@\n-a\r\n b\r\n+a\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string d = unifieddiff(row.before, row.after, "old.qc", "new.qc");
    // Equal texts give an empty result, without even the headers.
    EXPECT_EQ(d, row.diff.empty() ? "" : "--- old.qc\n+++ new.qc\n" + row.diff);
  }
}

TEST(UnifiedDiff, HeadersCarryAnyNameOnOneLine) {
  struct Row {
    std::string name, header;
  };
  // A space inside a name only adds a tab after it; a space at the end, a quote, a backslash, a
  // control byte or a high byte puts the name in quotes. Bytes without a short escape become three
  // octal digits: 0x1b is \033.
  const Row rows[] = {
      {"maps/a.qc", "maps/a.qc"},
      {"my maps/a.qc", "my maps/a.qc\t"},
      {"./maps/./a.qc", "maps/a.qc"},
      {".//maps//a.qc", "maps/a.qc"},
      {"/abs/./a.qc", "/abs/a.qc"},
      {"../a.qc", "../a.qc"},
      {".hidden/a.qc", ".hidden/a.qc"},
      {"a\tb.qc", "\"a\\tb.qc\""},
      {"a\nb.qc", "\"a\\nb.qc\""},
      {"a.qc ", "\"a.qc \""},
      {"say \"hi\".qc", "\"say \\\"hi\\\".qc\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"\x1b[31m\x7f\x01.qc", "\"\\033[31m\\177\\001.qc\""},
      {"caf\xc3\xa9.qc", "\"caf\\303\\251.qc\""},
      {"cr\r.qc", "\"cr\\r.qc\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string d = unifieddiff("a\n", "b\n", row.name, row.name);
    EXPECT_EQ(d, "--- " + row.header + "\n+++ " + row.header + "\n@@ -1,1 +1,1 @@\n-a\n+b\n");
  }
}

TEST(UnifiedDiff, ALargeChangeIsGivenWhole) {
  // Too many differing lines for the shortest edit script: one change of
  // them all, between the common head and tail.
  std::string before = "head\n", after = "head\n";
  // The second text has the numbers in reverse, so a shortest script would keep one of them and
  // remove 59999; the counts below expect all 60000.
  for (int i = 0; i < 60000; ++i) {
    before += std::to_string(i) + "\n";
    after += std::to_string(59999 - i) + "\n";
  }
  before += "tail\n";
  after += "tail\n";
  const std::string d = unifieddiff(before, after, "a", "a");
  const std::string start = "--- a\n+++ a\n@@ -1,60002 +1,60002 @@\n head\n-0\n-1\n";
  EXPECT_EQ(d.substr(0, start.size()), start);
  std::size_t removed = 0, added = 0;
  // Visits the first byte of each line; the line end that closes the diff brings i to d.size() and
  // ends the loop.
  for (std::size_t i = 0; i < d.size(); i = d.find('\n', i) + 1) {
    removed += d[i] == '-' ? 1 : 0;
    added += d[i] == '+' ? 1 : 0;
  }
  EXPECT_EQ(removed, 60000u + 1);  // and the header
  EXPECT_EQ(added, 60000u + 1);
}

}  // namespace
