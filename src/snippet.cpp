#include "snippet.h"

#include <new>
#include <string_view>

ReadResult readsnippet(DosReader& in, DosWriter& out, std::vector<WP>& wp, std::size_t& askedbytes) {
  constexpr std::string_view marker(kMarker);
  bool wpfound = false;
  char line[kPieceMax];
  try {
    while (std::size_t n = readpiece(in, line)) {
      if (std::string_view(line, n).find(marker) != std::string_view::npos) {
        wpfound = true;
        if (wp.size() == wp.capacity()) {
          std::size_t room = wp.capacity() < MAXPOINTS ? MAXPOINTS : wp.capacity() * 2;
          askedbytes = room * sizeof(WP);
          wp.reserve(room);
        }
        wp.emplace_back();
        askedbytes = n + 1;  // a long last argument is held on the heap
        parsewayline(line, n, wp.back());
      } else if (!wpfound) {
        writetext(out, line, n);
      }
    }
  } catch (const std::bad_alloc&) {
    return ReadResult::nomemory;
  }
  return in.failed ? ReadResult::readfailed : ReadResult::ok;
}

void writesnippet(DosWriter& out, std::vector<WP>& wp, int numinc) {
  sortpoints(wp.data(), wp.size());
  writepoints(out, wp.data(), wp.size(), numinc);
  writetext(out, kTrailer);
}
