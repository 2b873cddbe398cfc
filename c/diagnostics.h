// Messages of librarian and its support library, all on the standard error stream and all through
// the printf-style formatter (a percent sign meant literally is written %%).
//
//   FatalError     "Fatal error: <message>\n", then exit status 255
//   Warning, Info  "Warning: <message>\n", "Info: <message>\n", unless SetQuiet(1) silenced them
//   InternalError  "Internal error on line <line> of <file>; please contact Corvak\n", then 255
//
// The message hook is called before every message that is printed, and not for a silenced one.
#pragma once

using MessageHook = void (*)();

// The hook in place at start: does nothing.
void DefaultMessageHook();

// With a null format, prints "Fatal error: " and the C runtime's text for errno as it was when
// FatalError was called.
[[noreturn]] void FatalError(const char *format, ...);
void Warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Info(const char *format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void InternalError(int line, const char *file);

// Non-zero silences Warning and Info, zero shows them. Returns the new show-messages flag
// (1 shown, 0 silenced).
int SetQuiet(int quiet);

// Installs hook (null: no hook is called) and returns it.
MessageHook SetMessageHook(MessageHook hook);
