// Fatal errors, warnings, information and internal errors (see diagnostics.h).
#include "diagnostics.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

constexpr int kFailureStatus = 255;

int g_show_messages = 1;
MessageHook g_hook = DefaultMessageHook;

void CallHook() {
  if (g_hook != nullptr) g_hook();
}

// Uses up args: vfprintf leaves the va_list indeterminate, so each caller starts its own, passes
// it here once and ends it itself.
void Print(const char *prefix, const char *format, va_list args) {
  fputs(prefix, stderr);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
}

// A message that SetQuiet can silence, hook included.
void PrintUnlessQuiet(const char *prefix, const char *format, va_list args) {
  if (!g_show_messages) return;
  CallHook();
  Print(prefix, format, args);
}

}  // namespace

void DefaultMessageHook() {}

// Ignores the quiet flag, and does not itself allocate through AllocMem, so OutOfMemory can report
// through it without recursing.
void FatalError(const char *format, ...) {
  int error = errno;  // the hook may disturb errno; the message names the error of the caller
  CallHook();
  if (format == nullptr) {
    fprintf(stderr, "Fatal error: %s\n", strerror(error));
  } else {
    va_list args;
    va_start(args, format);
    Print("Fatal error: ", format, args);
    va_end(args);
  }
  // exit runs the atexit handlers and flushes the stdio buffers, so output still pending on other
  // streams is written before the program ends.
  exit(kFailureStatus);
}

void Warning(const char *format, ...) {
  va_list args;
  va_start(args, format);
  PrintUnlessQuiet("Warning: ", format, args);
  va_end(args);
}

void Info(const char *format, ...) {
  va_list args;
  va_start(args, format);
  PrintUnlessQuiet("Info: ", format, args);
  va_end(args);
}

void InternalError(int line, const char *file) {
  CallHook();
  fprintf(stderr, "Internal error on line %d of %s; please contact Corvak\n", line, file);
  exit(kFailureStatus);
}

int SetQuiet(int quiet) {
  // The flag is the inverse of the argument, reduced to 0 or 1: SetQuiet(5) stores and returns 0.
  g_show_messages = quiet ? 0 : 1;
  return g_show_messages;
}

MessageHook SetMessageHook(MessageHook hook) {
  // The hook being replaced is not reported, so a caller that wants to restore it must remember
  // it.
  g_hook = hook;
  return hook;
}
