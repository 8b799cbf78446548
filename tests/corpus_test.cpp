// Replays every kept fuzz input through the checks of its fuzz target, so
// that an input that once broke an invariant never does again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bytes.h"
#include "checks.h"

namespace {

namespace fs = std::filesystem;

template <typename Check>
void replay(const char* target, Check check) {
  const fs::path dir = fs::path(CORPUS_DIR) / target;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int inputs = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string bytes = readfile(entry.path());
    EXPECT_EQ(check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "") << entry.path();
    ++inputs;
  }
  EXPECT_GT(inputs, 0) << "no kept inputs in " << dir;
}

TEST(Corpus, Statement) { replay("statement", checkstatement); }
TEST(Corpus, Pieces) { replay("pieces", checkpieces); }
TEST(Corpus, Transform) { replay("transform", checktransform); }

}  // namespace
