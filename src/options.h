// The command line as data: the options, the input names, the output name
// and the renumbering increment. Nothing here prints or opens a file.
#pragma once

#include <string>
#include <vector>

/// The name that stands for standard input or standard output.
constexpr char kStandardStream[] = "-";

/// What the command line asks for.
struct Options {
  bool help = false;               ///< -h or --help: the usage and the options
  bool version = false;            ///< --version
  bool quiet = false;              ///< -q or --quiet: no console report
  bool check = false;              ///< --check: only the warnings, no file
  bool fix = false;                ///< --fix: each statement as its author meant it
  bool inplace = false;            ///< -i or --in-place: whole scripts rewritten where they are
  std::string suffix;              ///< -iSUFFIX, --in-place=SUFFIX: the earlier file kept as NAME+SUFFIX
  bool diff = false;               ///< --diff: what -i would change, as a unified diff
  bool stdinname = false;          ///< --stdin-filename NAME was given
  std::string stdinfilename;       ///< that NAME, which warnings on standard input use
  std::string error;               ///< what is wrong with the options, if anything
  bool unknown = false;            ///< the error is an unknown option
  bool svg = false;                ///< --svg NAME was given
  bool outname = false;            ///< -o NAME was given
  std::string output;              ///< that NAME
  std::string svgname;             ///< --svg's NAME: a picture of the waypoints
  std::vector<std::string> words;  ///< every word after the options

  // The snippet run: one input name and the words after it.
  bool input = false;             ///< an input name was given
  std::string inname;             ///< that name; "-" is standard input
  std::vector<std::string> rest;  ///< the words after the input name

  // -i, --diff and --check: several inputs and perhaps an increment.
  std::vector<std::string> inputs;  ///< the input names
  bool increment = false;           ///< the last word is an increment
  std::string incrementword;        ///< that word
};

/// True for the runs that take several inputs: -i, --diff and --check.
inline bool manyinputs(const Options& o) { return o.inplace || o.diff || o.check; }

/// Reads the words after the invocation name. Words before the first other
/// word that begin with '-' (but '-' alone) are options, up to "--"; short
/// options may be bundled (-qi), and an option's value may be attached
/// (-oNAME, --in-place=SUFFIX). --help, -h and --version end the reading,
/// whatever follows them, and so does the first option in error. A long
/// option must be written whole.
Options readoptions(const std::vector<std::string>& words);

/// The output name made from an input name: the first '.' of its file-name
/// part (after the last '/' or '\') and all after it replaced by ".out",
/// or ".out" appended when that part has no '.'.
std::string outputname(const std::string& inname);

/// Reads the increment as atol does (white space, a sign, digits; no digits
/// give 0). Returns it when it lies in 0 to 9, otherwise -1.
int readincrement(const char* word);

/// True when the increment word holds a number at all: digits after the
/// white space and the sign that atol skips.
bool isincrement(const char* word);

/// True when a word is written as a number and nothing else: an optional
/// sign, then one digit or more.
bool isnumberword(const std::string& word);
