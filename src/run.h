// The run of the tool, from the banner to the last message, for any front
// end: the command line runs it on real files, tidy() on bytes in memory.
// Every message of the run is written here, through the console.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "console.h"
#include "files.h"
#include "snippet.h"

/// The size of the last request for memory that failed, on whichever thread
/// it failed; operator new sets it where the front end replaces it.
extern std::atomic<std::size_t> gFailedRequest;

/// Says that the run ran out of memory, with the size of the request that
/// failed (the fixed message of the tool, on standard error).
void tellnomemory(Console& con);

/// Runs the command line `argv` (the invocation name first) from the banner
/// on: the report and messages through `con`, the files through `files`,
/// the read pass shared out as `split` says. Returns the exit status.
int runcommand(Console& con, const std::vector<std::string>& argv, Files& files, const ReadSplit& split);
