// The host services that `librarian` and its support library use, behind one small interface.
//
// Three implementations: posix.cpp and win32.cpp (the real program on each host) and fake.cpp
// (unit tests, driven through fake.h). The interface stays thin on purpose: quoting the back-end's
// path, the PATH walk and the second launch attempt are the dispatcher's own logic, not this
// layer's. The path conventions below are the host's, so the fake follows them too.
#pragma once

#include <limits.h>
#include <stddef.h>

// Path conventions of the host. Every size counts the terminating NUL, and every fixed path buffer
// is sized with these: kMaxPath for a whole path, kMaxDrive, kMaxDir, kMaxName and kMaxExt for the
// drive, directory, file-name and extension parts of a path taken apart.
#if defined(_WIN32)
// Windows: 260-byte paths; a drive is a letter and a colon; '\' separates directories (the system
// reads '/' as one too); ';' separates the entries of PATH.
constexpr size_t kMaxPath = 260;
constexpr size_t kMaxDrive = 3;
constexpr size_t kMaxDir = 256;
constexpr size_t kMaxName = 256;
constexpr size_t kMaxExt = 256;
constexpr char kDirSeparator = '\\';
constexpr char kPathListSeparator = ';';

inline bool PlatformIsDirSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the drive part at the start of path: 2 when its second character is a colon (a
// drive letter and its colon), else 0.
inline size_t PlatformDriveLength(const char *path) { return path[0] != '\0' && path[1] == ':' ? 2 : 0; }

// A path is not searched for along PATH when it begins with a backslash or has a drive letter.
inline bool PlatformIsAbsolutePath(const char *path) { return path[0] == '\\' || PlatformDriveLength(path) != 0; }

// Text files end their lines in CR LF, and Ctrl-Z ends a text file.
constexpr bool kCrLfTextFiles = true;
#else
// POSIX: the system's path limits, no drives, '/' separates directories, ':' the entries of PATH.
constexpr size_t kMaxPath = PATH_MAX;
constexpr size_t kMaxDrive = 1;
constexpr size_t kMaxDir = PATH_MAX;
constexpr size_t kMaxName = NAME_MAX + 1;
constexpr size_t kMaxExt = NAME_MAX + 1;
constexpr char kDirSeparator = '/';
constexpr char kPathListSeparator = ':';

inline bool PlatformIsDirSeparator(char c) { return c == '/'; }
inline size_t PlatformDriveLength(const char *) { return 0; }

// A path is absolute when it begins with the directory separator.
inline bool PlatformIsAbsolutePath(const char *path) { return path[0] == kDirSeparator; }

// Text files are read as they are, byte for byte.
constexpr bool kCrLfTextFiles = false;
#endif

// The byte length of the character at p (charset.cpp): on Windows 2 for a lead byte of the C
// runtime's multibyte code page followed by a trail byte; on POSIX the length of the multibyte
// character of the C runtime's current locale. 1 for a single byte, a NUL, an invalid sequence or
// one cut off by the end.
size_t PlatformCharLength(const char *p);

// Hands the process's argument vector to the layer once, at start-up. On POSIX the raw command
// line is rebuilt from it (the host keeps no raw command line of its own); Windows keeps the raw
// line itself and the vector is not used.
void PlatformStartup(int argc, char **argv);

// The processor type of the machine, in the numbering of the dispatcher's detection table
// (386, 486, 586, 21064); on POSIX a machine of no listed kind gives 0.
int PlatformProcessorType();

// The value of an environment variable, its name matched without regard to case as the host
// matches it (POSIX: ASCII letters folded, the first match in the environment wins). Null when the
// variable is not set. The string is the environment's own on POSIX; on Windows a copy that lives
// until the process ends.
const char *PlatformGetEnv(const char *name);

// The process's raw command line: the program name, then the arguments.
const char *PlatformCommandLine();

enum SpawnOutcome {
  SPAWN_STARTED,    // the program ran; *exit_status holds its status
  SPAWN_NOT_FOUND,  // no such program, access denied, bad path name or bad executable format
  SPAWN_FAILED,     // any other failure to start it
};

// Starts the program named by the first token of command_line, waits for it without limit and
// stores its exit status. A first token without a directory is searched for by the host: the
// running program's directory, the current directory, (Windows) the system directories, then
// PATH. The child inherits the environment, the standard handles and the current directory.
// POSIX: the rest of the line is split into the child's arguments; the status is the 8 bits that
// POSIX keeps, 128 + the signal for a program ended by a signal. Windows: the child gets the line
// itself and the status is its whole 32-bit exit code.
SpawnOutcome PlatformSpawnAndWait(const char *command_line, int *exit_status);

// Resolves name against the current directory into an absolute path in buffer (size bytes).
// Returns 1, or 0 when the result does not fit (buffer then holds no usable path).
int PlatformFullPath(const char *name, char *buffer, size_t size);
