// End-to-end tests of every failure: the message, the exit status, the
// input left as it was and no incomplete output left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tool.h"

namespace {

const std::string kSnippet = "pre\n\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";

TEST(Failure, InputCannotBeOpened) {
  TempDir dir;
  fs::create_directory(dir / "folder.d");
  fs::create_symlink("nowhere.txt", dir / "dangling.txt");
  // The fixed message, then the reason on standard error.
  for (auto [name, reason] :
       {std::pair{"missing.txt", "No such file or directory"}, std::pair{"folder.d", "Is a directory"},
        std::pair{"dangling.txt", "No such file or directory"}}) {
    SCOPED_TRACE(name);
    std::vector<std::string> before = listing(dir.path);
    Outcome o = runtool(dir.path, {name});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, head({name}) + "Unable to open input file " + name + ".\n\n")
        << "standard error: " << o.errors;
    EXPECT_EQ(o.errors, anyreason("traksort: " + std::string(name) + ": " + reason + "\n"));
    EXPECT_EQ(listing(dir.path), before);  // no output created
  }
}

// The reason is the system's own for each way an input cannot be had; a
// folder is no input, whether named or on standard input, and that is
// known before anything is read or written.
TEST(Failure, AnInputThatCannotBeOpenedSaysWhy) {
  if (windowsrun()) GTEST_SKIP() << "the host's links and folders on standard input are not Windows'";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* stdinfile;
    std::string console;  // after the echo, where the run reports on standard output
    std::string errors;
    int status;
  };
  const std::string loop = "Unable to open input file loop.qc.\n\n";
  const std::string through = "Unable to open input file file.qc/x.qc.\n\n";
  const std::string folder = "Unable to open input file -.\n\n";
  const Case cases[] = {
      {"a loop of links", {"loop.qc"}, nullptr, loop, "traksort: loop.qc: Too many levels of symbolic links\n", 1},
      {"-i: a loop of links",
       {"-i", "loop.qc"},
       nullptr,
       "",
       loop + "traksort: loop.qc: Too many levels of symbolic links\n",
       1},
      {"a path through a file", {"file.qc/x.qc"}, nullptr, through, "traksort: file.qc/x.qc: Not a directory\n", 1},
      {"--check -i: a path through a file",
       {"--check", "-i", "file.qc/x.qc"},
       nullptr,
       "",
       through + "traksort: file.qc/x.qc: Not a directory\n",
       2},
      {"a folder on standard input", {"-"}, "folder.d", "", folder + "traksort: -: Is a directory\n", 1},
      {"a folder on standard input, the output named",
       {"-o", "x.out", "-"},
       "folder.d",
       folder,
       "traksort: -: Is a directory\n",
       1},
      {"-i: a folder on standard input", {"-i", "-"}, "folder.d", "", folder + "traksort: -: Is a directory\n", 1},
      {"--diff: a folder on standard input",
       {"--diff", "-"},
       "folder.d",
       "",
       folder + "traksort: -: Is a directory\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir / "folder.d");
    fs::create_symlink("loop2.qc", dir / "loop.qc");
    fs::create_symlink("loop.qc", dir / "loop2.qc");
    writefile(dir / "file.qc", kSnippet);
    const std::vector<std::string> before = listing(dir.path);
    RunSetup setup;
    setup.stdinfile = c.stdinfile;
    Outcome o = runtool(dir.path, c.args, setup);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.console, c.console.empty() ? "" : head(c.args) + c.console);
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(listing(dir.path), before);
    EXPECT_EQ(readfile(dir / "file.qc"), kSnippet);
  }
}

TEST(Failure, OutputWouldBeTheInput) {
  struct Case {
    const char* name;
    const char* arg;
    void (*make)(const TempDir&);
  };
  const Case cases[] = {
      {"the same name", "WAYS.out", [](const TempDir& d) { writefile(d / "WAYS.out", kSnippet); }},
      {"a hard link", "ways.txt",
       [](const TempDir& d) {
         writefile(d / "ways.txt", kSnippet);
         fs::create_hard_link(d / "ways.txt", d / "ways.out");
       }},
      {"a symbolic link", "ways.txt",
       [](const TempDir& d) {
         writefile(d / "ways.txt", kSnippet);
         fs::create_symlink("ways.txt", d / "ways.out");
       }},
      {"the input is a link to the output", "ways.txt",
       [](const TempDir& d) {
         writefile(d / "ways.out", kSnippet);
         fs::create_symlink("ways.out", d / "ways.txt");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir);
    std::string outname = std::string(c.arg) == "WAYS.out" ? "WAYS.out" : "ways.out";
    std::vector<std::string> before = listing(dir.path);
    Outcome o = runtool(dir.path, {c.arg});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, head({c.arg}) + "Unable to open output file " + outname + ": it is the input file.\n\n")
        << "standard error: " << o.errors;
    EXPECT_EQ(readfile(dir / c.arg), kSnippet);
    EXPECT_EQ(readfile(dir / outname), kSnippet);
    EXPECT_EQ(listing(dir.path), before);
  }
}

TEST(Failure, OutputCannotBeOpened) {
  TempDir dir;
  writefile(dir / "ways.txt", kSnippet);
  fs::create_directory(dir / "ways.out");
  writefile(dir / "w.txt", kSnippet);
  fs::create_symlink("no/such/folder/w.out", dir / "w.out");
  std::string notrun;
  for (auto [in, out, reason] : {std::tuple{"ways.txt", "ways.out", "Is a directory"},
                                 std::tuple{"w.txt", "w.out", "No such file or directory"}}) {
    SCOPED_TRACE(in);
    if (windowsrun() && std::string(in) == "w.txt") {
      notrun =
          "not run here: an output that is a link of the host to a missing folder, which the Windows build does not "
          "see";
      continue;
    }
    Outcome o = runtool(dir.path, {in});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, head({in}) + "Unable to open output file " + out + ".\n\n") << "standard error: " << o.errors;
    EXPECT_EQ(o.errors, anyreason("traksort: " + std::string(out) + ": " + reason + "\n"));
    EXPECT_EQ(readfile(dir / in), kSnippet);
  }
  EXPECT_TRUE(fs::is_directory(dir / "ways.out"));
  EXPECT_TRUE(fs::is_empty(dir / "ways.out"));
  if (!notrun.empty()) GTEST_SKIP() << notrun;
}

TEST(Failure, OutputFolderMissing) {
  // The input is reached through a link whose folder has no room for the
  // output: the output's own folder does not exist.
  if (windowsrun()) GTEST_SKIP() << "symbolic links of the host are files to the Windows build";
  TempDir dir;
  writefile(dir / "ways.txt", kSnippet);
  fs::create_directory(dir / "links");
  fs::create_symlink("../ways.txt", dir / "links" / "ways.txt");
  fs::create_symlink("gone/ways.out", dir / "links" / "ways.out");
  Outcome o = runtool(dir.path, {"links/ways.txt"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, head({"links/ways.txt"}) + "Unable to open output file links/ways.out.\n\n")
      << "standard error: " << o.errors;
  EXPECT_EQ(o.errors, "traksort: links/ways.out: No such file or directory\n");
  EXPECT_FALSE(fs::exists(dir / "links" / "gone"));
  EXPECT_EQ(readfile(dir / "ways.txt"), kSnippet);
}

TEST(Failure, AFullDiskFailsTheRun) {
  if (std::getenv("TRAKSORT_TEST_RUNNER") != nullptr) {
    GTEST_SKIP() << "run through a runner (the Windows build under wine): the output is a link to /dev/full, "
                    "which wine will not remove, and Windows has no such device";
  }
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  std::string big = kSnippet;
  for (int i = 0; i < 5000; ++i) {
    big += "\t\tSpawnWaypointNum('" + std::to_string(i) + " 2 3', 3, " + std::to_string(i) + ", 0);\n";
  }
  for (const std::string& input : {kSnippet, big}) {
    SCOPED_TRACE(input == kSnippet ? "one statement" : "5001 statements");
    writefile(dir / "ways.txt", input);
    fs::create_symlink("/dev/full", dir / "ways.out");
    Outcome o = runtool(dir.path, {"ways.txt"});
    EXPECT_EQ(o.status, 1);
    std::string n = input == kSnippet ? "1" : "5001";
    EXPECT_EQ(o.console, head({"ways.txt"}) + "\n" + n + " waypoints read.  Sorting...\n" +
                             "Unable to write output file ways.out.\n\n");
    EXPECT_EQ(o.errors, "traksort: ways.out: No space left on device\n");
    EXPECT_EQ(readfile(dir / "ways.txt"), input);
    // A device is written in place, and the link to it stays.
    EXPECT_TRUE(fs::is_symlink(dir / "ways.out"));
    fs::remove(dir / "ways.out");
  }
}

TEST(Failure, AReadErrorFailsTheRun) {
  // Reading a process's own memory at offset 0 fails with an I/O error.
  TempDir dir;
  fs::create_symlink("/proc/self/mem", dir / "mem.txt");
  Outcome o = runtool(dir.path, {"mem.txt"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, head({"mem.txt"}) + "Unable to read input file mem.txt.\n\n") << "standard error: " << o.errors;
  EXPECT_EQ(o.errors, anyreason("traksort: mem.txt: Input/output error\n"));
  EXPECT_FALSE(fs::exists(dir / "mem.out"));
}

// A failed run leaves an earlier output as it was, byte for byte, and no
// temporary file beside it.
TEST(Failure, AFailedRunLeavesTheEarlierOutput) {
  struct Case {
    const char* name;
    std::string input;              // in.qc, unless it is a link made below
    std::function<void()> inchild;  // a limit for the run
    std::string message;            // the console after the echo
    std::string errors;             // standard error: the reason
    bool (*can)();                  // whether the case can run here
  };
  const std::string earlier = "an earlier, good output\r\n";
  const Case cases[] = {
      {"a read error", "", nullptr, "Unable to read input file in.qc.\n\n", "traksort: in.qc: Input/output error\n",
       [] { return true; }},
      {"a file-size limit", manystatements(2000),
       [] {
         rlimit r{4096, 4096};
         setrlimit(RLIMIT_FSIZE, &r);
       },
       "\n2000 waypoints read.  Sorting...\nUnable to write output file in.out.\n\n",
       "traksort: in.out: File too large\n", nativerun},
      // So many statements that neither the room reserved from the input's
      // size nor the table grown to hold them fits: the run fails while
      // reading.
      {"a memory limit", manystatements(600000),
       [] {
         rlimit r{24u << 20, 24u << 20};
         setrlimit(RLIMIT_AS, &r);
       },
       "Unable to allocated ", "", memorylimitable},
  };
  std::string notrun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.can()) {
      notrun += std::string(notrun.empty() ? "not run here: " : "; ") + c.name +
                ": needs a native run (a memory limit, a build without the sanitizers)";
      continue;
    }
    TempDir dir;
    if (c.input.empty()) {
      fs::create_symlink("/proc/self/mem", dir / "in.qc");  // reading it fails
    } else {
      writefile(dir / "in.qc", c.input);
    }
    writefile(dir / "in.out", earlier);
    RunSetup setup;
    setup.inchild = c.inchild;
    Outcome o = runtool(dir.path, {"in.qc"}, setup);
    EXPECT_EQ(o.status, 1);
    const std::string echo = head({"in.qc"});
    ASSERT_EQ(o.console.compare(0, echo.size(), echo), 0) << o.console;
    std::string message = o.console.substr(echo.size());
    if (message.compare(0, 20, "Unable to allocated ") == 0) {
      // The size of the request that failed: a number, then the words.
      std::size_t digits = message.find_first_not_of("0123456789", 20);
      EXPECT_GT(digits, 20u);
      EXPECT_EQ(message.substr(digits), " bytes for waypoints.\n");
      message = message.substr(0, 20);
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(o.errors, anyreason(c.errors));
    EXPECT_EQ(readfile(dir / "in.out"), earlier);
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.out", "in.qc"}));
  }
  if (!notrun.empty()) GTEST_SKIP() << notrun;
}

// A script of `lines` statements of one length, out of order and each at a
// place of its own, so that a failure can come at a line's end.
std::string evenscript(int lines) {
  std::string s;
  for (int i = lines; i > 0; --i) {
    const std::string n = std::to_string(1000 + i);
    s += "\t\tSpawnWaypointNum('" + n + " 2 3', 1, " + n + ", 0);\n";
  }
  return s;
}

#if defined(FAILINGCALLS)
// The disk fails under a run: a read partway through the input, the close
// of the written output or its rename. The run says so with the reason,
// fails, and leaves every file as it was, with nothing beside them.
TEST(Failure, AFailingDiskLeavesEveryFileAsItWas) {
  if (!nativerun()) GTEST_SKIP() << "the failing calls are preloaded into a native run";
  const std::string script = evenscript(2003);
  const std::string line = "\t\tSpawnWaypointNum('1000 2 3', 1, 1000, 0);\n";
  const std::string partway = std::to_string(line.size() * 1926);
  const std::string earlier = "an earlier, good output\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;  // on in.qc, beside in.out
    std::vector<std::pair<const char*, std::string>> variables;
    std::string console;  // after the echo, for the snippet run
    std::string errors;
  };
  const std::string written = "\n2003 waypoints read.  Sorting...\n";
  const Case cases[] = {
      {"a read that fails partway",
       {"in.qc"},
       {{"TRAKSORT_TEST_FAIL_READ", "5"}, {"TRAKSORT_TEST_FAIL_READ_AFTER", partway}},
       "Unable to read input file in.qc.\n\n",
       "traksort: in.qc: Input/output error\n"},
      // ESTALE: the reason is the call's own, not a general one.
      {"-i: a read that fails partway",
       {"-i", "in.qc"},
       {{"TRAKSORT_TEST_FAIL_READ", "116"}, {"TRAKSORT_TEST_FAIL_READ_AFTER", partway}},
       "",
       "Unable to read input file in.qc.\n\ntraksort: in.qc: Stale file handle\n"},
      {"a close that fails",
       {"in.qc"},
       {{"TRAKSORT_TEST_FAIL_CLOSE", "5"}},
       written + "Unable to write output file in.out.\n\n",
       "traksort: in.out: Input/output error\n"},
      {"-i: a close that fails",
       {"-i", "in.qc"},
       {{"TRAKSORT_TEST_FAIL_CLOSE", "5"}},
       "",
       "Unable to write output file in.qc.\n\ntraksort: in.qc: Input/output error\n"},
      {"a rename that fails",
       {"in.qc"},
       {{"TRAKSORT_TEST_FAIL_RENAME", "5"}},
       written + "Unable to write output file in.out.\n\n",
       "traksort: in.out: Input/output error\n"},
      {"-i: a rename that fails",
       {"-i", "in.qc"},
       {{"TRAKSORT_TEST_FAIL_RENAME", "5"}},
       "",
       "Unable to write output file in.qc.\n\ntraksort: in.qc: Input/output error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writefile(dir / "in.qc", script);
    writefile(dir / "in.out", earlier);
    RunSetup setup;
    setup.inchild = [&c] {
      for (const auto& [name, value] : c.variables) setenv(name, value.c_str(), 1);
      setenv("LD_PRELOAD", FAILINGCALLS, 1);
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    };
    Outcome o = runtool(dir.path, c.args, setup);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, c.args[0] == "-i" ? "" : head(c.args) + c.console);
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_TRUE(samebytes(script, readfile(dir / "in.qc")));
    EXPECT_EQ(readfile(dir / "in.out"), earlier);
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.out", "in.qc"}));
  }
}

// Where no temporary file may be made beside it, an existing output is
// written in place; when that write fails, what it holds is cut short, so
// it is removed.
TEST(Failure, AFailedDirectWriteRemovesTheCutShortOutput) {
  if (!nativerun()) GTEST_SKIP() << "the failing calls are preloaded into a native run";
  TempDir dir;
  writefile(dir / "in.qc", evenscript(2003));
  writefile(dir / "in.out", "an earlier output\r\n");
  RunSetup setup;
  setup.inchild = [] {
    setenv("TRAKSORT_TEST_FAIL_MKSTEMP", "13", 1);  // EACCES: no file may be made in the folder
    setenv("LD_PRELOAD", FAILINGCALLS, 1);
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    rlimit r{20480, 20480};
    setrlimit(RLIMIT_FSIZE, &r);
  };
  Outcome o = runtool(dir.path, {"in.qc"}, setup);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, head({"in.qc"}) + "\n2003 waypoints read.  Sorting...\nUnable to write output file in.out.\n\n");
  EXPECT_EQ(o.errors, "traksort: in.out: File too large\n");
  EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.qc"}));
}
#endif

TEST(Failure, ACheckInTroubleExits2) {
  // A check tells a broken run (status 2) from warnings (status 1).
  struct Case {
    const char* name;
    const char* arg;
    int status;
    std::string errors;
  };
  const Case cases[] = {
      {"clean", "ways.txt", 0, ""},
      {"a warning", "warned.txt", 1,
       "warned.txt:2: warning: text after the statement is dropped: 'x'; written as "
       "SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n"},
      {"no such file", "missing.txt", 2,
       "Unable to open input file missing.txt.\n\ntraksort: missing.txt: No such file or directory\n"},
      {"a read error", "mem.txt", 2, "Unable to read input file mem.txt.\n\ntraksort: mem.txt: Input/output error\n"},
  };
  TempDir dir;
  writefile(dir / "ways.txt", kSnippet);
  writefile(dir / "warned.txt", "pre\n\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); x\n");
  fs::create_symlink("/proc/self/mem", dir / "mem.txt");
  std::string notrun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (windowsrun() && std::string(c.arg) == "mem.txt") {
      notrun = "not run here: a read error, made through a link of the host, which the Windows build does not see";
      continue;
    }
    Outcome o = runtool(dir.path, {"--check", c.arg});
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.errors, anyreason(c.errors));
  }
  if (!notrun.empty()) GTEST_SKIP() << notrun;
}

TEST(Failure, AnInterruptedRunLeavesNoTrace) {
  if (!nativerun() && !windowsrun()) GTEST_SKIP() << "signals need a native run or wine";
  const std::vector<int> signals = windowsrun() ? std::vector<int>{SIGINT} : std::vector<int>{SIGINT, SIGTERM, SIGHUP};
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    const std::string earlier = "an earlier output\r\n";
    writefile(dir / "in.out", earlier);
    ASSERT_EQ(mkfifo((dir / "in.qc").c_str(), 0600), 0);
    const pid_t pid = starttool(dir.path, {"in.qc"}, quietchild);
    // Half the input, then wait for the temporary file to appear.
    int fifo = open((dir / "in.qc").c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    const std::string half = manystatements(100);
    ASSERT_EQ(write(fifo, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    for (int i = 0; i < 3000 && listing(dir.path).size() < 3; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(listing(dir.path).size(), 3u);  // in.out, in.qc and the temporary file
    kill(pid, sig);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(fifo);
    if (windowsrun()) {
      EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 3) << wstatus;
    } else {
      EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == sig);
    }
    EXPECT_EQ(readfile(dir / "in.out"), earlier);
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.out", "in.qc"}));
  }
}

TEST(Failure, TheOutputIsReplacedWhole) {
  const std::string expected = crlf("pre\n\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n" + kTrailer);
  const std::string console = head({"ways.txt"}) + counts(1, "ways.out");

  // Through a symbolic link the file it leads to is replaced, and the link
  // stays; a failure leaves that file as it was.
  if (!windowsrun()) {
    TempDir dir;
    writefile(dir / "ways.txt", kSnippet);
    writefile(dir / "kept.qc", "old\n");
    fs::create_symlink("kept.qc", dir / "ways.out");
    EXPECT_EQ(runtool(dir.path, {"ways.txt"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "ways.out"));
    EXPECT_EQ(readfile(dir / "kept.qc"), expected);
    if (nativerun()) {
      writefile(dir / "kept.qc", "old\n");
      writefile(dir / "ways.txt", manystatements(2000));
      RunSetup setup;
      setup.inchild = [] {
        rlimit r{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &r);
      };
      EXPECT_EQ(runtool(dir.path, {"ways.txt"}, setup).status, 1);
      EXPECT_TRUE(fs::is_symlink(dir / "ways.out"));
      EXPECT_EQ(readfile(dir / "kept.qc"), "old\n");
      EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"kept.qc", "ways.out", "ways.txt"}));
    }
  }
  // The permission bits of the file replaced are kept.
  if (!windowsrun()) {
    TempDir dir;
    writefile(dir / "ways.txt", kSnippet);
    writefile(dir / "ways.out", "old\n");
    fs::permissions(dir / "ways.out", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(runtool(dir.path, {"ways.txt"}).status, 0);
    EXPECT_EQ(readfile(dir / "ways.out"), expected);
    EXPECT_EQ(fs::status(dir / "ways.out").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  if (!nativerun()) return;
  // The standard descriptors: standard output redirected onto the output
  // leaves the output whole; closed standard input and output are taken by
  // no file of the run, and the lost report fails it; so does a console on
  // a full device. The output stays in every case.
  struct Console {
    const char* what;
    RunSetup setup;
    int status;
    const char* errors;
  };
  RunSetup ontooutput, closed, full;
  ontooutput.stdoutfile = "ways.out";
  closed.closestdin = closed.closestdout = true;
  full.stdoutfile = "/dev/full";
  const Console consoles[] = {
      {"standard output onto the output", ontooutput, 0, ""},
      {"closed standard input and output", closed, 1, "traksort: standard output: Bad file descriptor\n"},
      {"the console on a full device", full, 1, "traksort: standard output: No space left on device\n"},
  };
  for (const Console& c : consoles) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writefile(dir / "ways.txt", kSnippet);
    Outcome o = runtool(dir.path, {"ways.txt"}, c.setup);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(readfile(dir / "ways.out"), expected);
  }
  // Two runs on one output at once: each leaves it complete, and the
  // later one wins.
  {
    TempDir dir;
    writefile(dir / "w.txt", manystatements(200000));
    writefile(dir / "w.qc", kSnippet);
    ASSERT_EQ(runtool(dir.path, {"w.txt"}).status, 0);
    const std::string big = readfile(dir / "w.out");
    ASSERT_EQ(runtool(dir.path, {"w.qc"}).status, 0);
    const std::string small = readfile(dir / "w.out");
    Outcome a;
    std::thread other([&] { a = runtool(dir.path, {"w.txt"}); });
    Outcome b = runtool(dir.path, {"w.qc"});
    other.join();
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    const std::string got = readfile(dir / "w.out");
    EXPECT_TRUE(got == big || got == small) << got.size() << " bytes";
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"w.out", "w.qc", "w.txt"}));
  }
}

}  // namespace
