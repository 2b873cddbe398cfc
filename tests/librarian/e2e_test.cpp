// The real librarian program, run as a user would run it, with a back-end stand-in of ours
// (backend.cpp) copied under the x86 back-end's name into temporary directories. Every run gets an
// explicit environment; the back-end reports the path it ran from and the argv it received.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_helpers.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using numerics_test::SplitAtNul;

constexpr const char *kBackEnd = "librarian386.exe";

struct Result {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

std::string ReadFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// chdir one component at a time, so that a directory deeper than PATH_MAX can be entered.
bool ChdirStepwise(const std::string &dir) {
  if (chdir("/") != 0) return false;
  size_t start = 0;
  while (start < dir.size()) {
    size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    if (end > start && chdir(dir.substr(start, end - start).c_str()) != 0) return false;
    start = end + 1;
  }
  return true;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "librarian-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char *d : {"bin", "cwd", "path1", "path2"}) fs::create_directory(root_ / d);
    program_ = root_ / "bin" / "librarian";
    fs::copy_file(LIBRARIAN_PROGRAM, program_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Dir(const char *name) const { return root_ / name; }

  // Puts a copy of the back-end stand-in into dir under the back-end's name.
  fs::path InstallBackEnd(const char *dir, fs::perms perms = fs::perms::owner_all) const {
    fs::path p = Dir(dir) / kBackEnd;
    fs::copy_file(TEST_BACKEND, p);
    fs::permissions(p, perms);
    return p;
  }

  // Runs librarian with args in the directory cwd and exactly the environment env (plus the
  // sanitizers' options, so an instrumented build behaves as under ctest).
  Result Run(const Strings &args, Strings env = {}, const char *cwd = "cwd", bool ignore_sigchld = false) const {
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
      if (const char *value = getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    std::vector<char *> argv{const_cast<char *>(program_.c_str())};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    fs::path out = root_ / "stdout", err = root_ / "stderr";
    std::string dir = Dir(cwd).string();

    pid_t pid = fork();
    if (pid == 0) {
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || !ChdirStepwise(dir)) _exit(120);
      if (ignore_sigchld) signal(SIGCHLD, SIG_IGN);
      execve(argv[0], argv.data(), envp.data());
      _exit(121);
    }
    Result r;
    int status;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
  }

  // The back-end's report: the path of the copy that ran, then its argv.
  static Strings Report(const Result &r) { return SplitAtNul(r.out); }

  fs::path root_;
  fs::path program_;
};

TEST_F(EndToEnd, ArgumentsReachTheBackEndByteForByte) {
  InstallBackEnd("bin");
  const Strings cases[] = {
      {},
      {""},
      {"", "", ""},
      {"a", "b c", " lead", "trail ", "  ", " "},
      {"\t", "a\tb", "tab\t"},
      {"\"", "a\"b", "\"quoted\"", "\"\"", "\" \""},
      {"\\", "a\\", "a\\\\", "\\\"", "\\\\\"", "a\\\\\\\"b", "a\\b\\\\c", "x y\\", "x y\\\\"},
      {"\xe9\xff\x80", "caf\xc3\xa9", "\x7f\x01\x1b"},
      {"$HOME", "`true`", "a;b", "a|b", "*", "%PATH%", "a>b", "'single'"},
      {"-out:x.lib", "@options.txt", "/LIST", "a.obj", "\"b c.obj\""},
  };
  for (const Strings &args : cases) {
    Result r = Run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    Strings expected{(Dir("bin") / kBackEnd).string(), kBackEnd};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(Report(r), expected) << args.size() << " arguments";
  }
}

TEST_F(EndToEnd, BackEndStatusComesBack) {
  InstallBackEnd("bin");
  for (int status : {0, 3, 255}) {
    Result r = Run({"x"}, {"BACKEND_EXIT_STATUS=" + std::to_string(status)});
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.err, "");
  }
  // POSIX keeps 8 bits of a status; a back-end ended by a signal gives 128 + the signal.
  EXPECT_EQ(Run({}, {"BACKEND_EXIT_STATUS=-1"}).status, 255);
  EXPECT_EQ(Run({}, {"BACKEND_SIGNAL=15"}).status, 128 + 15);
  // Even when the caller left SIGCHLD ignored, the back-end's status is read.
  EXPECT_EQ(Run({}, {"BACKEND_EXIT_STATUS=3"}, "cwd", true).status, 3);
}

TEST_F(EndToEnd, SearchOrderIsProgramDirectoryThenCurrentDirectoryThenPath) {
  const std::string path = "PATH=" + Dir("path1").string() + ":" + Dir("path2").string();
  fs::path in_path2 = InstallBackEnd("path2");
  EXPECT_EQ(Report(Run({"a"}, {path}))[0], in_path2.string());

  fs::path in_path1 = InstallBackEnd("path1");
  EXPECT_EQ(Report(Run({"a"}, {path}))[0], in_path1.string());

  fs::path in_cwd = InstallBackEnd("cwd");
  EXPECT_EQ(Report(Run({"a"}, {path}))[0], in_cwd.string());

  fs::path in_bin = InstallBackEnd("bin");
  EXPECT_EQ(Report(Run({"a"}, {path}))[0], in_bin.string());
}

TEST_F(EndToEnd, PathIsFoundWhateverTheCaseOfItsName) {
  fs::path in_path2 = InstallBackEnd("path2");
  Result r = Run({"a"}, {"Path=" + Dir("path2").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Report(r), (Strings{in_path2.string(), kBackEnd, "a"}));
}

TEST_F(EndToEnd, BackEndThatCannotRunIsPassedOver) {
  InstallBackEnd("bin", fs::perms::owner_read);  // present but not executable
  fs::path in_path1 = InstallBackEnd("path1");
  Result r = Run({"a"}, {"PATH=" + Dir("path1").string()});
  EXPECT_EQ(Report(r)[0], in_path1.string());
}

#if defined(__linux__)
// The dispatcher's paths hold PATH_MAX bytes with the NUL, 4096 on Linux (the system's own limit): a
// PATH entry whose candidate (the directory, '/' and the name) is 4095 characters long starts the
// back-end; one of 4096 is not tried (nor could the system start it by that name).
TEST_F(EndToEnd, PathEntryOfTheLimitAndOneByteOver) {
  constexpr size_t kLimit = 4096;
  const std::string name = std::string("/") + kBackEnd;
  const std::string program = ReadFile(TEST_BACKEND);
  for (size_t over : {0, 1}) {
    SCOPED_TRACE(over ? "one byte over" : "the limit");
    // Nested directories up to the length that leaves the candidate kLimit - 1 + over characters.
    const size_t want = kLimit - 1 + over - name.size();
    std::string dir = Dir(over ? "path2" : "path1").string();
    while (dir.size() + 1 + 200 < want) dir += "/" + std::string(200, 'n');
    dir += "/" + std::string(want - dir.size() - 1, 'm');
    ASSERT_EQ(dir.size(), want);
    fs::create_directories(dir);
    // Written relative to its directory: one byte over, its whole path is too long to name.
    const int dir_fd = open(dir.c_str(), O_DIRECTORY | O_RDONLY);
    ASSERT_GE(dir_fd, 0);
    const int fd = openat(dir_fd, kBackEnd, O_CREAT | O_WRONLY | O_TRUNC, 0700);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, program.data(), program.size()), static_cast<ssize_t>(program.size()));
    close(fd);
    close(dir_fd);
    ASSERT_EQ((dir + name).size(), kLimit - 1 + over);
    Result r = Run({"a"}, {"PATH=" + dir});
    if (over) {
      EXPECT_EQ(r.status, 255);
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(Report(r), (Strings{dir + name, kBackEnd, "a"}));
    }
    EXPECT_EQ(r.err, "");
  }
}
#endif

TEST_F(EndToEnd, MissingBackEndGives255AndNoOutput) {
  const Strings environments[] = {
      {},
      {"PATH=" + Dir("path1").string() + "::" + Dir("path2").string()},
      {"PATH=/" + std::string(8192, 'p')},
  };
  for (const Strings &env : environments) {
    Result r = Run({"a", "b"}, env);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace

// Hard inputs: each finishes promptly with a defined result.
TEST_F(EndToEnd, HardInputsFinishWithADefinedResult) {
  InstallBackEnd("path2");
  // A command line of 1 MiB (16 arguments of 64 KiB: Linux limits one argument to 128 KiB) reaches
  // the back-end whole.
  Strings big(16, std::string(1 << 16, 'x'));
  for (size_t i = 0; i < big.size(); ++i) big[i][0] = static_cast<char>('a' + i);
  Result r = Run(big, {"PATH=" + Dir("path2").string()});
  EXPECT_EQ(r.status, 0);
  Strings report = Report(r);
  ASSERT_EQ(report.size(), 2 + big.size());
  EXPECT_EQ(Strings(report.begin() + 2, report.end()), big);

  // A PATH of 10,000 entries, the back-end in the last one (short entries: one environment string is
  // limited to 128 KiB too).
  std::string path;
  for (int i = 0; i < 9999; ++i) path += "/q" + std::to_string(i) + ":";
  path += Dir("path2").string();
  r = Run({"a"}, {"PATH=" + path});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Report(r).at(0), (Dir("path2") / kBackEnd).string());

  // A current directory deeper than the platform's path limit: the bare name cannot be resolved
  // against it, so the run ends with the could-not-start status and no output.
  const std::string part(200, 'd');
  std::string relative = "cwd";
  int dir = open(Dir("cwd").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  while (relative.size() <= PATH_MAX + 200) {
    ASSERT_EQ(mkdirat(dir, part.c_str(), 0700), 0);
    int next = openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY);
    close(dir);
    ASSERT_GE(dir = next, 0);
    relative += "/" + part;
  }
  close(dir);
  fs::remove(Dir("path2") / kBackEnd);
  r = Run({"a"}, {"PATH=" + Dir("path1").string()}, relative.c_str());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}
