// Text from files and the command line made safe to print on one line: no
// byte of it can end the line, start a terminal's escape sequence or forge
// a message of the tool.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// `s` with its control characters written as escapes: \t, \n, \r, and
/// \xNN for the others and DEL; so are, byte by byte, bytes that are no
/// UTF-8 and characters that show as nothing or turn the text around (a
/// non-breaking space, a byte order mark, ...). When `most` is given and
/// `s` is longer, only its first `most` bytes, then "...".
std::string escaped(std::string_view s, std::size_t most = std::string_view::npos);

/// The first byte of `s` other than printable ASCII, a blank or a tab,
/// named for a message, as in "a non-breaking space (\xc2\xa0)"; "" when
/// there is none.
std::string unusualbyte(std::string_view s);
