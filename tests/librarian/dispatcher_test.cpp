// The dispatcher on the fake platform: processor detection, the command-line tail, the launch
// attempts and the whole run.
#include <string.h>

#include <string>
#include <vector>

#include "dispatcher.h"
#include "librarian_test.h"
#include "memory.h"
#include "tail.h"

namespace librarian_test {
namespace {

using Dispatcher = LibrarianTest;
using Lines = std::vector<std::string>;

void SetArchitecture(const char *value) {
  if (value != nullptr) FakePlatform().environment.push_back({"PROCESSOR_ARCHITECTURE", value});
}

TEST_F(Dispatcher, ProcessorTypeFirstThenTheArchitectureVariable) {
  const char *const architectures[] = {nullptr, "x86", "ALPHA", "Ppc", "x86 ", "alpha "};
  // What each architecture value gives when the processor type is not a listed one.
  const CpuFamily by_variable[] = {CPU_UNKNOWN, CPU_X86, CPU_ALPHA, CPU_PPC, CPU_UNKNOWN, CPU_UNKNOWN};
  struct Row {
    int processor_type;
    bool listed;
    CpuFamily family;  // when listed
  } rows[] = {
      {386, true, CPU_X86}, {486, true, CPU_X86}, {586, true, CPU_X86}, {21064, true, CPU_ALPHA},
      {0, false, CPU_UNKNOWN}, {686, false, CPU_UNKNOWN}, {601, false, CPU_UNKNOWN}, {21164, false, CPU_UNKNOWN},
  };
  for (const Row &row : rows) {
    for (size_t i = 0; i < std::size(architectures); ++i) {
      SetUp();
      FakePlatform().processor_type = row.processor_type;
      SetArchitecture(architectures[i]);
      CpuFamily expected = row.listed ? row.family : by_variable[i];
      EXPECT_EQ(DetectCpuFamily(), expected)
          << "type " << row.processor_type << ", variable " << (architectures[i] ? architectures[i] : "unset");
    }
  }
}

TEST_F(Dispatcher, ArchitectureComparisonFoldsOnlyAsciiLettersOverTheWholeValue) {
  const struct {
    const char *value;
    CpuFamily family;
  } cases[] = {
      {"X86", CPU_X86}, {"aLpHa", CPU_ALPHA}, {"PPC", CPU_PPC}, {"ppc", CPU_PPC},
      {"x8", CPU_UNKNOWN}, {"x866", CPU_UNKNOWN}, {" x86", CPU_UNKNOWN}, {"", CPU_UNKNOWN},
      {"ppc\t", CPU_UNKNOWN}, {"alph\xc1", CPU_UNKNOWN}, {"\xd8" "86", CPU_UNKNOWN},
  };
  for (const auto &c : cases) {
    SetUp();
    FakePlatform().processor_type = 0;
    SetArchitecture(c.value);
    EXPECT_EQ(DetectCpuFamily(), c.family) << c.value;
  }
  // The variable's name is matched without regard to case.
  SetUp();
  FakePlatform().processor_type = 0;
  FakePlatform().environment.push_back({"processor_Architecture", "ppc"});
  EXPECT_EQ(DetectCpuFamily(), CPU_PPC);
}

TEST_F(Dispatcher, TailSkipsTheProgramNameAndTheBlanksAfterIt) {
  const struct {
    const char *line;
    const char *tail;
  } cases[] = {
      {"librarian", ""},
      {"librarian   ", ""},
      {"", ""},
      {"\"C:\\Program Files\\librarian.exe\"  /out:x.lib \"a b.obj\"", "/out:x.lib \"a b.obj\""},
      {"\"C:\\Program Files\\librarian.exe\"", ""},
      {"librarian\t \targ1 \t\"arg 2\"\t \t", "arg1 \t\"arg 2\"\t \t"},
      {"\"unclosed program name arg", ""},
      {"\"\"x y", "x y"},
      {"prog\"a b\" c", "b\" c"},
      {"lib a\\\"b \"\" \xe9\xff", "a\\\"b \"\" \xe9\xff"},
  };
  for (const auto &c : cases) EXPECT_STREQ(SkipProgramName(c.line), c.tail) << c.line;

  FakePlatform().command_line = "\"my lib.exe\" \t-list x.lib  ";
  char *tail = CopyCommandLineTail();
  EXPECT_STREQ(tail, "-list x.lib  ");
  FreeMem(tail);
}

// A path or PATH value written with '/' and ':', in the host's conventions: '/' becomes the
// directory separator and ':' the separator of PATH entries.
std::string Host(std::string text) {
  for (char &c : text) {
    if (c == '/') c = kDirSeparator;
    else if (c == ':') c = kPathListSeparator;
  }
  return text;
}

class Launch : public LibrarianTest {
 protected:
  void SetUp() override {
    LibrarianTest::SetUp();
    FakePlatform().command_line = "librarian -out:x.lib \"a b.obj\"";
    FakePlatform().current_directory = Host("/work/dir");
  }
  static void Program(const std::string &path, SpawnOutcome outcome, int status = 0) {
    FakePlatform().programs.push_back({path, outcome, status});
  }
  static void Path(const std::string &value) { FakePlatform().environment.push_back({"PATH", value}); }
  static int Run(int *status) { return LaunchBackEnd("librarian386.exe", status); }
  static const Lines &Spawned() { return FakePlatform().spawned; }
};

constexpr const char *kTail = " -out:x.lib \"a b.obj\"";
std::string Line(const std::string &path) { return "\"" + path + "\"" + kTail; }

TEST_F(Launch, FirstAttemptUsesTheBareNameAndTheTailAsItStands) {
  for (int status : {0, 3, 255}) {
    SetUp();
    Program("librarian386.exe", SPAWN_STARTED, status);
    int got = -7;
    EXPECT_EQ(Run(&got), 1);
    EXPECT_EQ(got, status);
    EXPECT_EQ(Spawned(), Lines{Line("librarian386.exe")});  // started once, whatever its status
  }
}

TEST_F(Launch, OnlyTheProgramNameGivesTheQuotedPathAndOneSpace) {
  FakePlatform().command_line = "\"C:\\tools dir\\librarian.exe\"  ";
  Program("librarian386.exe", SPAWN_STARTED);
  int status;
  EXPECT_EQ(Run(&status), 1);
  EXPECT_EQ(Spawned(), Lines{"\"librarian386.exe\" "});
}

TEST_F(Launch, SecondAttemptUsesTheNameResolvedAgainstTheCurrentDirectory) {
  Program(Host("/work/dir/librarian386.exe"), SPAWN_STARTED, 4);
  int status = -7;
  EXPECT_EQ(Run(&status), 1);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(Spawned(), (Lines{Line("librarian386.exe"), Line(Host("/work/dir/librarian386.exe"))}));
}

TEST_F(Launch, NeitherAttemptStartsItGivesMinusOneAndNoOutput) {
  Program("librarian386.exe", SPAWN_FAILED);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunBackEnd("librarian386.exe"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // A failure other than not-found skips the PATH walk, not the second attempt.
  EXPECT_EQ(Spawned(), (Lines{Line("librarian386.exe"), Line(Host("/work/dir/librarian386.exe"))}));
}

TEST_F(Launch, PathWalkTriesEachDirectoryUntilOneStartsIt) {
  Path(Host("/p1::/p2/:/p3"));
  Program(Host("/p2/librarian386.exe"), SPAWN_STARTED, 6);
  Program(Host("/p3/librarian386.exe"), SPAWN_STARTED, 7);
  int status;
  EXPECT_EQ(Run(&status), 1);
  EXPECT_EQ(status, 6);
  EXPECT_EQ(Spawned(), (Lines{Line("librarian386.exe"), Line(Host("/p1/librarian386.exe")),
                              Line(Host("/p2/librarian386.exe"))}));
}

TEST_F(Launch, FailureOtherThanNotFoundEndsThePathWalk) {
  Path(Host("/p1:/p2"));
  Program(Host("/p1/librarian386.exe"), SPAWN_FAILED);
  Program(Host("/p2/librarian386.exe"), SPAWN_STARTED);
  int status;
  EXPECT_EQ(Run(&status), 0);
  // The resolved path is absolute, so the second attempt walks no PATH.
  EXPECT_EQ(Spawned(), (Lines{Line("librarian386.exe"), Line(Host("/p1/librarian386.exe")),
                              Line(Host("/work/dir/librarian386.exe"))}));
}

TEST_F(Launch, OverLongPathEntryEndsTheWalkWithoutStarting) {
  std::string long_dir = kDirSeparator + std::string(kMaxPath, 'd');
  Path(long_dir + Host(":/p2"));
  Program(Host("/p2/librarian386.exe"), SPAWN_STARTED);
  int status;
  EXPECT_EQ(Run(&status), 0);
  EXPECT_EQ(Spawned(), (Lines{Line("librarian386.exe"), Line(Host("/work/dir/librarian386.exe"))}));

  // A directory that leaves exactly room for the name and its NUL still fits.
  SetUp();
  std::string dir = kDirSeparator + std::string(kMaxPath - 2 - strlen("/librarian386.exe"), 'd');
  Path(dir);
  Program(dir + Host("/librarian386.exe"), SPAWN_STARTED, 9);
  EXPECT_EQ(Run(&status), 1);
  EXPECT_EQ(status, 9);
}

// Every bounded join at the first length that no longer fits (one byte over) and at the longest that
// does: a PATH entry joined with the name, with and without its own trailing separator, and the
// current directory joined with the name for the second attempt.
TEST_F(Launch, EachPathJoinAtItsLimit) {
  const std::string name = "librarian386.exe";
  const size_t room = kMaxPath - 1;  // characters before the NUL
  for (bool trailing : {false, true})
    for (size_t over : {0, 1}) {
      SetUp();
      // "/" + dir + ("/" or nothing, the entry's own separator) + name
      std::string dir = kDirSeparator + std::string(room - name.size() - 2 + over, 'd');
      if (trailing) dir += kDirSeparator;
      Path(dir);
      const std::string joined = trailing ? dir + name : dir + kDirSeparator + name;
      ASSERT_EQ(joined.size(), room + over);
      Program(joined, SPAWN_STARTED, 9);
      int status = -1;
      SCOPED_TRACE(std::string(trailing ? "trailing separator, " : "") + (over ? "one byte over" : "fits"));
      EXPECT_EQ(Run(&status), over ? 0 : 1);
      EXPECT_EQ(status, over ? -1 : 9);
      // A join that does not fit ends the walk untried; the second attempt follows.
      EXPECT_EQ(Spawned(), (Lines{Line(name), Line(over ? Host("/work/dir/") + name : joined)}));
    }
  for (size_t over : {0, 1}) {
    SetUp();
    FakePlatform().current_directory = kDirSeparator + std::string(room - name.size() - 2 + over, 'c');
    const std::string joined = FakePlatform().current_directory + kDirSeparator + name;
    Program(joined, SPAWN_STARTED, 4);
    int status = -1;
    SCOPED_TRACE(over ? "current directory one byte over" : "current directory fits");
    EXPECT_EQ(Run(&status), over ? 0 : 1);
    EXPECT_EQ(Spawned(), over ? Lines{Line(name)} : (Lines{Line(name), Line(joined)}));
  }
  // The second attempt copies the name's file part and its extension into buffers of one path
  // component each: the longest that fits and one byte over (in a short directory, so that the
  // whole path still fits Windows' 260 bytes).
  for (bool extension : {false, true})
    for (size_t over : {0, 1}) {
      SetUp();
      FakePlatform().current_directory = Host("/w");
      // The extension counts its dot: "." and kMaxExt - 2 + over letters.
      const std::string named = extension ? "." + std::string(kMaxExt - 2 + over, 'e')
                                          : std::string(kMaxName - 1 + over, 'f');
      const std::string joined = Host("/w/") + named;
      Program(joined, SPAWN_STARTED, 5);
      int status = -1;
      SCOPED_TRACE(std::string(extension ? "extension " : "file name ") + (over ? "one byte over" : "fits"));
      EXPECT_EQ(LaunchBackEnd(named.c_str(), &status), over ? 0 : 1);
      EXPECT_EQ(Spawned(), over ? Lines{Line(named)} : (Lines{Line(named), Line(joined)}));
    }
}

TEST_F(Launch, PathDirectoryWithAQuoteIsNotTried) {
  Path(Host("/a\"b:/p2"));
  Program(Host("/p2/librarian386.exe"), SPAWN_STARTED);
  int status;
  EXPECT_EQ(Run(&status), 1);
  EXPECT_EQ(Spawned(), (Lines{Line("librarian386.exe"), Line(Host("/p2/librarian386.exe"))}));
}

TEST_F(Launch, CurrentDirectoryTooLongMakesNoSecondAttempt) {
  FakePlatform().current_directory = kDirSeparator + std::string(kMaxPath, 'c');
  int status;
  EXPECT_EQ(Run(&status), 0);
  EXPECT_EQ(Spawned(), Lines{Line("librarian386.exe")});
}

TEST_F(Launch, BackEndStatusBecomesTheExitStatus) {
  Program("librarian386.exe", SPAWN_STARTED, 3);
  EXPECT_EXIT(RunBackEnd("librarian386.exe"), testing::ExitedWithCode(3), Exactly(""));
}

TEST_F(Dispatcher, RunStartsTheBackEndOfTheDetectedFamily) {
  const struct {
    int processor_type;
    const char *architecture;
    int status;  // each back-end ends with its own status
  } cases[] = {
      {586, "alpha", 1},  // the processor type wins
      {386, nullptr, 1},
      {21064, "x86", 2},
      {0, "PPC", 3},
      {0, "Alpha", 2},
  };
  for (const auto &c : cases) {
    SetUp();
    FakePlatform().processor_type = c.processor_type;
    SetArchitecture(c.architecture);
    FakePlatform().programs = {{"librarian386.exe", SPAWN_STARTED, 1},
                               {"librarianaxp.exe", SPAWN_STARTED, 2},
                               {"librarianppc.exe", SPAWN_STARTED, 3}};
    EXPECT_EXIT(DispatcherMain(), testing::ExitedWithCode(c.status), Exactly(""));
  }
}

TEST_F(Dispatcher, UnknownFamilyIsFatalAndStartsNothing) {
  FakePlatform().processor_type = 0;
  FakePlatform().programs = {{"librarian386.exe", SPAWN_STARTED, 0}};
  EXPECT_FATAL_ERROR(DispatcherMain(), "Unrecognized CPU type");
  SetArchitecture("mips");
  EXPECT_FATAL_ERROR(DispatcherMain(), "Unrecognized CPU type");
}

TEST_F(Dispatcher, BackEndThatCannotStartGivesMinusOne) {
  EXPECT_EQ(DispatcherMain(), -1);
}

#if defined(_WIN32)
// Windows conventions: drives, backslashes, ';' between PATH entries.

TEST_F(Launch, PathsWithADriveOrALeadingBackslashAreNotWalked) {
  const struct {
    const char *name;
    Lines spawned;  // after the first attempt's line
  } cases[] = {
      {"\\tools\\librarian386.exe", {Line("\\tools\\librarian386.exe")}},
      {"C:librarian386.exe", {Line("C:librarian386.exe")}},
      {"C:\\tools\\librarian386.exe", {Line("C:\\tools\\librarian386.exe")}},
      // Relative, and a leading '/' is not a leading backslash: both walk PATH first.
      {"tools\\librarian386.exe",
       {Line("C:\\p1\\tools\\librarian386.exe"), Line("\\work\\dir\\tools\\librarian386.exe")}},
      {"/tools/librarian386.exe",
       {Line("C:\\p1\\/tools/librarian386.exe"), Line("\\work\\dir\\/tools/librarian386.exe")}},
  };
  for (const auto &c : cases) {
    SetUp();
    Path("C:\\p1");
    int status;
    EXPECT_EQ(LaunchBackEnd(c.name, &status), 0) << c.name;
    Lines expected{Line(c.name)};
    expected.insert(expected.end(), c.spawned.begin(), c.spawned.end());
    EXPECT_EQ(Spawned(), expected) << c.name;
  }
}

TEST_F(Launch, PathEntriesAreSplitAtSemicolonsAndJoinedWithABackslash) {
  Path("C:\\p1;D:\\p2\\;;C:/p3/;\\\\server\\share");
  int status;
  EXPECT_EQ(Run(&status), 0);
  EXPECT_EQ(Spawned(), (Lines{Line("librarian386.exe"), Line("C:\\p1\\librarian386.exe"),
                              Line("D:\\p2\\librarian386.exe"), Line("C:/p3/\\librarian386.exe"),
                              Line("\\\\server\\share\\librarian386.exe"),
                              Line("\\work\\dir\\librarian386.exe")}));
}

TEST_F(Launch, SecondAttemptJoinsDriveDirectoryFileNameAndExtension) {
  for (const char *dir : {"C:\\work\\dir", "\\\\server\\share\\dir"}) {
    SetUp();
    FakePlatform().current_directory = dir;
    const std::string joined = std::string(dir) + "\\librarian386.exe";
    Program(joined, SPAWN_STARTED, 4);
    int status = -1;
    EXPECT_EQ(Run(&status), 1) << dir;
    EXPECT_EQ(status, 4);
    EXPECT_EQ(Spawned(), (Lines{Line("librarian386.exe"), Line(joined)}));
  }
}

// The directory part of the resolved path has a buffer of its own (kMaxDir): the longest that fits
// and one byte over, with a whole path still within kMaxPath.
TEST_F(Launch, DirectoryPartAtItsLimit) {
  for (size_t over : {0, 1}) {
    SetUp();
    // Drive, then "\\", the letters and "\\": kMaxDir - 1 + over characters of directory.
    FakePlatform().current_directory = "C:\\" + std::string(kMaxDir - 3 + over, 'c');
    const std::string joined = FakePlatform().current_directory + "\\b";
    ASSERT_LE(joined.size(), kMaxPath - 1);
    Program(joined, SPAWN_STARTED, 5);
    int status = -1;
    SCOPED_TRACE(over ? "one byte over" : "fits");
    EXPECT_EQ(LaunchBackEnd("b", &status), over ? 0 : 1);
    EXPECT_EQ(Spawned(), over ? Lines{Line("b")} : (Lines{Line("b"), Line(joined)}));
  }
}
#endif

}  // namespace
}  // namespace librarian_test
