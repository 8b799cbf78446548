// Invariants checked on arbitrary input, shared by the fuzz targets and by
// the test that replays the kept corpus. Each returns an empty string when
// every invariant holds, or what went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lint.h"
#include "snippet.h"

/// The statement reader on arbitrary bytes: does not crash, reads nothing
/// past the text, and keeps a last argument that is part of it.
std::string checkstatement(const std::uint8_t* data, std::size_t size);

/// The piece reader on arbitrary file contents: pieces of 1 to 79 bytes
/// with no carriage return or Ctrl-Z, a line feed only at the end, which
/// together are the input with carriage returns dropped, up to a Ctrl-Z.
std::string checkpieces(const std::uint8_t* data, std::size_t size);

/// The whole transformation, input bytes to output bytes (the first byte
/// picks the increment): every statement comes out, the output starts with
/// the preamble and ends with the trailer, warnings change no byte of it,
/// the careful reading's one-pass check accepts no line that its full
/// diagnosis warns of, and a second run on the output changes nothing (and
/// warns of nothing, when the first run did not) when its statement lines
/// fit in a piece. The bytes as a whole script (-i): tidying it twice
/// gives what tidying it once gives, and the bytes outside its blocks are
/// kept.
std::string checktransform(const std::uint8_t* data, std::size_t size);

/// The transformation on its own, for the checks: the output bytes and the
/// number of statements read; with `lint`, the warnings too; with `split`,
/// the read shared out so.
std::string transform(const std::string& input, int numinc, std::size_t* statements, Lint* lint = nullptr,
                      const ReadSplit* split = nullptr);
