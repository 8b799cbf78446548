// Test helpers for running the built tool on real files in a temporary
// folder and reading what it did.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bytes.h"

namespace fs = std::filesystem;

/// What one run of the tool gave.
struct Outcome {
  int status = -1;
  std::string console;  ///< standard output
  std::string errors;   ///< standard error
  bool hung = false;    ///< the run did not end within runbound() and was killed
};

/// How a run is set up beyond its folder and arguments.
struct RunSetup {
  const char* stdinfile = nullptr;   ///< a file of the folder on standard input (else the null device)
  const char* stdoutfile = nullptr;  ///< a file of the folder, or a device, on standard output (else collected)
  bool closestdin = false;
  bool closestdout = false;
  bool closestderr = false;
  bool brokenstdout = false;      ///< standard output is a pipe whose reading end is closed
  bool errorsonstdout = false;    ///< standard error goes where standard output goes (2>&1)
  bool outputonstdout = false;    ///< standard output is the tool's output: kept byte for byte
  std::function<void()> inchild;  ///< runs in the child just before the tool, such as to set a limit
  std::string program;            ///< the tool to run in place of the one under test (runasnobody's copy)
};

/// A fresh folder, removed with everything in it at the end of the test.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "traksort-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  fs::path operator/(const std::string& name) const { return path / name; }
};

/// The tool under test: the one this build made, or TRAKSORT_TEST_EXE, run
/// directly or through TRAKSORT_TEST_RUNNER (such as wine).
inline std::vector<std::string> toolcommand() {
  std::vector<std::string> cmd;
  if (const char* runner = std::getenv("TRAKSORT_TEST_RUNNER")) cmd.push_back(runner);
  const char* exe = std::getenv("TRAKSORT_TEST_EXE");
  cmd.push_back(exe != nullptr ? exe : TRAKSORT_EXE);
  return cmd;
}

/// The user that a test runs the tool as where root would be allowed what
/// the test is about.
constexpr uid_t kNobody = 65534;

/// In the child: the run goes on as kNobody, in no group but its own.
inline void becomenobody() {
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
}

/// A copy of the tool under test that kNobody may run, in a folder of its
/// own under the temporary folder, made at the first call and removed when
/// the test program ends: the build's own tool may lie in a folder that
/// only its owner may enter (a checkout in root's home folder, or in a
/// `mktemp -d` folder). Empty when kNobody cannot run it there either.
inline const fs::path& nobodystool() {
  static const struct Copy {
    TempDir dir;
    fs::path exe;
    Copy() {
      chmod(dir.path.c_str(), 0755);
      const fs::path tool = dir / "traksort";
      std::error_code ec;
      fs::copy_file(toolcommand().back(), tool, ec);
      if (ec || chmod(tool.c_str(), 0755) != 0) return;
      const pid_t pid = fork();
      if (pid == 0) {
        becomenobody();
        _exit(access(tool.c_str(), X_OK) == 0 ? 0 : 1);
      }
      int wstatus = 0;
      if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) exe = tool;
    }
  } copy;
  return copy.exe;
}

/// Whether a test may run the tool as kNobody here: as root, natively, and
/// with a temporary folder that kNobody can reach.
inline bool nobodycanrun() {
  return geteuid() == 0 && std::getenv("TRAKSORT_TEST_RUNNER") == nullptr && !nobodystool().empty();
}
inline const char* const kNobodyCannotRun =
    "needs root, a native run and a temporary folder that the user nobody may enter, for a copy of the tool";

/// Sets `setup` up for a run of the tool as kNobody, from nobodystool()
/// (see nobodycanrun()).
inline void runasnobody(RunSetup& setup) {
  setup.program = nobodystool().string();
  setup.inchild = becomenobody;
}

/// With TRAKSORT_TEST_CONSOLE_CRLF (the tool runs on Windows), the console's
/// CR LF line ends, the platform's own there, read as LF.
inline std::string normallineends(std::string text) {
  if (std::getenv("TRAKSORT_TEST_CONSOLE_CRLF") == nullptr) return text;
  return lfonly(text);
}

/// Puts standard output in the form the tests expect when the tool runs in
/// another setting: line ends as above, and with TRAKSORT_TEST_ANYNAME the
/// echoed invocation name (valgrind and wine pass the full path) reads
/// "traksort".
inline std::string normalconsole(std::string console) {
  console = normallineends(console);
  if (std::getenv("TRAKSORT_TEST_ANYNAME") != nullptr) {
    std::string::size_type start = console.find("\n\n");  // the end of the banner
    if (start != std::string::npos) {
      start += 2;
      std::string::size_type end = console.find(' ', start);
      if (end != std::string::npos) console.replace(start, end - start, "traksort");
    }
  }
  return console;
}

/// The longest a run of the tool may take before it is taken for a hang:
/// 20 seconds, times TRAKSORT_TEST_TIMEOUT_SCALE when it is set (as under
/// valgrind or wine, which run the tool many times slower), and times 3 in
/// a sanitized build.
inline std::chrono::milliseconds runbound() {
  double scale = 1.0;
  if (const char* s = std::getenv("TRAKSORT_TEST_TIMEOUT_SCALE")) {
    const double given = std::atof(s);
    if (given > 0) scale = given;
  }
#if defined(TRAKSORT_TEST_SANITIZED)
  scale *= 3;
#endif
  return std::chrono::milliseconds(static_cast<long long>(20000 * scale));
}

/// The reason lines of standard error ("traksort: NAME: REASON" after a
/// failure, and "traksort: standard output: REASON") with the reason read
/// as "..." where the tool runs through TRAKSORT_TEST_RUNNER: Windows has
/// its own words for the errors. Elsewhere the text as it is, so that the
/// tests compare the reasons exactly. Warnings are left as they are.
inline std::string anyreason(const std::string& errors) {
  if (std::getenv("TRAKSORT_TEST_RUNNER") == nullptr) return errors;
  std::string out;
  std::string::size_type at = 0;
  while (at < errors.size()) {
    std::string::size_type end = errors.find('\n', at);
    end = end == std::string::npos ? errors.size() : end + 1;
    std::string line = errors.substr(at, end - at);
    const std::string::size_type colon = line.rfind(": ");
    if (line.rfind("traksort: ", 0) == 0 && line.rfind("traksort: warning: ", 0) != 0 && colon > 9) {
      line = line.substr(0, colon + 2) + "...\n";
    }
    out += line;
    at = end;
  }
  return out;
}

/// One run of the tool, as runtool below describes.
inline Outcome runonce(const fs::path& cwd, const std::vector<std::string>& args, const RunSetup& setup) {
  std::vector<std::string> cmd = toolcommand();
  if (!setup.program.empty()) cmd.back() = setup.program;
  const std::string program = cmd[0];
  if (cmd.size() == 1) cmd[0] = "traksort";
  cmd.insert(cmd.end(), args.begin(), args.end());
  int outpipe[2], errpipe[2];
  if (pipe(outpipe) != 0 || pipe(errpipe) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // a group of its own, so that a hung run is killed with any child it started
    if (chdir(cwd.c_str()) != 0) _exit(127);
    int in = open(setup.stdinfile != nullptr ? setup.stdinfile : "/dev/null", O_RDONLY);
    if (in < 0) _exit(127);
    dup2(in, STDIN_FILENO);
    close(in);
    if (setup.brokenstdout) {
      int broken[2];
      if (pipe(broken) != 0) _exit(127);
      close(broken[0]);
      dup2(broken[1], STDOUT_FILENO);
      close(broken[1]);
    } else if (setup.stdoutfile != nullptr) {
      int out = open(setup.stdoutfile, O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (out < 0) _exit(127);
      dup2(out, STDOUT_FILENO);
      close(out);
    } else {
      dup2(outpipe[1], STDOUT_FILENO);
    }
    dup2(setup.errorsonstdout ? STDOUT_FILENO : errpipe[1], STDERR_FILENO);
    for (int fd : {outpipe[0], outpipe[1], errpipe[0], errpipe[1]}) close(fd);
    if (setup.closestdin) close(STDIN_FILENO);
    if (setup.closestdout) close(STDOUT_FILENO);
    if (setup.closestderr) close(STDERR_FILENO);
    if (setup.inchild) setup.inchild();
    std::vector<char*> argv;
    for (std::string& a : cmd) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  setpgid(pid, pid);  // as the child does, whichever comes first
  close(outpipe[1]);
  close(errpipe[1]);
  Outcome o;
  pollfd fds[2] = {{outpipe[0], POLLIN, 0}, {errpipe[0], POLLIN, 0}};
  std::string* into[2] = {&o.console, &o.errors};
  // A run that outlasts the bound is killed and fails the test, so that a
  // hang costs seconds, not the whole suite's timeout.
  const std::chrono::milliseconds bound = runbound();
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (int open = 2; open > 0;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    const int ready = left > 0 ? poll(fds, 2, static_cast<int>(left)) : 0;
    if (ready == 0) {
      o.hung = true;
      kill(-pid, SIGKILL);
      for (pollfd& f : fds) {
        if (f.fd >= 0) close(f.fd);
      }
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buf[4096];
      ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        into[k]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (o.hung) {
    std::string line;
    for (const std::string& a : cmd) line += " " + a;
    ADD_FAILURE() << "the run did not end within " << bound.count() / 1000.0
                  << " s and was killed (TRAKSORT_TEST_TIMEOUT_SCALE multiplies the bound):" << line;
  }
  if (!setup.outputonstdout) o.console = normalconsole(o.console);
  o.errors = anyreason(normallineends(o.errors));
  return o;
}

/// True when a run through TRAKSORT_TEST_RUNNER failed before the tool said
/// anything: nothing on standard output, a failing status, and on standard
/// error nothing or only the runner's own message ("wine: ..."). The tool
/// itself never fails without a word.
inline bool runnerfailed(const Outcome& o) {
  const char* runner = std::getenv("TRAKSORT_TEST_RUNNER");
  if (runner == nullptr || !o.console.empty() || o.status == 0) return false;
  const std::string name = fs::path(runner).filename().string() + ":";
  return o.errors.empty() || o.errors.compare(0, name.size(), name) == 0;
}

/// Runs the tool in folder `cwd` with the invocation name "traksort" and the
/// given arguments, and collects its standard output, standard error and
/// exit status (128 + the signal when a signal ended it). A runner such as
/// wine can fail to start a program now and then: such a run is tried once
/// more, and said so on the test's standard error.
inline Outcome runtool(const fs::path& cwd, const std::vector<std::string>& args, const RunSetup& setup = {}) {
  Outcome o = runonce(cwd, args, setup);
  if (!o.hung && runnerfailed(o)) {
    std::fprintf(stderr, "runtool: the runner failed to run the tool (status %d); once more. Its standard error:\n%s",
                 o.status, o.errors.empty() ? "(nothing)\n" : o.errors.c_str());
    o = runonce(cwd, args, setup);
  }
  return o;
}

// Starts the tool with `args` in `cwd`, a child the caller waits for;
// `inchild` runs in the child first (redirections, signal dispositions).
// Returns its process ID.
inline pid_t starttool(const fs::path& cwd, const std::vector<std::string>& args,
                       const std::function<void()>& inchild = {}) {
  std::vector<std::string> cmd = toolcommand();
  cmd.insert(cmd.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : cmd) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    if (inchild) inchild();
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// For starttool: the child's standard output and error go to /dev/null.
inline void quietchild() {
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
}

inline void writefile(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

/// For EXPECT_TRUE: the bytes are the same, or where they first differ.
inline ::testing::AssertionResult samebytes(const std::string& want, const std::string& got) {
  const std::string d = difference(want, got);
  if (d.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << d;
}

/// Names of everything in a folder, sorted.
inline std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

/// The console of every run: the banner and the echo of the command line,
/// invoked as "traksort".
inline std::string head(const std::vector<std::string>& args) {
  std::string s = kBanner + "traksort ";
  for (const std::string& a : args) s += a + " ";
  return s + "\n\n";
}

/// The console of a completed run after the increment messages: the count
/// line and the summary.
inline std::string counts(std::size_t n, const std::string& outname) {
  return "\n" + std::to_string(n) + " waypoints read.  Sorting...\n\n" + std::to_string(n) +
         " sorted/renumbered waypoints written to " + outname + "\n\n";
}

/// The Windows build, run under wine. Windows programs see a symbolic link
/// of the host as the file it leads to, and have no group or other
/// permission bits; wine turns SIGINT into the console's Ctrl-C, and a
/// program that Ctrl-C ends exits with status 3 there.
inline bool windowsrun() { return std::getenv("TRAKSORT_TEST_CONSOLE_CRLF") != nullptr; }

/// Limits, signals and a second process need the tool to run here as a
/// process of its own, not under an emulator or a checker that needs memory
/// of its own.
inline bool nativerun() {
  return std::getenv("TRAKSORT_TEST_RUNNER") == nullptr && std::getenv("TRAKSORT_TEST_NOLIMITS") == nullptr;
}

/// A memory limit also needs a tool built without the sanitizers, which
/// reserve far more address space than any such limit.
inline bool memorylimitable() {
#if defined(TRAKSORT_TEST_SANITIZED)
  return false;
#else
  return nativerun();
#endif
}

/// A snippet of `n` statements, 97 to a team, each at a place of its own.
inline std::string manystatements(int n) {
  std::string s = "pre\n";
  for (int i = 0; i < n; ++i) {
    s += "\t\tSpawnWaypointNum('" + std::to_string(i) + " 2 3', " + std::to_string(1 + i / 97) + ", " +
         std::to_string(i % 97) + ", 0);\n";
  }
  return s;
}

/// The trailer that closes every output, with LF line ends: the tests' own
/// copy, not the tool's, so that a changed trailer fails them.
const std::string kTrailer = "\n\t\treturn TRUE;\n\t}\n\n";

// The usage line of a snippet run, and the usage lines of the runs over
// whole scripts (-i, --diff or --check), which end by pointing to --help.
const std::string kUsage = "Usage: TRAKSORT <infile.ext> [<increment>]\n\n";
const std::string kScriptUsage =
    "Usage: traksort -i[SUFFIX] [--stdin-filename NAME] [--svg NAME] [--] script... [increment]\n"
    "       traksort --diff [--stdin-filename NAME] [--svg NAME] [--] script... [increment]\n"
    "       traksort --check [-i] [--svg NAME] [--] file... [increment]\n"
    "Try 'traksort --help'.\n";
