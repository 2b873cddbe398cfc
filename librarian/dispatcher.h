// The librarian dispatcher: finds the host's processor family, starts the back-end built for it
// with the command line that the dispatcher received, waits for it and ends with its status.
#pragma once

enum CpuFamily {
  CPU_UNKNOWN = 0,
  CPU_X86 = 1,
  CPU_ALPHA = 2,
  CPU_PPC = 3,
};

// The processor type decides when it is a listed one (386, 486, 586: x86; 21064: Alpha); otherwise
// "PROCESSOR_ARCHITECTURE" does ("x86", "alpha" or "ppc", the whole value, ASCII letters folded).
CpuFamily DetectCpuFamily();

// The back-end's file name for a known family.
const char *BackEndName(CpuFamily family);

// Starts the back-end with [name, command-line tail] and waits for it: first by the bare name, then,
// when that could not start it, by the name resolved against the current directory. Returns 1 and
// stores its exit status when it ran, else 0.
int LaunchBackEnd(const char *name, int *exit_status);

// LaunchBackEnd, then the program ends with the back-end's status. Returns -1, having printed
// nothing, when the back-end could not be started.
int RunBackEnd(const char *name);

// The whole run: detection ("Fatal error: Unrecognized CPU type" when no family is found), then
// RunBackEnd. Returns the program's exit status.
int DispatcherMain();
