// The POSIX platform layer itself: environment lookup, absolute paths, start-and-wait outcomes.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform.h"

namespace {

TEST(PosixPlatform, ProcessorTypeOfAnX86MachineIs586) { EXPECT_EQ(PlatformProcessorType(), 586); }

TEST(PosixPlatform, EnvironmentNamesMatchWithoutRegardToCase) {
  setenv("LIBRARIAN_TEST_VAR", "value", 1);
  EXPECT_STREQ(PlatformGetEnv("LIBRARIAN_TEST_VAR"), "value");
  EXPECT_STREQ(PlatformGetEnv("librarian_Test_var"), "value");
  EXPECT_EQ(PlatformGetEnv("LIBRARIAN_TEST_VA"), nullptr);
  EXPECT_EQ(PlatformGetEnv("LIBRARIAN_TEST_VAR2"), nullptr);
  setenv("LIBRARIAN_TEST_EMPTY", "", 1);
  EXPECT_STREQ(PlatformGetEnv("LIBRARIAN_TEST_EMPTY"), "");
  unsetenv("LIBRARIAN_TEST_VAR");
  unsetenv("LIBRARIAN_TEST_EMPTY");
  EXPECT_EQ(PlatformGetEnv("LIBRARIAN_TEST_VAR"), nullptr);
}

TEST(PosixPlatform, CommandLineIsRebuiltFromArgv) {
  const char *argv[] = {"/usr/bin/librarian", "a b", "c", nullptr};
  PlatformStartup(3, const_cast<char **>(argv));
  EXPECT_STREQ(PlatformCommandLine(), "/usr/bin/librarian \"a b\" c");
}

TEST(PosixPlatform, FullPathJoinsTheCurrentDirectoryAndFitsOrFails) {
  std::string cwd = std::filesystem::current_path().string();
  std::string expected = (cwd == "/" ? "" : cwd) + "/x.exe";
  char buffer[kMaxPath];
  EXPECT_EQ(PlatformFullPath("x.exe", buffer, sizeof buffer), 1);
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(PlatformFullPath("/abs/y", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "/abs/y");

  std::string small(expected.size() + 1, '?');
  EXPECT_EQ(PlatformFullPath("x.exe", small.data(), small.size()), 1);  // exactly fits with its NUL
  EXPECT_EQ(PlatformFullPath("x.exe", small.data(), small.size() - 1), 0);
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(PlatformFullPath("/abs/y", small.data(), 6), 0);
}

class Spawn : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *path = getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    dir_ = std::filesystem::temp_directory_path() / ("librarian-posix-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  std::string File(const char *name, const char *content, std::filesystem::perms perms) {
    std::filesystem::path p = dir_ / name;
    std::ofstream(p) << content;
    std::filesystem::permissions(p, perms);
    return p.string();
  }
  static SpawnOutcome Run(const std::string &line, int *status) { return PlatformSpawnAndWait(line.c_str(), status); }

  std::string saved_path_;
  std::filesystem::path dir_;
};

TEST_F(Spawn, StartedProgramsGiveTheirStatus) {
  int status = -7;
  EXPECT_EQ(Run("\"/bin/true\" ignored", &status), SPAWN_STARTED);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Run("/bin/false", &status), SPAWN_STARTED);
  EXPECT_EQ(status, 1);
}

TEST_F(Spawn, ProgramsThatCannotRunAreNotFound) {
  using std::filesystem::perms;
  const std::string cases[] = {
      "/nonexistent/librarian386.exe",
      "\"\"",
      dir_.string(),                                         // a directory
      File("plain.exe", "#!/bin/true\n", perms::owner_read),  // not executable
      File("garbage.exe", "not a program\n", perms::owner_all),  // bad format; never run by a shell
      "/" + std::string(2 * kMaxPath, 'x'),                  // a path name too long
      File("file", "", perms::owner_all) + "/below",         // a file used as a directory
  };
  for (const std::string &line : cases) {
    int status = -7;
    EXPECT_EQ(Run("\"" + line + "\"", &status), SPAWN_NOT_FOUND) << line.substr(0, 80);
    EXPECT_EQ(status, -7);
  }
}

TEST_F(Spawn, NameWithoutDirectoryIsSearchedInPathPastOverLongEntries) {
  int status = -7;
  setenv("PATH", ("::/" + std::string(2 * kMaxPath, 'p') + ":" + dir_.string() + ":/usr/bin:/bin").c_str(), 1);
  EXPECT_EQ(Run("false", &status), SPAWN_STARTED);
  EXPECT_EQ(status, 1);
  setenv("PATH", dir_.c_str(), 1);
  EXPECT_EQ(Run("false", &status), SPAWN_NOT_FOUND);
}

// A PATH entry joined with the program name at the longest length that fits the path buffer (the
// program starts) and one byte over (not found, and nothing written past the buffer: see asan).
TEST_F(Spawn, PathEntryJoinedAtTheBuffersLimit) {
  const std::string name = "prog";
  const size_t room = kMaxPath - 1;  // characters before the NUL
  for (size_t over : {0, 1}) {
    SCOPED_TRACE(over ? "one byte over" : "fits");
    // Nested directories up to the length that leaves room + over characters for dir + "/" + name.
    std::filesystem::path dir = dir_ / ("d" + std::to_string(over));
    const size_t want = room + over - 1 - name.size();
    while (dir.string().size() + 1 + 200 < want) dir /= std::string(200, 'n');
    dir /= std::string(want - dir.string().size() - 1, 'm');
    ASSERT_EQ(dir.string().size(), want);
    std::filesystem::create_directories(dir);
    // The program is made relative to its directory: one byte over, its whole path is too long to name.
    const int dir_fd = open(dir.c_str(), O_DIRECTORY | O_RDONLY);
    ASSERT_GE(dir_fd, 0);
    const int fd = openat(dir_fd, name.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0700);
    ASSERT_GE(fd, 0);
    const char script[] = "#!/bin/sh\nexit 7\n";
    ASSERT_EQ(write(fd, script, sizeof script - 1), static_cast<ssize_t>(sizeof script - 1));
    close(fd);
    close(dir_fd);
    setenv("PATH", dir.c_str(), 1);
    int status = -7;
    EXPECT_EQ(Run(name, &status), over ? SPAWN_NOT_FOUND : SPAWN_STARTED);
    EXPECT_EQ(status, over ? -7 : 7);
  }
}

}  // namespace
