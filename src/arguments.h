// The command line's two arguments: the input name, from which the output
// name is made, and the renumbering increment.
#pragma once

#include <string>

/// The output name: the input name with the first '.' of its file-name part
/// (after the last '/' or '\') and all after it replaced by ".out", or with
/// ".out" appended when that part has no '.'.
std::string outputname(const std::string& inname);

/// Reads the increment as atol does (white space, a sign, digits; no digits
/// give 0). Returns it when it lies in 0 to 9, otherwise -1.
int readincrement(const char* word);
