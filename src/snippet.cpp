#include "snippet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "pipeline.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#endif

namespace {

// Where `piece` holds the marker first (npos when it does not). A statement
// as the tool writes it holds it behind two tabs, which no copy of it can
// stand before: that is looked at first.
std::size_t markerin(std::string_view piece) {
  constexpr std::string_view kWritten = "\t\tSpawnWaypointNum";
  static_assert(kWritten.substr(2) == kMarkerText, "the marker behind the indent the tool writes");
  if (piece.size() >= kWritten.size() && std::memcmp(piece.data(), kWritten.data(), kWritten.size()) == 0) return 2;
  return piece.find(kMarkerText);
}

// Grows the table for `n` more records by doubling, as one by one would.
void growroom(std::vector<WP>& wp, std::size_t n) {
  std::size_t room = wp.capacity() < MAXPOINTS ? MAXPOINTS : wp.capacity();
  while (room - wp.size() < n) room *= 2;
  wp.reserve(room);
}

// Makes room for `n` more records; nearly always there is.
inline void makeroom(std::vector<WP>& wp, std::size_t n) {
  if (wp.capacity() - wp.size() < n) growroom(wp, n);
}

// A chunk of the input as it stands, read on this thread, and what a worker
// made of it: the records of its statements and its careful reading on its
// own.
struct Chunk {
  std::unique_ptr<char[]> raw;  // the chunk: what the last one left, then new input
  std::size_t rawlen = 0;       // its bytes to read
  std::vector<WP> records;      // the records of its statements, in order
  Lint lint;
  FixTable fix;  // with --fix: what travels with the records
};

// Calls each(piece, marker) for the pieces of a chunk in order, with where
// the piece holds the marker (npos when it does not).
template <class Each>
void eachpiece(const Chunk& s, const Each& each) {
  DosReader part(s.raw.get(), s.rawlen);
  char scratch[kPieceMax];
  for (;;) {
    std::size_t n = 0;
    const char* at = part.nextpiece(scratch, n);
    if (n == 0) return;
    const std::string_view piece(at, n);
    each(piece, markerin(piece));
  }
}

// Reads the rest of the input, which starts at the start of a line, in
// chunks: this thread reads each chunk as it stands and cuts it where a
// piece starts; the workers cut it into pieces, read the statements in them
// and read them carefully; this thread takes the records and the warnings
// in input order. Only this thread writes the memory a worker reads, in
// whole reads from the file, and only the worker the memory it fills.
void readshared(DosReader& in, std::vector<WP>& wp, Lint* lint, const ReadSplit& split) {
  const std::size_t chunk = split.chunk;
  // What a chunk leaves to the next is shorter than a chunk or a piece.
  const std::size_t room = chunk + (chunk > kPieceMax ? chunk : kPieceMax);
  std::string carry;  // the start of a piece that the last chunk cut off
  bool more = true;   // the input goes on
  auto fill = [&](Chunk& s) {
    if (!more) return false;
    if (!s.raw) s.raw.reset(new char[room]);
    std::memcpy(s.raw.get(), carry.data(), carry.size());
    const std::size_t got = in.readraw(s.raw.get() + carry.size(), chunk);
    s.rawlen = carry.size() + got;
    carry.clear();
    more = !in.ended() && !in.failed();
    if (more) {
      const std::size_t cut = piececut(s.raw.get(), s.rawlen);
      // Carriage returns are dropped wherever they stand: the rest is kept
      // without them, which bounds it.
      for (std::size_t k = cut; k < s.rawlen; ++k) {
        if (s.raw[k] != '\r') carry.push_back(s.raw[k]);
      }
      s.rawlen = cut;
    }
    return true;
  };
  // With --fix the careful reading makes the records, and the statement
  // reader's record of a piece is only compared with it.
  const bool fixing = lint != nullptr && lint->fix != nullptr;
  auto work = [&](Chunk& s) {
    s.records.clear();
    if (lint != nullptr) {
      s.fix = FixTable{&s.records, {}, {}, false};
      s.lint = lintpart(*lint, fixing ? &s.fix : nullptr);
    }
    WP cut;
    eachpiece(s, [&](std::string_view piece, std::size_t marker) {
      const WP* statement = nullptr;
      if (marker != std::string_view::npos) {
        WP* into = &cut;
        if (!fixing) into = &s.records.emplace_back();
        parsewayline(piece.data(), piece.size(), *into);
        statement = into;
      }
      if (lint != nullptr) lintpiece(s.lint, piece, statement, marker);
    });
  };
  auto drain = [&](Chunk& s) {
    if (lint != nullptr && !lintjoin(*lint, s.lint)) {
      // The chunk began inside a line or a comment: read it again from
      // where the reading stands. Its bytes are still there, as the slot is
      // filled again only after this. With --fix the records are made again
      // too, straight into the table.
      if (fixing) s.records.clear();
      std::size_t r = 0;
      WP cut;
      eachpiece(s, [&](std::string_view piece, std::size_t marker) {
        const WP* statement = nullptr;
        if (marker != std::string_view::npos && fixing) {
          parsewayline(piece.data(), piece.size(), cut);
          statement = &cut;
        } else if (marker != std::string_view::npos) {
          statement = &s.records[r++];
        }
        lintpiece(*lint, piece, statement, marker);
      });
    }
    makeroom(wp, s.records.size());
    std::move(s.records.begin(), s.records.end(), std::back_inserter(wp));
  };
  // When the rest of the input is one chunk, no thread is worth starting.
  readinparts<Chunk>(split.threads, fill, work, drain, [&] { return !more; });
}

// Under a limit of address space (or of data, which counts the allocator's
// mappings too), what threads take counts against it: with glibc, an
// allocator arena each (64 MiB of address space reserved), a stack as large
// as the main thread's (8 MiB, commonly), and the read's chunks in flight.
// So that a run that fits on one thread never fails for its threads, under
// such a limit the read stays on this thread, and the ordering's threads
// share the one arena and get stacks of 1 MiB. Returns whether there is such
// a limit.
bool fitreserves() {
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
  static const bool limited = [] {
    auto limit = [](auto resource) {
      rlimit r{};
      return getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY;
    };
    if (!limit(RLIMIT_AS) && !limit(RLIMIT_DATA)) return false;
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) == 0) {
      if (pthread_attr_setstacksize(&attr, std::size_t{1} << 20) == 0) pthread_setattr_default_np(&attr);
      pthread_attr_destroy(&attr);
    }
    return true;
  }();
  return limited;
#else
  return false;
#endif
}

}  // namespace

ReadSplit readsplit() {
  if (fitreserves()) return ReadSplit{0, 1 << 13, 1 << 18};
  // This thread reads the file and takes the chunks back: the workers are
  // the other useful threads, or all of them on a machine with cores to
  // spare.
  const unsigned useful = usefulthreads();
  const unsigned workers = machinethreads() > useful ? useful : useful - 1;
  return ReadSplit{workers, 1 << 13, 1 << 18};
}

bool readsnippet(DosReader& in, DosWriter* out, std::vector<WP>& wp, Lint* lint) {
  return readsnippet(in, out, wp, lint, readsplit());
}

bool readsnippet(DosReader& in, DosWriter* out, std::vector<WP>& wp, Lint* lint, const ReadSplit& split) {
  // With --fix the careful reading decides where the preamble ends, once a
  // line is whole, and makes the records; the pieces of a line wait in
  // `held` until then.
  FixTable* fix = lint != nullptr ? lint->fix : nullptr;
  if (fix != nullptr) fix->records = &wp;
  std::string held;
  // The end of the preamble written so far, as long as the trailer.
  std::string tail;
  const auto writepreamble = [&] {
    if (out != nullptr) writetext(*out, held.data(), held.size());
    tail += held;
    constexpr std::size_t kKeep = sizeof kTrailer - 1;
    if (tail.size() > kKeep) tail.erase(0, tail.size() - kKeep);
  };
  bool wpfound = false;
  bool linestart = true;
  char scratch[kPieceMax];
  WP cut;
  for (std::size_t pieces = 0;; ++pieces) {
    if (wpfound && linestart && split.threads > 0 && split.chunk > 0 && pieces >= split.from) {
      readshared(in, wp, lint, split);
      break;
    }
    std::size_t n = 0;
    const char* line = in.nextpiece(scratch, n);
    if (n == 0) break;
    linestart = line[n - 1] == '\n';
    const std::string_view piece(line, n);
    const WP* statement = nullptr;
    const std::size_t at = markerin(piece);
    if (fix != nullptr) {
      if (at != std::string_view::npos) {
        parsewayline(line, n, cut);
        statement = &cut;
      }
      if (!wpfound) held.append(line, n);
      lintpiece(*lint, piece, statement, at);
      if (!wpfound && linestart) {
        wpfound = lint->at.afterfirst;
        if (!wpfound) writepreamble();
        held.clear();
      }
      continue;
    }
    if (at != std::string_view::npos) {
      wpfound = true;
      makeroom(wp, 1);
      wp.emplace_back();
      parsewayline(line, n, wp.back());
      statement = &wp.back();
    } else if (!wpfound && out != nullptr) {
      writetext(*out, line, n);
    }
    if (lint != nullptr) lintpiece(*lint, piece, statement, at);
  }
  if (lint != nullptr && in.ctrlz()) lint->found.ctrlzline = lint->at.line;
  if (lint != nullptr) {
    lintend(*lint);
    lintfixend(*lint);
  }
  if (fix != nullptr && !lint->at.afterfirst) {
    writepreamble();
    fix->preambletrailer = tail == kTrailer;
  }
  return !in.failed();
}

void writesnippet(DosWriter& out, std::vector<WP>& wp, int numinc, const FixTable* fix) {
  writesnippet(out, wp, orderpoints(wp.data(), wp.size()), numinc, fix);
}

void writesnippet(DosWriter& out, const std::vector<WP>& wp, const std::vector<std::uint32_t>& order, int numinc,
                  const FixTable* fix) {
  if (fix == nullptr) {
    writepoints(out, wp.data(), order.data(), order.size(), numinc);
  } else {
    // The empty line before the first team is not written again over one
    // that the preamble already ends with, so that --fix on its own output
    // changes nothing.
    Layout layout;
    layout.firstblank = !fix->preambleblank;
    if (fix->extras.empty() && layout.firstblank) {
      writepoints(out, wp.data(), order.data(), order.size(), numinc);
    } else {
      writeattached(out, wp.data(), order.data(), order.size(), numinc, fix->extras, layout);
    }
    writetext(out, fix->pending.data(), fix->pending.size());
    // A script without a statement that already ends with the trailer (as
    // --fix's own output does) does not get a second one.
    if (wp.empty() && fix->preambletrailer) return;
  }
  writetext(out, kTrailer);
}
