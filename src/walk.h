// The scripts a folder holds, for the runs that take whole scripts: every
// regular file below it whose name ends in ".qc", found before any is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// One input that a name given to -i, --diff or --check stands for: a file
/// to handle, or a folder of the walk that could not be read.
struct WalkEntry {
  std::string path;  ///< the name given, or a path below it, as the messages name it
  int error = 0;     ///< for a folder that could not be read, why: an errno value; else 0
};

/// True when a file name ends in ".qc", in any case.
bool isscriptname(std::string_view name);

/// What the name `name` stands for: itself, unless it is a folder (or a link
/// to one); then every regular file below it whose name ends in ".qc", in
/// any case, and every folder below it that could not be read, in byte
/// order of their paths. Folders whose names begin with '.' and links (to
/// folders or to files) found on the way are not followed. "-" is itself.
std::vector<WalkEntry> inputsof(const std::string& name);
