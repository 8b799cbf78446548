#include "snippet.h"

#include <string_view>

bool readsnippet(DosReader& in, DosWriter* out, std::vector<WP>& wp, Lint* lint) {
  constexpr std::string_view marker(kMarker);
  bool wpfound = false;
  char scratch[kPieceMax];
  for (;;) {
    std::size_t n = 0;
    const char* line = nextpiece(in, scratch, n);
    if (n == 0) break;
    const std::string_view piece(line, n);
    const WP* statement = nullptr;
    const std::size_t at = piece.find(marker);
    if (at != std::string_view::npos) {
      wpfound = true;
      if (wp.size() == wp.capacity()) wp.reserve(wp.capacity() < MAXPOINTS ? MAXPOINTS : wp.capacity() * 2);
      wp.emplace_back();
      parsewayline(line, n, wp.back());
      statement = &wp.back();
    } else if (!wpfound && out != nullptr) {
      writetext(*out, line, n);
    }
    if (lint != nullptr) lintpiece(*lint, piece, statement, at);
  }
  if (lint != nullptr) lintend(*lint);
  return !in.failed;
}

void writesnippet(DosWriter& out, std::vector<WP>& wp, int numinc) {
  const std::vector<std::uint32_t> order = orderpoints(wp.data(), wp.size());
  writepoints(out, wp.data(), order.data(), order.size(), numinc);
  writetext(out, kTrailer);
}
