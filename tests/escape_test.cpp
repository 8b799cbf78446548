// Text made safe for one line of standard error: what is no UTF-8 is
// written as escapes, byte by byte; what is UTF-8 and shows stays.
#include "escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Escaped, WhatIsNoUtf8IsEscapedByteByByte) {
  const struct {
    const char* name;
    std::string text;
    std::string want;
  } rows[] = {
      {"plain text", "a b-c", "a b-c"},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"the last character", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"past the last character", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a byte that starts no sequence, before continuations", "\xfe\x89\x85", "\\xfe\\x89\\x85"},
      {"0xf5 to 0xff", "\xf5\x80\x80\x80\xff", "\\xf5\\x80\\x80\\x80\\xff"},
      {"an overlong form", "\xc0\x80\xe0\x80\x80", "\\xc0\\x80\\xe0\\x80\\x80"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"a sequence cut short", "\xe2\x82", "\\xe2\\x82"},
      {"control characters", "\t\n\r\x1b\x7f", "\\t\\n\\r\\x1b\\x7f"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(escaped(row.text), row.want);
  }
}

}  // namespace
