// The command line as data: the options, the input name, the output name
// and the renumbering increment. Nothing here prints or opens a file.
#pragma once

#include <string>
#include <vector>

/// The name that stands for standard input or standard output.
constexpr char kStandardStream[] = "-";

/// What the command line asks for.
struct Options {
  bool help = false;              ///< -h or --help: the usage and the options
  bool version = false;           ///< --version
  bool quiet = false;             ///< -q or --quiet: no console report
  bool check = false;             ///< --check: only the warnings, no file
  bool fix = false;               ///< --fix: statements as their authors meant them
  std::string error;              ///< what is wrong with the options, if anything
  bool outname = false;           ///< -o NAME was given
  std::string output;             ///< that NAME
  bool input = false;             ///< an input name was given
  std::string inname;             ///< that name; "-" is standard input
  std::vector<std::string> rest;  ///< the words after the input name
};

/// Reads the words after the invocation name. Words before the input name
/// that begin with '-' (but '-' alone) are options, up to "--"; --help, -h
/// and --version end the reading, whatever follows them, and so does the
/// first unknown option.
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
