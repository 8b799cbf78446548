// The console: the report on standard output (or nothing when the run is
// quiet), messages on standard error, every write to standard output
// checked, and the standard descriptors guarded. A console in memory
// collects the same texts in two strings instead.
#pragma once

#include <string>

#if defined(__MINGW32__)
#define TRAKSORT_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define TRAKSORT_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define TRAKSORT_PRINTF(f, a)
#endif

/// Where the run's messages go, and what became of them.
struct Console {
  bool quiet = false;          ///< no report; error messages go to standard error
  bool stdoutclosed = false;   ///< standard output was closed when the run began
  bool wrote = false;          ///< something was written to standard output
  int error = 0;               ///< the error of the first failed write to it, if any
  std::string* out = nullptr;  ///< when set, what goes to standard output is appended here
  std::string* err = nullptr;  ///< when set, what goes to standard error is appended here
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
void tell(Console& con, const char* format, ...) TRAKSORT_PRINTF(2, 3);

/// After a failure message: "traksort: NAME: REASON" on standard error,
/// with the control characters of NAME escaped and the system's words for
/// `error` (an errno value), after what the report holds so far.
void tellreason(Console& con, const std::string& name, int error);

/// Hands what the report holds so far to standard output, so that messages
/// on standard error come after it. Nothing to do for a console in memory.
void syncconsole(Console& con);

/// Flushes and closes standard output. When anything written to it was
/// lost, says so on standard error and returns false.
bool closeconsole(Console& con);

/// What tells whether the run's console is a window opened for the run
/// alone, as Windows opens one for a program started by a double-click or
/// by files dropped on it.
struct ConsoleFacts {
  unsigned long processes = 0;  ///< the processes attached to the run's console (0 for none)
  bool stdinconsole = false;    ///< standard input is that console, not redirected
  bool stdoutconsole = false;   ///< standard output is that console, not redirected
};

/// True when the run should end by asking for Enter, so that its window
/// stays open until its messages are read: the console is the run's alone
/// and both standard input and standard output are on it. Never when the
/// run was started from a console or a script (which share the console),
/// nor with either stream redirected.
bool waitsforenter(const ConsoleFacts& facts);

/// The facts of the run's own console, on Windows; elsewhere none, so that
/// the run never waits. Call before standard output is closed.
ConsoleFacts consolefacts();

/// Writes "Press Enter to close this window." on standard error and reads
/// standard input up to the end of a line.
void waitforenter();
