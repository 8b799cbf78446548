#include "inputfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Bytes that tell every offset from its neighbours.
std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7919u) >> 3);
  return s;
}

struct BigFile {
  fs::path path = fs::temp_directory_path() / ("traksort-readparts-" + std::to_string(getpid()));
  std::string bytes;
  explicit BigFile(std::size_t n) : bytes(pattern(n)) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~BigFile() { fs::remove(path); }
  BigFile(const BigFile&) = delete;
  BigFile& operator=(const BigFile&) = delete;
};

// What readparts reads of `len` bytes from offset `at`, then what reading on
// through the stream gives after it.
std::string readwhole(const BigFile& f, std::size_t at, std::size_t len, unsigned threads, std::size_t& inparts,
                      std::size_t truncateto = 0) {
  InputFile in;
  EXPECT_TRUE(openinput(in, f.path.string()));
  if (truncateto > 0) fs::resize_file(f.path, truncateto);
  if (at > 0) std::fseek(in.fp, static_cast<long>(at), SEEK_SET);
  std::unique_ptr<char[]> buf(new char[len]);
  inparts = readparts(in, buf.get(), len, threads);
  std::string got(buf.get(), inparts);
  char more[65536];
  for (std::size_t n; (n = std::fread(more, 1, sizeof more, in.fp)) > 0;) got.append(more, n);
  return got;
}

TEST(ReadParts, ALargeFileReadSideBySideAsInOneRead) {
  const std::size_t mib = std::size_t{1} << 20;
  const BigFile f(9 * mib + 123);
  for (unsigned threads : {0u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::size_t inparts = 0;
    EXPECT_TRUE(readwhole(f, 0, f.bytes.size(), threads, inparts) == f.bytes);
    EXPECT_EQ(inparts, f.bytes.size());
    // Asked for less: reading on takes the rest.
    EXPECT_TRUE(readwhole(f, 0, f.bytes.size() - 5000, threads, inparts) == f.bytes);
    EXPECT_EQ(inparts, f.bytes.size() - 5000);
    // From where the input stands, as standard input left at an offset is.
    EXPECT_TRUE(readwhole(f, 1000, f.bytes.size(), threads, inparts) == f.bytes.substr(1000));
    EXPECT_EQ(inparts, f.bytes.size() - 1000);
  }
  // A file that shrank after it was opened: what it still holds.
  std::size_t inparts = 0;
  const std::string shrunk = readwhole(f, 0, f.bytes.size(), 3, inparts, 5 * mib + 7);
  EXPECT_TRUE(shrunk == f.bytes.substr(0, 5 * mib + 7));
}

TEST(ReadParts, ASmallFileIsLeftToTheStream) {
  const BigFile f(4096);
  std::size_t inparts = 1;
  EXPECT_TRUE(readwhole(f, 0, f.bytes.size(), 3, inparts) == f.bytes);
  EXPECT_EQ(inparts, 0u);
}

}  // namespace
