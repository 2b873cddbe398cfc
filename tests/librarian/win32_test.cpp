// The Windows platform layer itself: processor type, environment lookup, the raw command line,
// absolute paths, start-and-wait outcomes.
#include <windows.h>

#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "platform.h"

namespace {

std::string BuildFolder() {
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  std::string path(self, n);
  return path.substr(0, path.find_last_of('\\') + 1);
}

TEST(Win32Platform, ProcessorTypeIsTheSystemsOwn) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(PlatformProcessorType(), static_cast<int>(info.dwProcessorType));
}

TEST(Win32Platform, EnvironmentNamesMatchWithoutRegardToCase) {
  ASSERT_TRUE(SetEnvironmentVariableA("LIBRARIAN_TEST_VAR", "value"));
  EXPECT_STREQ(PlatformGetEnv("LIBRARIAN_TEST_VAR"), "value");
  EXPECT_STREQ(PlatformGetEnv("librarian_Test_var"), "value");
  EXPECT_EQ(PlatformGetEnv("LIBRARIAN_TEST_VA"), nullptr);
  EXPECT_EQ(PlatformGetEnv("LIBRARIAN_TEST_VAR2"), nullptr);
  ASSERT_TRUE(SetEnvironmentVariableA("LIBRARIAN_TEST_EMPTY", ""));
  EXPECT_STREQ(PlatformGetEnv("LIBRARIAN_TEST_EMPTY"), "");

  // A value found earlier stays as it was when the variable changes or goes.
  const char *before = PlatformGetEnv("LIBRARIAN_TEST_VAR");
  SetEnvironmentVariableA("LIBRARIAN_TEST_VAR", nullptr);
  EXPECT_EQ(PlatformGetEnv("LIBRARIAN_TEST_VAR"), nullptr);
  EXPECT_STREQ(before, "value");

  // Values of every length up to the system's limit come back whole.
  for (size_t length : {63, 64, 65, 1000, 32766}) {
    std::string value(length, 'v');
    value.back() = 'e';
    ASSERT_TRUE(SetEnvironmentVariableA("LIBRARIAN_TEST_LONG", value.c_str()));
    const char *got = PlatformGetEnv("LIBRARIAN_TEST_LONG");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got, value) << length;
  }
  SetEnvironmentVariableA("LIBRARIAN_TEST_EMPTY", nullptr);
  SetEnvironmentVariableA("LIBRARIAN_TEST_LONG", nullptr);
}

TEST(Win32Platform, CommandLineIsTheRawLine) {
  PlatformStartup(0, nullptr);
  EXPECT_STREQ(PlatformCommandLine(), GetCommandLineA());
}

TEST(Win32Platform, FullPathIsTheSystemsAndFitsOrFails) {
  char cwd[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
  ASSERT_GT(n, 0u);
  std::string dir(cwd, n);
  if (dir.back() != '\\') dir += '\\';
  char buffer[kMaxPath];
  // The system's resolution tidies "." and "..", and reads '/' as a separator.
  const struct {
    const char *name;
    std::string full;
  } cases[] = {
      {"x.exe", dir + "x.exe"},
      {"a\\.\\b\\..\\c/d.exe", dir + "a\\c\\d.exe"},
      {"C:\\abs\\y.exe", "C:\\abs\\y.exe"},
      {"C:\\abs\\..\\y.exe", "C:\\y.exe"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(PlatformFullPath(c.name, buffer, sizeof buffer), 1) << c.name;
    EXPECT_EQ(buffer, c.full) << c.name;
  }

  const std::string expected = dir + "x.exe";
  std::string small(expected.size() + 1, '?');
  EXPECT_EQ(PlatformFullPath("x.exe", small.data(), small.size()), 1);  // exactly fits with its NUL
  EXPECT_EQ(PlatformFullPath("x.exe", small.data(), small.size() - 1), 0);
  EXPECT_EQ(small[0], '\0');
  // A name longer than the path limit does not fit.
  std::string long_name = "C:\\" + std::string(kMaxPath, 'n');
  EXPECT_EQ(PlatformFullPath(long_name.c_str(), buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
}

class Spawn : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    dir_ = std::string(temp) + "librarian-win32-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
  }
  void TearDown() override {
    DeleteFileA((dir_ + "\\garbage.exe").c_str());
    RemoveDirectoryA((dir_ + "\\folder.exe").c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  static SpawnOutcome Run(const std::string &line, int *status) { return PlatformSpawnAndWait(line.c_str(), status); }

  std::string dir_;
};

TEST_F(Spawn, StartedProgramsGiveTheirWholeExitCode) {
  // The child writes its report to the standard output it inherits: here the null device.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE null = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, null);
  const std::string back_end = "\"" + BuildFolder() + "librarian386.exe\" x";
  for (const char *code : {"0", "3", "256", "-1", "0x80000001"}) {
    ASSERT_TRUE(SetEnvironmentVariableA("BACKEND_EXIT_STATUS", code));
    int status = -7;
    EXPECT_EQ(Run(back_end, &status), SPAWN_STARTED);
    EXPECT_EQ(static_cast<unsigned>(status), static_cast<unsigned>(strtoll(code, nullptr, 0))) << code;
  }
  SetEnvironmentVariableA("BACKEND_EXIT_STATUS", nullptr);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  CloseHandle(null);
}

// The system's search reaches the system directories even when PATH names none of them.
TEST_F(Spawn, NameWithoutDirectoryIsFoundInTheSystemDirectories) {
  char saved[32768];
  DWORD n = GetEnvironmentVariableA("PATH", saved, sizeof saved);
  ASSERT_TRUE(SetEnvironmentVariableA("PATH", dir_.c_str()));
  int status = -7;
  EXPECT_EQ(Run("\"cmd.exe\" /c exit 5", &status), SPAWN_STARTED);
  EXPECT_EQ(status, 5);
  SetEnvironmentVariableA("PATH", n > 0 && n < sizeof saved ? saved : nullptr);
}

TEST_F(Spawn, ProgramsThatCannotRunAreNotFound) {
  HANDLE garbage = CreateFileA((dir_ + "\\garbage.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(garbage, INVALID_HANDLE_VALUE);
  DWORD written;
  WriteFile(garbage, "not a program\r\n", 15, &written, nullptr);
  CloseHandle(garbage);
  ASSERT_TRUE(CreateDirectoryA((dir_ + "\\folder.exe").c_str(), nullptr));
  const std::string cases[] = {
      dir_ + "\\missing.exe",                    // not found
      dir_ + "\\no such folder\\librarian.exe",  // path not found
      dir_ + "\\garbage.exe",                    // bad executable format
      dir_ + "\\folder.exe",                     // access denied
      "librarian-no-such-program.exe",           // not found by the system's search
  };
  for (const std::string &path : cases) {
    int status = -7;
    EXPECT_EQ(Run("\"" + path + "\" a", &status), SPAWN_NOT_FOUND) << path;
    EXPECT_EQ(status, -7);
  }
  // A failure of another kind: an empty program name is an invalid parameter.
  int status = -7;
  EXPECT_EQ(Run("\"\" a", &status), SPAWN_FAILED);
  EXPECT_EQ(status, -7);
}

}  // namespace
