// End-to-end test of the hooks of .pre-commit-hooks.yaml: Debian's
// pre-commit runs them, offline, on a scratch repository, with the built
// tool on PATH.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tool.h"

namespace {

// A script with one block out of order, and the same script tidy.
const std::string kDirty =
    "void() a =\n{\n\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n\tSpawnWaypointNum('1 2 3', 1, 1, 0);\n};\n";
const std::string kTidy =
    "void() a =\n{\n\tSpawnWaypointNum('1.0 2.0 3.0', 1, 1, 0);\n\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n};\n";

// A word for the shell, in single quotes.
std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What a command of the shell wrote (standard output and error) and its
// status.
struct Shell {
  int status = -1;
  std::string output;
};

Shell shell(const std::string& command) {
  Shell r;
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int wstatus = pclose(p);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

TEST(PreCommit, TheHooksTidyAndCheckTheScriptsOfACommit) {
  if (!nativerun()) GTEST_SKIP() << "the hooks run the tool from PATH, natively";
  if (shell("command -v pre-commit && command -v git").status != 0) {
    GTEST_SKIP() << "pre-commit or git is not installed (Debian's pre-commit package)";
  }
  TempDir dir;
  // The hooks file of this source tree, committed in a repository of its
  // own: pre-commit takes hooks from a commit of a repository, here by its
  // path, so that no network is needed and the file is the tree's as it is
  // now, committed or not.
  const fs::path hooks = dir / "hooks";
  fs::create_directory(hooks);
  fs::copy_file(fs::path(EXAMPLES_DIR).parent_path() / ".pre-commit-hooks.yaml", hooks / ".pre-commit-hooks.yaml");
  const std::string git = "git -c user.name=test -c user.email=test@example.org -c init.defaultBranch=main";
  Shell made = shell("cd " + quoted(hooks.string()) + " && " + git + " init -q && " + git + " add . && " + git +
                     " commit -qm hooks && git rev-parse HEAD");
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string rev = made.output.substr(0, made.output.find('\n'));

  // The tool as `traksort` on PATH; pre-commit's cache and git's settings
  // inside the folder, so that nothing of the user's own is read or made.
  fs::create_directory(dir / "bin");
  fs::create_symlink(toolcommand().back(), dir / "bin" / "traksort");
  fs::create_directory(dir / "home");
  const std::string env = "env PATH=" + quoted((dir / "bin").string()) +
                          ":\"$PATH\" HOME=" + quoted((dir / "home").string()) +
                          " PRE_COMMIT_HOME=" + quoted((dir / "cache").string()) + " GIT_CONFIG_NOSYSTEM=1 ";

  const fs::path work = dir / "work";
  fs::create_directories(work / "maps");
  ASSERT_EQ(shell("cd " + quoted(work.string()) + " && " + git + " init -q").status, 0);
  const auto run = [&](const char* hook) {
    writefile(work / ".pre-commit-config.yaml",
              "repos:\n  - repo: " + hooks.string() + "\n    rev: " + rev + "\n    hooks:\n      - id: " + hook + "\n");
    const Shell added = shell("cd " + quoted(work.string()) + " && git add -A");
    EXPECT_EQ(added.status, 0) << added.output;
    return shell("cd " + quoted(work.string()) + " && " + env + "pre-commit run --all-files --color never");
  };
  // Besides the scripts, a file of another kind that the hooks leave alone.
  writefile(work / "maps" / "notes.txt", kDirty);

  {
    SCOPED_TRACE("traksort: tidies and fails, then passes");
    writefile(work / "maps" / "a.qc", kDirty);
    writefile(work / "maps" / "B.QC", kDirty);
    writefile(work / "maps" / "c.Qc", kDirty);
    writefile(work / "-top.qc", kDirty);  // a name that the hook must not take for an option
    Shell first = run("traksort");
    EXPECT_EQ(first.status, 1) << first.output;
    EXPECT_NE(first.output.find("files were modified by this hook"), std::string::npos) << first.output;
    EXPECT_TRUE(samebytes(kTidy, readfile(work / "maps" / "a.qc")));
    EXPECT_TRUE(samebytes(kTidy, readfile(work / "maps" / "B.QC")));
    EXPECT_TRUE(samebytes(kTidy, readfile(work / "maps" / "c.Qc")));
    EXPECT_TRUE(samebytes(kTidy, readfile(work / "-top.qc")));
    EXPECT_TRUE(samebytes(kDirty, readfile(work / "maps" / "notes.txt")));
    Shell second = run("traksort");
    EXPECT_EQ(second.status, 0) << second.output;
  }
  {
    SCOPED_TRACE("traksort-check: fails, shows the change and leaves the file");
    writefile(work / "maps" / "a.qc", kDirty);
    Shell check = run("traksort-check");
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find("--- maps/a.qc\n+++ maps/a.qc\n@@"), std::string::npos) << check.output;
    EXPECT_TRUE(samebytes(kDirty, readfile(work / "maps" / "a.qc")));
    writefile(work / "maps" / "a.qc", kTidy);
    check = run("traksort-check");
    EXPECT_EQ(check.status, 0) << check.output;
  }
}

}  // namespace
