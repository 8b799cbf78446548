// The fast path of the careful reading: a whole line in the common form of
// a statement, decided in one pass and read as written, without the full
// diagnosis (lintpiece, in plainline.cpp, tries it first); every other
// piece goes to the driver, in lint.cpp, through the two calls below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lint.h"

/// The driver's reading of any piece but the common case (in lint.cpp).
void lintother(Lint& lint, std::string_view piece, const WP* wp, std::size_t marker, std::uint32_t record);

/// The cross check of a line that the one-pass check accepted (in lint.cpp).
void crosscheckline(Lint& lint, std::string_view piece, const WP* wp, std::size_t marker, std::uint32_t record);
