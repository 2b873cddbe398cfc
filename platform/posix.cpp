// The platform layer on POSIX.
//
// - Processor type: from uname; x86 and x86_64 machines give 586, every other machine 0.
// - Raw command line: rebuilt at start-up from argv with the C runtime's quoting rules (args.h).
// - Start and wait: the command line is split back into argv with the same rules and the program
//   is started with posix_spawn, never through a shell. A program name without '/' is searched
//   for in the running program's directory, the current directory, then each PATH entry
//   (':' separated; empty entries are skipped). A candidate that does not fit kMaxPath is skipped,
//   as the system could not open it either.
// - Exit status: the 8 bits that POSIX keeps; a program ended by a signal gives 128 + the signal.
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "args.h"
#include "platform.h"

extern char **environ;

namespace {

std::string g_command_line;

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of the environment entry "NAME=value" when its name is name without regard to case.
const char *MatchEntry(const char *entry, const char *name) {
  while (*name != '\0' && FoldAscii(*entry) == FoldAscii(*name)) {
    ++entry;
    ++name;
  }
  return *name == '\0' && *entry == '=' ? entry + 1 : nullptr;
}

// Writes dir (dir_len bytes), '/' and name into buffer; false when that does not fit in size.
bool JoinPath(char *buffer, size_t size, const char *dir, size_t dir_len, const char *name) {
  size_t name_len = strlen(name);
  if (dir_len + 1 + name_len + 1 > size) return false;
  memcpy(buffer, dir, dir_len);
  buffer[dir_len] = '/';
  memcpy(buffer + dir_len + 1, name, name_len + 1);
  return true;
}

// The errors that say the program is not at that place or cannot be run from it: missing, not
// executable, a bad path name, a bad executable format.
bool IsNotFound(int error) {
  return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP ||
         error == EACCES || error == ENOEXEC;
}

// posix_spawn's result for the program at path: 0 when started, else the error.
int SpawnAt(const char *path, char *const *argv, pid_t *pid) {
  return posix_spawn(pid, path, nullptr, nullptr, argv, environ);
}

// The same for dir (dir_len bytes) joined with name; a path too long for kMaxPath cannot exist.
int SpawnIn(const char *dir, size_t dir_len, const char *name, char *const *argv, pid_t *pid) {
  char candidate[kMaxPath];
  if (!JoinPath(candidate, sizeof candidate, dir, dir_len, name)) return ENAMETOOLONG;
  return SpawnAt(candidate, argv, pid);
}

// The search stops at the first place that starts the program or fails for another reason.
bool SearchEnds(int error) { return error == 0 || !IsNotFound(error); }

int Start(const char *program, char *const *argv, pid_t *pid) {
  if (*program == '\0') return ENOENT;
  if (strchr(program, '/') != nullptr) return SpawnAt(program, argv, pid);

  int error;
  char self[kMaxPath];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self);
  if (n > 0 && static_cast<size_t>(n) < sizeof self) {
    self[n] = '\0';
    const char *slash = strrchr(self, '/');
    if (slash != nullptr && SearchEnds(error = SpawnIn(self, slash - self, program, argv, pid))) {
      return error;
    }
  }

  if (SearchEnds(error = SpawnAt(program, argv, pid))) return error;

  const char *path = PlatformGetEnv("PATH");
  for (const char *dir = path; dir != nullptr && *dir != '\0';) {
    const char *end = strchr(dir, kPathListSeparator);
    size_t len = end != nullptr ? static_cast<size_t>(end - dir) : strlen(dir);
    if (len > 0 && SearchEnds(error = SpawnIn(dir, len, program, argv, pid))) return error;
    dir = end != nullptr ? end + 1 : nullptr;
  }
  return error;
}

}  // namespace

void PlatformStartup(int argc, char **argv) {
  g_command_line = JoinArguments(argc, argv);
  // An inherited "ignore SIGCHLD" would make the system reap the back-end itself and lose its
  // exit status; the dispatcher needs that status.
  signal(SIGCHLD, SIG_DFL);
}

int PlatformProcessorType() {
  struct utsname name;
  if (uname(&name) != 0) return 0;
  const char *m = name.machine;
  bool x86 = strcmp(m, "x86_64") == 0 || strcmp(m, "x86") == 0 ||
             (m[0] == 'i' && m[1] >= '3' && m[1] <= '6' && strcmp(m + 2, "86") == 0);
  return x86 ? 586 : 0;
}

const char *PlatformGetEnv(const char *name) {
  for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (const char *value = MatchEntry(*entry, name)) return value;
  }
  return nullptr;
}

const char *PlatformCommandLine() { return g_command_line.c_str(); }

SpawnOutcome PlatformSpawnAndWait(const char *command_line, int *exit_status) {
  std::vector<std::string> args = SplitArguments(command_line);
  std::vector<char *> argv;
  for (std::string &arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid;
  int error = Start(args[0].c_str(), argv.data(), &pid);
  if (error != 0) return IsNotFound(error) ? SPAWN_NOT_FOUND : SPAWN_FAILED;

  int status;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    // The program ran but its status cannot be read: report it as a failed run, never as success.
    *exit_status = 255;
  } else if (WIFSIGNALED(status)) {
    *exit_status = 128 + WTERMSIG(status);
  } else {
    *exit_status = WEXITSTATUS(status);
  }
  return SPAWN_STARTED;
}

int PlatformFullPath(const char *name, char *buffer, size_t size) {
  if (size == 0) return 0;
  buffer[0] = '\0';
  size_t name_len = strlen(name);
  if (PlatformIsAbsolutePath(name)) {
    if (name_len + 1 > size) return 0;
    memcpy(buffer, name, name_len + 1);
    return 1;
  }
  char dir[kMaxPath];
  if (getcwd(dir, sizeof dir) == nullptr) return 0;
  size_t dir_len = strlen(dir);
  if (dir[dir_len - 1] == '/') --dir_len;  // the root directory
  return JoinPath(buffer, size, dir, dir_len, name) ? 1 : 0;
}
