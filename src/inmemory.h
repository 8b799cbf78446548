// The run on bytes in memory, for the web page: the command line's run
// on files that are a string in and strings out, on this thread only.
#pragma once

#include <string>
#include <string_view>

/// The kind of run tidy() makes.
enum class Mode { snippet, fix, script };

/// What tidy() is asked for.
struct TidyOptions {
  std::string increment;            ///< the increment word; empty for none
  Mode mode = Mode::snippet;        ///< the snippet run, --fix, or the whole script (-i)
  std::string name = "snippet.qc";  ///< the input's name, as the messages give it
  bool svg = false;                 ///< also the picture of the waypoints (--svg)
};

/// What a run of tidy() gave.
struct TidyResult {
  std::string output;    ///< the output bytes
  std::string report;    ///< what standard output would hold
  std::string warnings;  ///< what standard error would hold
  int status = 0;        ///< the exit status
  std::string svg{};     ///< the picture of the waypoints, when asked for
};

/// Runs `traksort [--fix|-i] [--svg NAME.svg] NAME [INCREMENT]` on the
/// bytes `input` as the file NAME, in memory and on this thread only.
TidyResult tidy(std::string_view input, const TidyOptions& options);
