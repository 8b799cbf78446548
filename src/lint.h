// A careful second reading of a snippet, line by line, as a person reads
// it: whole lines, white space anywhere between tokens, comments followed
// across lines. Where what it finds differs from what the statement reader
// made of a line, or a line is dropped, it keeps a warning. It is a second
// opinion beside the statement reader and shares none of its code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "waypoints.h"

/// A statement that a warning or a note shows: its record, and the number
/// it is written with (its own until the table is renumbered).
struct Shown {
  WP wp;
  std::int64_t number = 0;
};

/// One warning or note: the 1-based input line it is about, and what it
/// says, in parts; warningtext makes its text of them when it is given
/// out, once the lines and numbers it names are final. A note tells of a
/// line that --fix writes otherwise than it would be written without it;
/// it is no warning.
struct Warning {
  std::uint64_t line = 0;
  /// The words the text begins with: the whole text of most.
  std::string words;
  /// The statements it shows after those words, " and " between them.
  std::vector<Shown> shown;
  /// The other line the text names next, if any (the earlier statement of
  /// a twin or of a position given twice); 0 when none.
  std::uint64_t also = 0;
  /// The words the text ends with.
  std::string tail;
  bool note = false;
  /// A note on a line of a whole script that is written as it stands but
  /// for its number: it holds only where renumbering changes that.
  bool ifrenumbered = false;
  /// A warning that its line is kept as written, as it cannot be read
  /// whole (its text ends "; kept as written").
  bool keptaswritten = false;
  /// The record of the table it is about, while the table stands: that of
  /// shown[0] when it shows statements (the next ones are those of
  /// `shown`), else that of a twin; UINT32_MAX when none.
  std::uint32_t record = UINT32_MAX;
};

/// How many warnings and notes are kept; past these only a count.
constexpr std::size_t kWarningsKept = 100;

/// How much of one line is read carefully; past it a line is only checked
/// for text other than white space (with --fix, the whole line is kept).
constexpr std::size_t kLintLineMax = 1 << 16;

/// What the careful reading has found so far.
struct LintFound {
  std::vector<Warning> warnings;  ///< the first kWarningsKept warnings and notes
  std::uint64_t more = 0;         ///< warnings past those
  std::uint64_t morenotes = 0;    ///< notes past those
  /// The records of the notes past those kept that hold only where
  /// renumbering changes the record's number (see Warning::ifrenumbered):
  /// counted once the numbers are known.
  std::vector<std::uint32_t> laternotes;
  /// Lines that the one-pass check of the common statement form accepted
  /// without the full diagnosis.
  std::uint64_t plainlines = 0;
  /// With the cross check, what the full diagnosis found on lines that the
  /// one-pass check accepted: the first kWarningsKept of those.
  std::vector<Warning> plainmissed;
  /// The line of a Ctrl-Z that ended the input, if one did (set by the read
  /// pass; 0 when none).
  std::uint64_t ctrlzline = 0;
  /// The line of each record of the table, in table order (held at
  /// UINT32_MAX past it).
  std::vector<std::uint32_t> lines;
};

/// Where the reading stands between two lines.
struct LintPlace {
  std::uint64_t line = 1;        ///< number of the line being read
  bool blockcomment = false;     ///< inside /* */ where the current line starts
  bool afterfirst = false;       ///< a statement was read on an earlier line
  bool lastempty = false;        ///< the last line was empty, or comment lines after an empty one
  std::uint64_t openedat = 0;    ///< the line where the open block comment began
  bool preamblecomment = false;  ///< a block comment of the preamble was open at the first statement
  bool codedropped = false;      ///< a line of code was dropped since the last statement
};

/// A line that spans pieces, as far as it has been read.
struct LintLine {
  bool pending = false;           ///< such a line has begun
  std::string head;               ///< that line so far, up to kLintLineMax bytes
  std::size_t length = 0;         ///< its length so far
  bool overflow = false;          ///< text other than white space lies past `head`
  std::string past;               ///< then the start of that text
  std::size_t statements = 0;     ///< its pieces read as statements
  bool leadstatement = false;     ///< its first piece is a statement
  WP first;                       ///< the record of its first statement piece
  std::uint32_t firstrecord = 0;  ///< and that record's place in the table
};

/// The statements as --fix reads them, and what travels with them.
struct FixTable {
  std::vector<WP>* records = nullptr;  ///< where each statement read goes
  std::vector<Attached> extras;        ///< for some records, in record order
  std::string pending;                 ///< lines that wait for the next statement
  bool preambleblank = false;          ///< the preamble ends with an empty line (and comment lines)
  bool notekept = true;                ///< a comment line kept gets a note (not in a whole script)
  bool preambletrailer = false;        ///< no statement, and the preamble ends with the trailer
  /// The line each line of `pending` and of the records' `before` came
  /// from, in the order they were read.
  std::vector<std::uint64_t> keptlines{};
  /// The lines holding the marker whose reading began inside a comment or
  /// after a line of code dropped, in order: such a line may be read
  /// otherwise than it is read alone.
  std::vector<std::uint64_t> carried{};
  /// In a whole script: no note on a line that is written as it stands
  /// (in `indent`, ended by `eol`); with `renumbered`, such a note is kept
  /// and marked, for it holds where the number changes.
  bool quiet = false;
  bool renumbered = false;
  std::string_view indent{};
  std::string_view eol = "\n";
};

/// The careful reading's state from piece to piece and line to line.
struct Lint {
  LintFound found;
  LintPlace at;
  LintLine building;
  /// When set, every line the one-pass check accepts is diagnosed in full as
  /// well, and what that finds is kept in `found.plainmissed`: the one-pass
  /// check must accept no line that the full diagnosis warns of. For tests.
  bool crosscheck = false;
  /// With --fix: every statement is read as its author wrote it, into this
  /// table, instead of as the statement reader cut it; the warnings are of
  /// what that reading does not keep, and notes tell of what it writes
  /// otherwise.
  FixTable* fix = nullptr;
};

/// Takes the next piece of the input; `wp` is the record the statement
/// reader made of it, or null when the piece is no statement, and `marker`
/// where the piece holds the marker (npos when not known). A piece that
/// ends with a line end ends its line. Throws std::bad_alloc.
void lintpiece(Lint& lint, std::string_view piece, const WP* wp, std::size_t marker);

/// Ends the input: a last line without a line end is read too.
void lintend(Lint& lint);

/// A careful reading of a later part of the input, made apart from `whole`
/// (such as on another thread): it starts at the start of a line, outside
/// comments, after the first statement, and checks as `whole` does; with
/// --fix, its statements go to `fix`, whose records start empty.
Lint lintpart(const Lint& whole, FixTable* fix);

/// Carries the reading `lint` on through `part`, a lintpart of the input
/// that follows what `lint` has read: its warnings are added as if `lint`
/// had read that input, and `lint` stands where `part` ended; with --fix,
/// what travels with the part's records is added for them, as they are to
/// be appended to the table next. Returns false,
/// leaving both as they were, when `lint` does not stand where a part starts
/// (inside a line or a comment, or before the first statement): the input of
/// `part` must then be read with lintpiece. Throws std::bad_alloc.
bool lintjoin(Lint& lint, Lint& part);

/// Adds what a reading found in a later part of the input to `into`, the
/// part's line numbers raised by `before`; past the warnings kept, they are
/// counted. Throws std::bad_alloc.
void addfound(LintFound& into, LintFound& part, std::uint64_t before);

/// With --fix, once the input is read: a comment still open at its end
/// would hold the trailer too, so the lines from the one that opened it are
/// dropped, with a warning.
void lintfixend(Lint& lint);

/// Warns of a Ctrl-Z that ended the input with `after` bytes after it that
/// are not read, on its line (found.ctrlzline), as the reading's last
/// warning.
void lintctrlz(Lint& lint, std::uintmax_t after);

/// Once the table is ordered (`order`, as orderpoints gives it): warns of
/// each statement whose team and number an earlier one has as well, and,
/// with an increment, gives the statements that warnings and notes show
/// the numbers they are written with. Throws std::bad_alloc.
void lintordered(Lint& lint, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc);

/// The warnings the ordered table gives, in the order of their lines: a
/// statement whose team and number one on an earlier line has ("team T
/// number N also at line L") and one at the position one of its team on an
/// earlier line has ("same position as line L"). The lines are those
/// `lineof` gives the records (the earliest of each group is the one the
/// others name, as `also`); each warning has its record as `record`; past
/// the first kWarningsKept they are counted in `more`. Throws
/// std::bad_alloc.
std::vector<Warning> tablewarnings(const WP* wp, const std::uint32_t* order, std::size_t numway,
                                   const std::function<std::uint64_t(std::uint32_t)>& lineof, std::uint64_t& more);

/// Gives the statements that the warnings and notes of `found` show the
/// numbers they are written with: record r's is numbers[r].
void lintrenumbered(LintFound& found, const std::int64_t* numbers);

/// The words of a warning that a statement's team and number are those of
/// the statement on line `also` (which follow them).
std::string twinwords(std::int32_t team, std::int64_t number);

/// The text of a warning or a note, made of its parts as it is given out:
/// its words, the statements it shows, the line it names and its tail.
std::string warningtext(const Warning& w);

/// The total number of warnings, notes not counted.
std::uint64_t warningcount(const Lint& lint);
