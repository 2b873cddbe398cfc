// The host services that `librarian` and its support library use, behind one small interface.
//
// Two implementations: posix.cpp (the real program) and fake.cpp (unit tests, driven through
// fake.h). The interface stays thin on purpose: quoting the back-end's path, the PATH walk and the
// second launch attempt are the dispatcher's own logic, not this layer's.
#pragma once

#include <limits.h>
#include <stddef.h>

// Path conventions of the host. kMaxPath counts the terminating NUL; kMaxName is the longest file
// name (one path component) plus its NUL. Every fixed path buffer is sized with these.
constexpr size_t kMaxPath = PATH_MAX;
constexpr size_t kMaxName = NAME_MAX + 1;
constexpr char kDirSeparator = '/';
constexpr char kPathListSeparator = ':';

// A path is absolute when it begins with the directory separator.
inline bool PlatformIsAbsolutePath(const char *path) { return path[0] == kDirSeparator; }

// Hands the process's argument vector to the layer once, at start-up; the raw command line is
// rebuilt from it (the host keeps no raw command line of its own).
void PlatformStartup(int argc, char **argv);

// The processor type of the machine, in the numbering of the dispatcher's detection table
// (386, 486, 586, 21064); a machine of no listed kind gives 0.
int PlatformProcessorType();

// The value of an environment variable, its name matched without regard to ASCII case; the first
// match in the environment wins. Null when the variable is not set. The string is the
// environment's own.
const char *PlatformGetEnv(const char *name);

// The process's raw command line: the program name, then the arguments.
const char *PlatformCommandLine();

enum SpawnOutcome {
  SPAWN_STARTED,    // the program ran; *exit_status holds its status
  SPAWN_NOT_FOUND,  // no such program, not executable, bad path name or bad executable format
  SPAWN_FAILED,     // any other failure to start it
};

// Starts the program named by the first token of command_line with the arguments that the rest of
// the line splits into, waits for it without limit and stores its exit status (0 to 255; a program
// ended by a signal gives 128 + the signal). A first token without a directory separator is
// searched for in the running program's directory, then the current directory, then PATH. The
// child inherits the environment, the standard handles and the current directory.
SpawnOutcome PlatformSpawnAndWait(const char *command_line, int *exit_status);

// Resolves name against the current directory into an absolute path in buffer (size bytes).
// Returns 1, or 0 when the result does not fit (buffer then holds no usable path).
int PlatformFullPath(const char *name, char *buffer, size_t size);
