// A platform for unit tests: every service answers from FakePlatform(), which a test fills in
// (processor type, environment, raw command line, current directory, which programs start and how
// they end) and reads back (every command line handed to PlatformSpawnAndWait).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform.h"

struct FakeProgram {
  std::string path;  // the first token of the command line, as split by SplitArguments
  SpawnOutcome outcome;
  int exit_status;
};

struct FakePlatformState {
  int processor_type = 586;
  std::vector<std::pair<std::string, std::string>> environment;  // names kept as given
  std::string command_line = "librarian";
  std::string current_directory = std::string(1, kDirSeparator) + "work";
  std::vector<FakeProgram> programs;  // a path not listed here is not found
  std::vector<std::string> spawned;   // command lines, in the order they were handed over
};

// The fake's state; assign a fresh FakePlatformState to reset it.
FakePlatformState &FakePlatform();
