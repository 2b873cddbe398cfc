// The platform layer for unit tests (see fake.h).
#include "fake.h"

#include <string.h>

#include "args.h"

namespace {

// The loop stops at the shorter string and the last test needs both to end there, so "PATH" does
// not match "PATHEXT". Only ASCII letters are folded.
bool SameNameNoCase(const std::string &a, const char *b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

FakePlatformState &FakePlatform() {
  static FakePlatformState state;
  return state;
}

void PlatformStartup(int argc, char **argv) { FakePlatform().command_line = JoinArguments(argc, argv); }

int PlatformProcessorType() { return FakePlatform().processor_type; }

const char *PlatformGetEnv(const char *name) {
  for (const auto &[key, value] : FakePlatform().environment) {
    // The pointer is into the stored entry, so changing or resetting the environment can
    // invalidate it.
    if (SameNameNoCase(key, name)) return value.c_str();
  }
  return nullptr;
}

const char *PlatformCommandLine() { return FakePlatform().command_line.c_str(); }

SpawnOutcome PlatformSpawnAndWait(const char *command_line, int *exit_status) {
  FakePlatformState &fake = FakePlatform();
  // Recorded before the lookup, so command lines whose program is not found are listed too.
  fake.spawned.push_back(command_line);
  // Entry 0 exists even for an empty line, since SplitArguments pushes the program name
  // unconditionally.
  std::string program = SplitArguments(command_line)[0];
  for (const FakeProgram &p : fake.programs) {
    if (p.path == program) {
      if (p.outcome == SPAWN_STARTED) *exit_status = p.exit_status;
      return p.outcome;
    }
  }
  return SPAWN_NOT_FOUND;
}

int PlatformFullPath(const char *name, char *buffer, size_t size) {
  std::string full = PlatformIsAbsolutePath(name) ? name : FakePlatform().current_directory + kDirSeparator + name;
  if (size == 0) return 0;
  buffer[0] = '\0';
  // The NUL counts: "/work/a" has 7 characters and needs size 8; with 7 the buffer stays an empty
  // string.
  if (full.size() + 1 > size) return 0;
  memcpy(buffer, full.c_str(), full.size() + 1);
  return 1;
}
