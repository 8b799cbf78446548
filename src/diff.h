// A unified diff of two texts, as patch and git apply take it.
#pragma once

#include <string>
#include <string_view>

/// The unified diff that turns `before` into `after`: the headers
/// "--- OLDNAME" and "+++ NEWNAME" (each name without its "./" parts, and
/// quoted as git quotes names, "a\tb.qc", where it holds a control
/// character, a double quote, a backslash, a byte above 127 or a blank at
/// its end), then hunks "@@ -a,b +c,d @@" with three
/// lines of context. Lines end at LF; every other byte, a carriage return
/// included, is part of its line. A last line without a line end is followed
/// by "\ No newline at end of file". Empty when the texts are the same.
/// Throws std::bad_alloc.
std::string unifieddiff(std::string_view before, std::string_view after, std::string_view oldname,
                        std::string_view newname);
