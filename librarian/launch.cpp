// Starting the back-end.
//
// One attempt (SpawnAndWait) hands the platform the command line: the path in double quotes, one
// space and the command-line tail, so the back-end sees exactly the arguments that the dispatcher
// received. The platform searches for a path without a directory itself; when the program is not
// found and the path is not absolute, each PATH directory is tried in turn, up to the first that
// starts it or fails for another reason. When the first attempt, with the bare name, could not
// start the back-end, a second one uses the name resolved against the current directory.
#include <stdlib.h>
#include <string.h>

#include "dispatcher.h"
#include "memory.h"
#include "platform.h"
#include "tail.h"

namespace {

// The back-end's command line from AllocMem.
char *BuildCommandLine(const char *path, char *const argv[]) {
  bool quote = path[0] != '"';
  size_t length = strlen(path) + (quote ? 2 : 0);
  for (int i = 1; argv[i] != nullptr; ++i) length += 1 + strlen(argv[i]);
  char *line = static_cast<char *>(AllocMem(length + 1));
  char *out = line;
  auto put = [&out](const char *text) {
    size_t n = strlen(text);
    memcpy(out, text, n);
    out += n;
  };
  if (quote) *out++ = '"';
  put(path);
  if (quote) *out++ = '"';
  for (int i = 1; argv[i] != nullptr; ++i) {
    *out++ = ' ';
    put(argv[i]);
  }
  *out = '\0';
  return line;
}

SpawnOutcome SpawnPath(const char *path, char *const argv[], int *exit_status) {
  // A double quote inside the path would end the quoted program name early and start another
  // program; such a path cannot be written in a command line, so nothing starts from it.
  if (path[0] != '"' && strchr(path, '"') != nullptr) return SPAWN_NOT_FOUND;
  char *line = BuildCommandLine(path, argv);
  SpawnOutcome outcome = PlatformSpawnAndWait(line, exit_status);
  FreeMem(line);
  return outcome;
}

// dir (dir_len bytes), a separator unless dir ends in one, and path into candidate; false when it
// does not fit.
bool JoinCandidate(char *candidate, size_t size, const char *dir, size_t dir_len, const char *path) {
  bool separator = dir[dir_len - 1] != kDirSeparator;
  size_t path_len = strlen(path);
  if (dir_len + (separator ? 1 : 0) + path_len + 1 > size) return false;
  memcpy(candidate, dir, dir_len);
  if (separator) candidate[dir_len++] = kDirSeparator;
  memcpy(candidate + dir_len, path, path_len + 1);
  return true;
}

bool SpawnAndWait(const char *path, char *const argv[], int *exit_status) {
  SpawnOutcome outcome = SpawnPath(path, argv, exit_status);
  if (outcome != SPAWN_NOT_FOUND || PlatformIsAbsolutePath(path)) return outcome == SPAWN_STARTED;

  // Empty entries are skipped; a directory too long to leave room for the path ends the walk.
  const char *list = PlatformGetEnv("PATH");
  for (const char *dir = list; dir != nullptr && *dir != '\0' && outcome == SPAWN_NOT_FOUND;) {
    const char *end = strchr(dir, kPathListSeparator);
    size_t len = end != nullptr ? static_cast<size_t>(end - dir) : strlen(dir);
    if (len > 0) {
      char candidate[kMaxPath];
      if (!JoinCandidate(candidate, sizeof candidate, dir, len, path)) return false;
      outcome = SpawnPath(candidate, argv, exit_status);
    }
    dir = end != nullptr ? end + 1 : nullptr;
  }
  return outcome == SPAWN_STARTED;
}

// Copies the n bytes at text and a NUL into part (size bytes); false when they do not fit.
bool CopyPart(char *part, size_t size, const char *text, size_t n) {
  if (n + 1 > size) return false;
  memcpy(part, text, n);
  part[n] = '\0';
  return true;
}

// Everything up to and including the last directory separator of text (n bytes); 0 when none.
size_t DirectoryLength(const char *text, size_t n) {
  while (n > 0 && !PlatformIsDirSeparator(text[n - 1])) --n;
  return n;
}

// name's absolute path taken apart into drive and directory, joined with the file name and the
// extension of name itself. False when a part or the result does not fit its buffer.
bool ResolveInCurrentDirectory(const char *name, char *launch, size_t size) {
  char full[kMaxPath];
  if (!PlatformFullPath(name, full, sizeof full)) return false;
  size_t drive_len = PlatformDriveLength(full);
  char drive[kMaxDrive];
  char dir[kMaxDir];
  if (!CopyPart(drive, sizeof drive, full, drive_len)) return false;
  const char *rest = full + drive_len;
  if (!CopyPart(dir, sizeof dir, rest, DirectoryLength(rest, strlen(rest)))) return false;

  const char *base = name + PlatformDriveLength(name);
  base += DirectoryLength(base, strlen(base));
  const char *dot = strrchr(base, '.');
  size_t file_len = dot != nullptr ? static_cast<size_t>(dot - base) : strlen(base);
  char file[kMaxName];
  char extension[kMaxExt];
  if (!CopyPart(file, sizeof file, base, file_len)) return false;
  if (!CopyPart(extension, sizeof extension, base + file_len, strlen(base + file_len))) return false;

  if (strlen(drive) + strlen(dir) + strlen(file) + strlen(extension) + 1 > size) return false;
  strcpy(launch, drive);
  strcat(launch, dir);
  strcat(launch, file);
  strcat(launch, extension);
  return true;
}

// The command-line tail handed to the back-end. It lives until the process ends, reachable from
// here so that leak checkers do not count it.
char *g_tail = nullptr;

}  // namespace

int LaunchBackEnd(const char *name, int *exit_status) {
  FreeMem(g_tail);  // a tail of an earlier launch in the same process (the program launches once)
  g_tail = CopyCommandLineTail();
  char *argv[] = {const_cast<char *>(name), g_tail, nullptr};
  if (SpawnAndWait(name, argv, exit_status)) return 1;

  char launch[kMaxPath];
  if (!ResolveInCurrentDirectory(name, launch, sizeof launch)) return 0;
  return SpawnAndWait(launch, argv, exit_status) ? 1 : 0;
}

int RunBackEnd(const char *name) {
  int exit_status;
  if (LaunchBackEnd(name, &exit_status)) exit(exit_status);
  return -1;
}
