// The console: the report on standard output (or nothing when the run is
// quiet), messages on standard error, every write to standard output
// checked, and the standard descriptors guarded.
#pragma once

#if defined(__MINGW32__)
#define TRAKSORT_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define TRAKSORT_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define TRAKSORT_PRINTF(f, a)
#endif

/// Where the run's messages go, and what became of them.
struct Console {
  bool quiet = false;         ///< no report; error messages go to standard error
  bool stdoutclosed = false;  ///< standard output was closed when the run began
  bool wrote = false;         ///< something was written to standard output
  int error = 0;              ///< the error of the first failed write to it, if any
};

/// Opens the null device on each of standard input, output and error that
/// is closed, so that no file of the run takes its place, and makes
/// standard output's buffer without the heap. Call first.
Console openconsole();

/// Writes to the report: standard output, unless the run is quiet.
void report(Console& con, const char* format, ...) TRAKSORT_PRINTF(2, 3);

/// Writes an error message: standard output, or standard error when the
/// run is quiet.
void complain(Console& con, const char* format, ...) TRAKSORT_PRINTF(2, 3);

/// Writes to standard error.
void tell(const char* format, ...) TRAKSORT_PRINTF(1, 2);

/// Hands what the report holds so far to standard output, so that messages
/// on standard error come after it.
void syncconsole(Console& con);

/// Flushes and closes standard output. When anything written to it was
/// lost, says so on standard error and returns false.
bool closeconsole(Console& con);
