// The platform layer on Windows, on the system's own services.
//
// - Processor type: dwProcessorType of GetSystemInfo.
// - Raw command line: GetCommandLineA, exactly as the process received it.
// - Environment: GetEnvironmentVariableA, which matches names without regard to case as the
//   system does. Each value found is copied into storage that lives until the process ends, so a
//   caller may keep the pointer as it would keep the environment's own string.
// - Start and wait: CreateProcessA with no application name, so the system's own search for the
//   first token of the command line applies (the running program's directory, the current
//   directory, the system directories, PATH); the child inherits the handles, the environment
//   and the current directory. WaitForSingleObject without limit, then GetExitCodeProcess; both
//   handles are closed. The status is the whole 32-bit exit code.
// - Absolute path: GetFullPathNameA.
#include <windows.h>

#include <string.h>

#include <forward_list>
#include <string>

#include "platform.h"

namespace {

// Every value handed out by PlatformGetEnv; never freed.
std::forward_list<std::string> g_values;

// The errors that say the program is not at that place or cannot be run from it: missing, access
// denied, a bad path name, a bad executable format.
bool IsNotFound(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED ||
         error == ERROR_BAD_PATHNAME || error == ERROR_BAD_EXE_FORMAT;
}

constexpr int kUnreadableStatus = 255;

}  // namespace

void PlatformStartup(int, char **) {}

int PlatformProcessorType() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return static_cast<int>(info.dwProcessorType);
}

const char *PlatformGetEnv(const char *name) {
  std::string value(64, '\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      // 0 is both "not set" and an empty value; the error code tells them apart.
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return nullptr;
      value.clear();
      break;
    }
    if (n < value.size()) {
      value.resize(n);
      break;
    }
    value.resize(n);  // the size needed, its NUL included; the value may grow in between
  }
  g_values.push_front(std::move(value));
  return g_values.front().c_str();
}

const char *PlatformCommandLine() { return GetCommandLineA(); }

SpawnOutcome PlatformSpawnAndWait(const char *command_line, int *exit_status) {
  // The system may write to the command line it is given; hand it a copy.
  std::string line(command_line);
  STARTUPINFOA startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return IsNotFound(GetLastError()) ? SPAWN_NOT_FOUND : SPAWN_FAILED;
  }
  DWORD code;
  if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code)) {
    *exit_status = static_cast<int>(code);
  } else {
    // The program ran but its status cannot be read: report it as a failed run, never as success.
    *exit_status = kUnreadableStatus;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return SPAWN_STARTED;
}

int PlatformFullPath(const char *name, char *buffer, size_t size) {
  if (size == 0) return 0;
  buffer[0] = '\0';
  // The length without the NUL when the path fits; the size needed, or 0 on failure, when not.
  DWORD n = GetFullPathNameA(name, static_cast<DWORD>(size), buffer, nullptr);
  if (n == 0 || n >= size) {
    buffer[0] = '\0';
    return 0;
  }
  return 1;
}
