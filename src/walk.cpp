#include "walk.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "winapi.h"

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
// On Windows the tool takes names, and opens files, in the system's ANSI
// code page, as its command line gives them; the file system's own names
// are wide. A name given is read in that code page.
fs::path pathof(const std::string& name) {
  const int n = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), n);
  return fs::path(wide);
}

// The file-name part of `path` in that code page: false when the code page
// cannot write it (its stand-in characters would name another file).
bool nameof(const fs::path& path, std::string& name) {
  const std::wstring wide = path.filename().wstring();
  const int len = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), len, nullptr, 0, nullptr, &lossy);
  name.assign(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), len, name.data(), n, nullptr, &lossy);
  return lossy == FALSE && (n > 0 || len == 0);
}
#else
fs::path pathof(const std::string& name) { return fs::path(name); }

bool nameof(const fs::path& path, std::string& name) {
  name = path.filename().string();
  return true;
}
#endif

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
    bool named;         // the tool can write its path, and so open what it holds
  };
  std::vector<Folder> pending = {Folder{pathof(top), top, true}};
  while (!pending.empty()) {
    const Folder folder = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(folder.path, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string name;
      const bool named = nameof(it->path(), name) && folder.named;
      std::error_code lost;  // an entry gone since it was listed is passed over
      const fs::file_status st = it->symlink_status(lost);
      if (lost) continue;
      if (fs::is_directory(st)) {
        if (name.empty() || name.front() != '.')
          pending.push_back(Folder{it->path(), joined(folder.shown, name), named});
      } else if (fs::is_regular_file(st) && isscriptname(name)) {
        // A script whose name the tool cannot write cannot be opened by it.
        found.push_back(WalkEntry{joined(folder.shown, name), named ? 0 : EILSEQ});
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
  if (name == "-" || !fs::is_directory(fs::status(pathof(name), ec))) return {WalkEntry{name, 0}};
  std::vector<WalkEntry> found;
  walk(name, found);
  std::sort(found.begin(), found.end(), [](const WalkEntry& a, const WalkEntry& b) { return a.path < b.path; });
  return found;
}
