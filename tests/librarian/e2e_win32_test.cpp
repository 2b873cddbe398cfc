// The real librarian.exe on Windows, run as a user runs it, with back-ends of our own
// (backend_win32.cpp, built as librarian386.exe, librarianaxp.exe and librarianppc.exe) placed in
// the folders of a fresh temporary tree. Each run gets a raw command line of its own (the program's
// path is named apart, so the line can be anything), an explicit environment and a current
// directory; the back-end reports its own path, the raw command line it received and the argv its
// C runtime split from that line. A second copy of the program (librarian_cputype.exe) differs
// only in the processor type that GetSystemInfo reports, which comes from the environment.
#include <windows.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "args.h"
#include "test_helpers.h"

namespace {

using Strings = std::vector<std::string>;
using numerics_test::SplitAtNul;

constexpr const char *k386 = "librarian386.exe";
constexpr const char *kAxp = "librarianaxp.exe";
constexpr const char *kPpc = "librarianppc.exe";
constexpr unsigned kAllBitsSet = 0xFFFFFFFFu;

// The folder that holds this test program and the programs built beside it.
std::string BuildFolder() {
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  std::string path(self, n);
  return path.substr(0, path.find_last_of('\\') + 1);
}

std::string ReadWhole(const std::string &path) {
  std::string text;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD n;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  CloseHandle(file);
  return text;
}

void WriteWhole(const std::string &path, const std::string &text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD n;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  CloseHandle(file);
}

// What a back-end reported: its path, its raw command line, its argv.
struct Report {
  std::string path;
  std::string line;
  Strings argv;
};

struct Result {
  unsigned status = 0;  // the whole 32-bit exit code
  std::string out;
  std::string err;

  // Every report in the output, in order (one per back-end run).
  std::vector<Report> Reports() const {
    std::vector<Report> reports;
    Strings parts = SplitAtNul(out);
    for (size_t i = 0; i + 2 < parts.size();) {
      Report r{parts[i], parts[i + 1], {}};
      size_t count = strtoul(parts[i + 2].c_str(), nullptr, 10);
      if (i + 3 + count > parts.size()) break;
      r.argv.assign(parts.begin() + i + 3, parts.begin() + i + 3 + count);
      reports.push_back(r);
      i += 3 + count;
    }
    return reports;
  }
  // The one report of a run that started one back-end.
  Report Only() const {
    std::vector<Report> reports = Reports();
    EXPECT_EQ(reports.size(), 1u) << out;
    return reports.empty() ? Report{} : reports[0];
  }
};

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    static int counter = 0;
    root_ = std::string(temp) + "librarian-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter);
    ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr)) << root_;
    for (const char *d : {"bin", "cwd", "path1", "path2", "my tools"}) {
      ASSERT_TRUE(CreateDirectoryA(Dir(d).c_str(), nullptr));
    }
    InstallProgram("librarian.exe", "bin");
  }
  void TearDown() override { RemoveTree(root_); }

  static void RemoveTree(const std::string &dir) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = dir + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(path);
        } else {
          DeleteFileA(path.c_str());
        }
      } while (FindNextFileA(find, &found));
      FindClose(find);
    }
    RemoveDirectoryA(dir.c_str());
  }

  std::string Dir(const char *name) const { return root_ + "\\" + name; }
  std::string Program() const { return Dir("bin") + "\\librarian.exe"; }

  // Copies a program built beside this test into a folder of the tree, as name.
  void InstallProgram(const char *built, const char *dir, const char *name = nullptr) const {
    std::string to = Dir(dir) + "\\" + (name != nullptr ? name : built);
    ASSERT_TRUE(CopyFileA((BuildFolder() + built).c_str(), to.c_str(), FALSE)) << to;
  }
  std::string InstallBackEnd(const char *dir, const char *name = k386) const {
    InstallProgram(name, dir);
    return Dir(dir) + "\\" + name;
  }

  // Runs the program in bin with the raw command line line, in the folder cwd, with exactly the
  // environment env.
  Result RunLine(const std::string &line, const Strings &env = {}, const char *cwd = "cwd") const {
    std::string block;
    for (const std::string &e : env) block += e + '\0';
    block += '\0';
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    std::string out_path = root_ + "\\stdout", err_path = root_ + "\\stderr";
    HANDLE out = CreateFileA(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process;
    std::string command = line;
    Result r;
    r.status = 0xDEAD;
    if (CreateProcessA(Program().c_str(), command.data(), nullptr, nullptr, TRUE, 0, block.data(),
                       Dir(cwd).c_str(), &startup, &process)) {
      WaitForSingleObject(process.hProcess, INFINITE);
      DWORD code;
      if (GetExitCodeProcess(process.hProcess, &code)) r.status = code;
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    } else {
      ADD_FAILURE() << "librarian.exe did not start: error " << GetLastError();
    }
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    r.out = ReadWhole(out_path);
    r.err = ReadWhole(err_path);
    return r;
  }

  // The same with a plain program name and the tail after one space.
  Result Run(const std::string &tail, const Strings &env = {}, const char *cwd = "cwd") const {
    return RunLine("librarian.exe " + tail, env, cwd);
  }

  std::string root_;
};

// The back-end's own command line for a launch path and the dispatcher's tail.
std::string BackEndLine(const std::string &path, const std::string &tail) { return "\"" + path + "\" " + tail; }

TEST_F(EndToEnd, RawTailReachesTheBackEndUnchanged) {
  std::string in_bin = InstallBackEnd("bin");
  const char *tails[] = {
      "",
      "a",
      "-out:x.lib \"a b.obj\" c.obj",
      "\"C:\\dir with space\\\\\" x\\\"y \\\\\\\"z \"\\\\server\\share\\a b.lib\"",
      "a\\\\\\\\\"b c\" \"\" \"\"\"\" \"open",
      "trailing blanks \t \t  ",
      "tab\tinside\t",
      "%PATH% $HOME `x` a|b a>b a^b 'single' @options.txt",
      "\xe9\xff\x80 caf\xc3\xa9 \x7f\x01",
  };
  for (const char *tail : tails) {
    Result r = Run(tail);
    EXPECT_EQ(r.status, 0u) << tail;
    EXPECT_EQ(r.err, "") << tail;
    Report report = r.Only();
    EXPECT_EQ(report.path, in_bin) << tail;
    // First attempt: the bare name in quotes, one space, the tail as it stands.
    EXPECT_EQ(report.line, BackEndLine(k386, tail));
  }
}

TEST_F(EndToEnd, QuotedArgumentsArriveAsTheCallerMeantThem) {
  InstallBackEnd("bin");
  const Strings cases[] = {
      {"a b", "C:\\dir with space\\", "x\\\"y", "\\\\server\\share\\a b.lib"},
      {"", "\"", "a\\\\", "tab\tin", " lead", "trail "},
      {"-list", "\"quoted name.obj\"", "C:\\a\\b\\\\", "\\\\\""},
  };
  for (const Strings &args : cases) {
    std::vector<const char *> argv{"librarian.exe"};
    for (const std::string &a : args) argv.push_back(a.c_str());
    std::string line = JoinArguments(static_cast<int>(argv.size()), argv.data());
    Result r = RunLine(line);
    Report report = r.Only();
    Strings expected{k386};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(report.argv, expected) << line;
  }
}

TEST_F(EndToEnd, TheProgramNameIsSkippedAsItWasWritten) {
  InstallBackEnd("bin");
  const struct {
    const char *line;
    const char *tail;
  } cases[] = {
      {"librarian.exe", ""},
      {"librarian.exe  \t ", ""},
      {"\"C:\\Program Files\\my tools\\librarian.exe\"  \t-list x.lib ", "-list x.lib "},
      {"\"C:\\Program Files\\my tools\\librarian.exe\"x y", "x y"},
      {"lib\"rar ian\".exe a", "ian\".exe a"},
      {"\"unclosed name a b", ""},
  };
  for (const auto &c : cases) {
    Result r = RunLine(c.line);
    EXPECT_EQ(r.Only().line, BackEndLine(k386, c.tail)) << c.line;
  }
}

TEST_F(EndToEnd, TheBackEndsExitCodeComesBackWhole) {
  InstallBackEnd("bin");
  const struct {
    const char *value;
    unsigned status;
  } cases[] = {
      {"0", 0}, {"3", 3}, {"255", 255}, {"256", 256}, {"0x12345678", 0x12345678u}, {"0x80000000", 0x80000000u},
      {"-1", kAllBitsSet},
  };
  for (const auto &c : cases) {
    Result r = Run("x", {std::string("BACKEND_EXIT_STATUS=") + c.value});
    EXPECT_EQ(r.status, c.status) << c.value;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.Reports().size(), 1u) << c.value;  // started once, whatever its status
  }
}

TEST_F(EndToEnd, SearchOrderIsProgramFolderCurrentFolderThenPath) {
  const std::string path = "PATH=" + Dir("path1") + ";" + Dir("path2") + "\\";
  std::string in_path2 = InstallBackEnd("path2");
  EXPECT_EQ(Run("a", {path}).Only().path, in_path2);
  std::string in_path1 = InstallBackEnd("path1");
  EXPECT_EQ(Run("a", {path}).Only().path, in_path1);
  std::string in_cwd = InstallBackEnd("cwd");
  EXPECT_EQ(Run("a", {path}).Only().path, in_cwd);
  std::string in_bin = InstallBackEnd("bin");
  Report report = Run("a", {path}).Only();
  EXPECT_EQ(report.path, in_bin);
  EXPECT_EQ(report.line, BackEndLine(k386, "a"));  // every one found by the first attempt
}

TEST_F(EndToEnd, PathIsFoundWhateverTheCaseOfItsNameAndPastAnOverLongEntry) {
  std::string in_path2 = InstallBackEnd("path2");
  const std::string too_long = root_ + "\\" + std::string(300, 'p');
  for (const std::string &env : {"Path=" + Dir("path2"), "path=" + too_long + ";" + Dir("path2") + "\\"}) {
    Result r = Run("a", {env});
    EXPECT_EQ(r.status, 0u) << env;
    EXPECT_EQ(r.Only().path, in_path2) << env;
  }
}

// A back-end in the program's folder that cannot run (not a program, or a folder of that name)
// counts as not found, so the dispatcher walks PATH itself: each candidate is the directory, a
// backslash unless it ends in one, and the name. The back-end sees the candidate as its path.
TEST_F(EndToEnd, BackEndThatCannotRunSendsTheDispatcherAlongPath) {
  for (bool directory : {false, true}) {
    TearDown();
    SetUp();
    InstallBackEnd("path2");
    const std::string expected = BackEndLine(Dir("path2") + "\\" + k386, "a b");
    if (directory) {
      ASSERT_TRUE(CreateDirectoryA((Dir("bin") + "\\" + k386).c_str(), nullptr));
    } else {
      WriteWhole(Dir("bin") + "\\" + k386, "not a program\r\n");
    }
    for (const std::string &dirs : {Dir("path1") + ";" + Dir("path2"), Dir("path1") + "\\;;" + Dir("path2") + "\\"}) {
      Result r = Run("a b", {"PATH=" + dirs});
      EXPECT_EQ(r.status, 0u) << dirs;
      EXPECT_EQ(r.Only().line, expected) << (directory ? "folder, " : "not a program, ") << dirs;
    }
  }
}

// An over-long PATH entry ends the walk; then the second attempt, with the name resolved against
// the current folder, starts the back-end there, or nothing starts: exit code -1, nothing printed.
TEST_F(EndToEnd, OverLongPathEntryEndsTheWalkBeforeTheSecondAttempt) {
  WriteWhole(Dir("bin") + "\\" + k386, "not a program\r\n");
  InstallBackEnd("path2");
  const std::string env = "PATH=" + root_ + "\\" + std::string(300, 'p') + ";" + Dir("path2");
  Result r = Run("a", {env});
  EXPECT_EQ(r.status, kAllBitsSet);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");

  std::string in_cwd = InstallBackEnd("cwd");
  r = Run("a", {env});
  EXPECT_EQ(r.status, 0u);
  // The current folder comes after the program's folder in the system's search, so only the second
  // attempt reaches it: by the resolved path.
  EXPECT_EQ(r.Only().line, BackEndLine(in_cwd, "a"));
}

// The dispatcher's own paths hold 260 bytes, the NUL included. A PATH entry whose candidate (the
// folder, a backslash and the name) is 259 characters long is tried; one of 260 ends the walk. A
// current folder that resolves the name into 259 characters gives the second attempt; one that
// gives 260 leaves none. (A file that is not a program in the program's folder makes the system's
// own search fail, so that only the dispatcher's attempts can start the back-end.)
TEST_F(EndToEnd, PathsOfTheLimitAndOneByteOver) {
  constexpr size_t kLimit = 260;
  const std::string name = std::string("\\") + k386;
  for (bool second_attempt : {false, true})
    for (size_t over : {0, 1}) {
      TearDown();
      SetUp();
      WriteWhole(Dir("bin") + "\\" + k386, "not a program\r\n");
      // Nested folders up to the length that leaves the candidate kLimit - 1 + over characters.
      const size_t want = kLimit - 1 + over - name.size();
      std::string dir = Dir("cwd");
      while (dir.size() + 1 + 100 < want) {
        dir += "\\" + std::string(100, 'n');
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << dir;
      }
      dir += "\\" + std::string(want - dir.size() - 1, 'm');
      ASSERT_EQ(dir.size(), want);
      ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << dir;
      const std::string back_end = dir + name;
      ASSERT_EQ(back_end.size(), kLimit - 1 + over);
      // Copied by its long name, which a 260-character path needs.
      ASSERT_TRUE(CopyFileA((BuildFolder() + k386).c_str(), ("\\\\?\\" + back_end).c_str(), FALSE)) << back_end;
      SCOPED_TRACE(std::string(second_attempt ? "current folder, " : "PATH entry, ") + (over ? "one byte over" : "the limit"));
      Result r = second_attempt ? RunLine("librarian.exe a", {}, dir.substr(root_.size() + 1).c_str())
                                : Run("a", {"PATH=" + dir});
      if (over) {
        EXPECT_EQ(r.status, kAllBitsSet);
        EXPECT_EQ(r.out, "");
      } else {
        EXPECT_EQ(r.status, 0u);
        EXPECT_EQ(r.Only().line, BackEndLine(back_end, "a"));
      }
      EXPECT_EQ(r.err, "");
      DeleteFileA(("\\\\?\\" + back_end).c_str());
    }
}

TEST_F(EndToEnd, MissingBackEndGivesMinusOneAndNoOutput) {
  const Strings environments[] = {
      {},
      {"PATH=" + Dir("path1") + ";;" + Dir("path2") + "\\"},
      {"PATH=" + root_ + "\\" + std::string(300, 'p')},
      {"PROCESSOR_ARCHITECTURE=ppc"},
  };
  for (const Strings &env : environments) {
    Result r = Run("a b", env);
    EXPECT_EQ(r.status, kAllBitsSet);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

// The processor type that the system reports decides first; under it, PROCESSOR_ARCHITECTURE in
// any case of name and value. An unlisted type without a known architecture is fatal.
TEST_F(EndToEnd, ProcessorTypeThenTheArchitectureVariable) {
  for (const char *name : {k386, kAxp, kPpc}) InstallBackEnd("bin", name);

  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const DWORD type = info.dwProcessorType;
  if (type == 386 || type == 486 || type == 586) {
    // The real program on this machine: the system's type wins over the variable.
    for (const char *value : {"alpha", "PPC"}) {
      EXPECT_EQ(Run("a", {std::string("PROCESSOR_ARCHITECTURE=") + value}).Only().path, Dir("bin") + "\\" + k386);
    }
  }

  InstallProgram("librarian_cputype.exe", "bin", "librarian.exe");
  const struct {
    const char *type;
    const char *variable;  // nullptr: not set
    const char *back_end;  // nullptr: the fatal message
  } cases[] = {
      {"386", nullptr, k386},
      {"486", "PROCESSOR_ARCHITECTURE=ppc", k386},
      {"586", "PROCESSOR_ARCHITECTURE=alpha", k386},
      {"21064", "PROCESSOR_ARCHITECTURE=x86", kAxp},
      {"0", "PROCESSOR_ARCHITECTURE=X86", k386},
      {"686", "processor_architecture=Alpha", kAxp},
      {"8664", "Processor_Architecture=PpC", kPpc},
      {"601", "PROCESSOR_ARCHITECTURE=ppc ", nullptr},
      {"21164", "PROCESSOR_ARCHITECTURE=mips", nullptr},
      {"0", nullptr, nullptr},
  };
  for (const auto &c : cases) {
    Strings env{std::string("LIBRARIAN_TEST_PROCESSOR_TYPE=") + c.type, "BACKEND_EXIT_STATUS=7"};
    if (c.variable != nullptr) env.push_back(c.variable);
    Result r = Run("a", env);
    SCOPED_TRACE(std::string("type ") + c.type + ", " + (c.variable ? c.variable : "no variable"));
    if (c.back_end != nullptr) {
      EXPECT_EQ(r.status, 7u);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.Only().path, Dir("bin") + "\\" + c.back_end);
    } else {
      EXPECT_EQ(r.status, 255u);
      // The C runtime's standard error is in text mode: the newline is written as CR LF.
      EXPECT_EQ(r.err, "Fatal error: Unrecognized CPU type\r\n");
      EXPECT_EQ(r.out, "");
    }
  }
}

}  // namespace
