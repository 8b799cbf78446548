// traksort: tidies a waypoint snippet. The preamble is copied, every
// SpawnWaypointNum statement is rewritten in one form, ordered by team and
// number, optionally renumbered, and the snippet is closed with a fixed
// trailer. The result goes to a file named like the input with ".out".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "arguments.h"
#include "dostext.h"
#include "snippet.h"
#include "waypoints.h"

const char* const pgmname = "TRAKSORT - cleans waypoint snippets for use in VORNAK's KORVEN.QC";
const char* const copyright = "Copyright (c) 2026 The TRAKSORT Authors.  MIT License.";

namespace {

constexpr char kVersion[] = TRAKSORT_VERSION;

void usage() { std::printf("Usage: %s <infile.ext> [<increment>]\n\n", "TRAKSORT"); }

void nomemory(std::size_t bytes) { std::printf("Unable to allocated %zu bytes for waypoints.\n", bytes); }

// True when both names lead to one file, by any path, link or spelling.
bool samefile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

bool isfolder(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_directory(name, ec);
}

}  // namespace

int main(int argc, char** argv) {
  int numinc = 0;

  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("TRAKSORT %s\n%s\n", kVersion, copyright);
    return 0;
  }

  std::printf("%s\n%s\n\n", pgmname, copyright);
  for (int i = 0; i < argc; ++i) std::printf("%s ", argv[i]);
  std::printf("\n\n");

  if (argc < 2) {
    usage();
    return 1;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage();
    return 0;
  }

  if (argc == 3) {
    numinc = readincrement(argv[2]);
    if (numinc < 0) {
      std::printf("Renumbering increment must be 1 to 9.  Not renumbering.\n");
      numinc = 0;
    }
  }
  if (numinc != 0) std::printf("\nWaypoints will be renumbered in increments of %d.\n", numinc);

  const std::string inname = argv[1];
  const std::string outname = outputname(inname);

  std::vector<WP> wp;
  try {
    wp.reserve(MAXPOINTS);
  } catch (const std::bad_alloc&) {
    nomemory(MAXPOINTS * sizeof(WP));
    return 1;
  }

  std::FILE* infp = std::fopen(inname.c_str(), "rb");
  if (infp == nullptr || isfolder(inname)) {
    std::printf("Unable to open input file %s.\n\n", inname.c_str());
    return 1;
  }
  if (samefile(inname, outname)) {
    std::printf("Unable to open output file %s: it is the input file.\n\n", outname.c_str());
    return 1;
  }
  std::FILE* outfp = std::fopen(outname.c_str(), "wb");
  if (outfp == nullptr) {
    std::printf("Unable to open output file %s.\n\n", outname.c_str());
    return 1;
  }
  // The writer buffers on its own.
  std::setvbuf(outfp, nullptr, _IONBF, 0);

  // Both are large; they live for the whole run.
  static DosReader in;
  static DosWriter out;
  in.fp = infp;
  out.fp = outfp;

  std::size_t askedbytes = 0;
  ReadResult read = readsnippet(in, out, wp, askedbytes);
  std::fclose(infp);
  if (read != ReadResult::ok) {
    std::fclose(outfp);
    std::remove(outname.c_str());
    if (read == ReadResult::readfailed) {
      std::printf("Unable to read input file %s.\n\n", inname.c_str());
    } else {
      nomemory(askedbytes);
    }
    return 1;
  }
  std::printf("\n%zu waypoints read.  Sorting...\n", wp.size());

  try {
    writesnippet(out, wp, numinc);
  } catch (const std::bad_alloc&) {
    std::fclose(outfp);
    std::remove(outname.c_str());
    nomemory(sortscratchbytes(wp.size()));
    return 1;
  }
  bool written = flushtext(out);
  if (std::fclose(outfp) != 0) written = false;
  if (!written) {
    std::remove(outname.c_str());
    std::printf("Unable to write output file %s.\n\n", outname.c_str());
    return 1;
  }
  std::printf("\n%zu sorted/renumbered waypoints written to %s\n\n", wp.size(), outname.c_str());
  return 0;
}
