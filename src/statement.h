// A statement read as written, and how what the statement reader made of
// its line differs from it: the fault that the run without --fix has with
// the line, in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "waypoints.h"

/// Text for a warning: on one line, control characters escaped, and cut
/// short when it is long.
std::string quoted(std::string_view s, std::size_t most = 60);

/// Where `s` holds a byte other than printable ASCII and white space, what
/// it is, for a warning about a number or a vector that it splits: "" when
/// there is none.
std::string unusualin(std::string_view s);

/// What keeps a statement from being read carefully, as a kind; its
/// words are made by faulttext alone.
enum class Fault : unsigned char {
  none,
  noopening,         ///< no "(" after the marker
  noclosing,         ///< no ")" closes the arguments on the line
  quoteinstatement,  ///< a double quote opens text that does not close
  noclosingquote,    ///< a single quote opens text that does not close
  commentinside,     ///< a comment opens among the arguments
  noarguments,       ///< nothing between the parentheses
  arguments,         ///< `count` arguments, not 4
  noquotedvector,    ///< the first argument is not in quotes
  doublequotes,      ///< the vector is in double quotes (only --fix reads it)
  textaftervector,   ///< text between the vector's closing quote and its comma
  quoteinvector,     ///< the other quote inside the vector
  numbers,           ///< `count` numbers in the vector, not 3
};

/// What a careful reading finds in one statement: the marker, "(", a quoted
/// vector of three numbers, three more arguments separated by commas, ")"
/// and an optional ";", with white space anywhere between.
struct Careful {
  Fault fault = Fault::none;  ///< why it could not be read, if it could not
  std::size_t count = 0;      ///< the arguments or numbers found, for those faults
  std::string_view vector;    ///< inside the vector's quotes, once found
  std::string_view coord[3];
  std::string_view team, number, last;  ///< once the four arguments are found, whatever else fails
  bool doublequoted = false;            ///< the vector is in double quotes, which only --fix reads
  bool tabinvector = false;             ///< a tab stands between numbers of the vector
  bool blankaftervector = false;        ///< white space between the vector and its comma
  std::size_t end = 0;                  ///< just past the ")" and the ";", if any
};

/// The words of the fault of `c` (of `kind` when given instead).
std::string faulttext(const Careful& c);
std::string faulttext(Fault kind);

/// Reads the statement whose marker is at `marker` in `s` into `c`; false,
/// with the fault in `c`, when it cannot be read.
bool readcarefully(std::string_view s, std::size_t marker, Careful& c);

/// How much of a statement's last argument a warning or a note shows; a
/// longer one is cut there, and "..." marks the cut.
constexpr std::size_t kShownLast = 200;

/// The canonical statement that the writer makes of a record, as it is
/// shown in a warning or a note, with `number`.
std::string statementtext(const WP& wp, std::int64_t number);

/// Compares one coordinate as written with the value read: empty when they
/// agree, otherwise why not. `shifted` is set when a value other than the
/// written one was read; `fixed`, where given, to what --fix does instead.
std::string coordinatefault(std::string_view tok, float read, bool& shifted, std::string* fixed = nullptr);

/// Compares a team or number as written with the value read.
std::string integerfault(const char* what, std::string_view tok, std::int32_t read, bool& shifted,
                         std::string* fixed = nullptr);

/// One whole line (without its line end) and what the read pass made of it.
struct LineView {
  std::string_view text;  ///< the line, or its first kLintLineMax bytes
  std::size_t length;     ///< the whole line's length
  bool overflow;          ///< text other than white space past `text`
  std::size_t statements;
  bool leadstatement;
  const WP* first;
  std::uint32_t record;        ///< its place in the table
  std::string_view past = {};  ///< the start of the text past `text`, when it overflows
};

/// The fault of a statement line, or empty when the output carries it as
/// written; `fixed`, where given, is set to what --fix, which reads it whole,
/// does with it.
std::string statementfault(const LineView& v, std::size_t marker, bool commented, std::string* fixed = nullptr);

/// What the run without --fix says of a line that is no statement, if
/// anything, once a statement has been read.
std::string droppedfault(const LineView& v);

/// The warning on the first statement after a line of code dropped: the
/// run orders the statements on both sides of it as one table.
constexpr char kMerged[] =
    "statement after dropped code: its waypoints are merged with those before it; -i tidies each function's "
    "waypoints where they stand";
