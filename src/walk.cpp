#include "walk.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The path of `name` inside the folder shown as `folder`.
std::string joined(const std::string& folder, const std::string& name) {
  const char last = folder.empty() ? '/' : folder.back();
  if (last == '/' || last == '\\') return folder + name;
  return folder + '/' + name;
}

// Adds what the folder `top` holds to `found`: its scripts and those of
// the folders below it, and each folder that cannot be read (whole or to
// its end) with the error. The folders wait on a list of their own, so that
// no depth of folders can exhaust the stack.
void walk(const std::string& top, std::vector<WalkEntry>& found) {
  struct Folder {
    fs::path path;
    std::string shown;  // as the messages name it
  };
  std::vector<Folder> pending = {Folder{top, top}};
  while (!pending.empty()) {
    const Folder folder = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(folder.path, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      std::error_code lost;  // an entry gone since it was listed is passed over
      const fs::file_status st = it->symlink_status(lost);
      if (lost) continue;
      if (fs::is_directory(st)) {
        if (name.front() != '.') pending.push_back(Folder{it->path(), joined(folder.shown, name)});
      } else if (fs::is_regular_file(st) && isscriptname(name)) {
        found.push_back(WalkEntry{joined(folder.shown, name), 0});
      }
    }
    if (ec) found.push_back(WalkEntry{folder.shown, ec.value() != 0 ? ec.value() : EIO});
  }
}

}  // namespace

bool isscriptname(std::string_view name) {
  if (name.size() < 3) return false;
  const std::string_view end = name.substr(name.size() - 3);
  return end[0] == '.' && (end[1] == 'q' || end[1] == 'Q') && (end[2] == 'c' || end[2] == 'C');
}

std::vector<WalkEntry> inputsof(const std::string& name) {
  std::error_code ec;
  if (name == "-" || !fs::is_directory(fs::status(name, ec))) return {WalkEntry{name, 0}};
  std::vector<WalkEntry> found;
  walk(name, found);
  std::sort(found.begin(), found.end(), [](const WalkEntry& a, const WalkEntry& b) { return a.path < b.path; });
  return found;
}
