// The waypoint table: one record per SpawnWaypointNum statement, the reader
// that fills a record from a statement, the ordering and the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shorttext.h"

struct DosWriter;

/// What the tool keeps of one waypoint statement.
struct waypoints {
  float x = 0.0f;           ///< first number of the quoted vector
  float y = 0.0f;           ///< second number of the quoted vector
  float z = 0.0f;           ///< third number of the quoted vector
  std::int32_t team = 0;    ///< the call's second argument
  std::int32_t number = 0;  ///< the call's third argument
  ShortText unknown;        ///< the call's last argument, as written

  bool operator==(const waypoints& o) const {  // Used by tests.
    return x == o.x && y == o.y && z == o.z && team == o.team && number == o.number && unknown == o.unknown;
  }
};
using WP = waypoints;
static_assert(sizeof(WP) == 32, "a record is 32 bytes, two to a cache line");

/// What --fix writes beside a record: the lines that travel with it,
/// written above it, and a comment after it on its line.
struct Attached {
  std::uint32_t record = 0;  ///< the record's place in the table
  std::string before;        ///< whole lines, each with its line end
  std::string after;         ///< the comment, or empty
};

/// Room the table starts with; it grows beyond this as statements arrive.
constexpr std::size_t MAXPOINTS = 256;

/// Room worth reserving in the table for an input file of `bytes` bytes, so
/// that a large table is not copied again and again as it grows: one record
/// per 32 bytes, as a statement line is rarely shorter. It is a hint, not a
/// bound: the table grows past it when it must. 0 below 1 MiB, where growing
/// from MAXPOINTS costs next to nothing.
std::size_t tablehint(std::uintmax_t bytes);

/// Reserves the table: room for the statements an input of `bytes` is
/// likely to hold, else MAXPOINTS. Room for the hint that cannot be had is
/// no failure, as the table can still grow to what the input needs.
void reservetable(std::vector<WP>& wp, std::uintmax_t bytes);

/// The text every statement is recognised by and written with.
constexpr char kMarker[] = "SpawnWaypointNum";
/// The same as a view.
constexpr std::string_view kMarkerText(kMarker);

/// The most bytes formatstatementhead writes.
constexpr std::size_t kStatementHeadMost = 16 + 2 + 3 * 64 + 2 + 3 + 21 + 2 + 21 + 2;

/// Writes the canonical statement of `p` up to its last argument, with
/// `number` for its number: the marker, "('", the coordinates with one
/// decimal, "', ", the team, ", ", the number and ", ". Returns the length;
/// `out` has room for kStatementHeadMost bytes. The writer and every
/// message that shows a statement take it from here.
std::size_t formatstatementhead(const WP& p, std::int64_t number, char* out);

/// Fills `wp` from the statement text `line` (`len` bytes, which may end
/// with the line end). Parts that are missing leave their fields at zero and
/// the last argument empty. Throws std::bad_alloc when a last argument too
/// long to be held in the record cannot be had.
void parsewayline(const char* line, std::size_t len, WP& wp);

/// Exchanges the whole contents of two records.
void swappoints(WP& p1, WP& p2);

/// Orders the first `numway` records by team, then number, leaving records
/// with equal keys exactly where the plain exchange sort leaves them. Throws
/// std::bad_alloc when its working memory cannot be had.
void sortpoints(WP* wp, std::size_t numway);

/// The arrangement sortpoints makes, without moving a record: the input
/// positions of the first `numway` records in their sorted order. Throws
/// std::bad_alloc when its working memory cannot be had.
std::vector<std::uint32_t> orderpoints(const WP* wp, std::size_t numway);

/// orderpoints on `threads` threads (one: no thread is started); the
/// arrangement is the same for every count.
std::vector<std::uint32_t> orderpoints(const WP* wp, std::size_t numway, unsigned threads);

/// A record whose team and number an earlier record has as well.
struct Twin {
  std::uint32_t record;  ///< its place in the table
  std::uint32_t first;   ///< the place of the earliest record with its key
};

/// The first `most` twins of the table, in table order; `count` is set to
/// how many there are in all. `order` is the table's order, as orderpoints
/// gives it. Throws std::bad_alloc.
std::vector<Twin> twinpoints(const WP* wp, const std::uint32_t* order, std::size_t numway, std::size_t most,
                             std::uint64_t& count);

/// The first `most` records, in table order, at a position that an earlier
/// record of their team has as well (the three coordinates as the writer
/// writes them, with one decimal), each with the earliest record there as
/// its `first`; `count` is set to how many there are in all. Throws
/// std::bad_alloc.
std::vector<Twin> samepositions(const WP* wp, std::size_t numway, std::size_t most, std::uint64_t& count);

/// The threads worth using on a table of `numway` records, to order it and
/// to write it: one for a small table, else up to four, as many as the
/// machine runs at once.
unsigned tablethreads(std::size_t numway);

/// The bytes of the first request for working memory that orderpoints and
/// sortpoints make on `numway` records.
std::size_t sortscratchbytes(std::size_t numway);

/// Writes the first `numway` records as canonical statements. With a
/// `numinc` of 1 to 9 each team is renumbered from 0 in steps of `numinc`
/// and preceded by an empty line. Errors are left in `out`.
void writepoints(DosWriter& out, const WP* wp, std::size_t numway, int numinc);

/// Writes as writepoints does the records wp[order[0]], wp[order[1]], ...,
/// wp[order[numway-1]], formatted on writesplit(numway) threads. Throws
/// std::bad_alloc when memory for the formatted text cannot be had.
void writepoints(DosWriter& out, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc);

/// How the formatting is shared out: blocks of `block` records formatted on
/// `threads` threads (one: no thread is started). The bytes written are the
/// same for every split.
struct WriteSplit {
  unsigned threads = 1;
  std::size_t block = 4096;
};

/// The split for `numway` records: on tablethreads(numway) threads.
WriteSplit writesplit(std::size_t numway);

/// writepoints through an order with a given split.
void writepoints(DosWriter& out, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc,
                 const WriteSplit& split);

/// The numbers that writepoints writes, through `order`, for the records
/// at the places `records` of the table: one for each, in the same order.
/// Throws std::bad_alloc.
std::vector<std::int64_t> writtennumbers(const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc,
                                         const std::vector<std::uint32_t>& records);

/// How writeattached lays the statements out.
struct Layout {
  std::string_view indent = "\t\t";  ///< before each statement
  std::string_view eol = "\r\n";     ///< after each statement and empty line
  bool firstblank = true;            ///< an empty line before the first team too, when renumbering
  bool rawbefore = false;            ///< the lines above a record are bytes as they stand, not text
  /// When renumbering over more than these records (the blocks of one map):
  /// the number each record is written with, by its place in the table.
  /// Teams still begin after an empty line.
  const std::int64_t* numbers = nullptr;
};

/// Writes the records wp[order[0]] .. wp[order[numway-1]] as writepoints
/// does, with what is attached to some of them (`attached`, in record
/// order): its `before` lines above the record (below the empty line that
/// begins a team), its `after` text on its line after one blank; laid out
/// as `layout` says.
void writeattached(DosWriter& out, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc,
                   const std::vector<Attached>& attached, const Layout& layout);
