// The character source and the tokenizer (see context.h).
#include "context.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "diagnostics.h"
#include "file.h"
#include "memory.h"
#include "platform.h"
#include "tail.h"

namespace {

constexpr const char *kSource = "..\\..\\c\\context";
constexpr int kMaxDepth = 8;
constexpr int kAppendStep = 64;
constexpr int kEndOfText = 0x1A;  // Ctrl-Z

// The current source: a text and a position, an offset into it that may run past its length (so
// that UngetChar after the end returns to the end). On the command line and in a variable the text
// is the tail's copy or the variable's value; a file is read whole when it is opened, into a block
// of its own, so that any position can be gone back to in any file, a pipe's included.
//
// A file read as CR LF text (g_crlf_text_files, the host's convention) is read as the C runtime's
// text mode reads it: CR LF comes as LF and Ctrl-Z ends the text. Every position is still the file
// offset of a character (the C runtime's own text mode reports wrong ones in lines that end in LF
// alone, and UngetChar, GotoMark and SetPosition go back to the positions reported).
struct InputContext {
  int mode;
  long position;
  const char *text;
  long length;
  long mark;  // -1: none
  bool crlf;  // CR LF comes as LF (a file read as CR LF text)
};

constexpr InputContext kClosed = {0, 0, nullptr, 0, -1, false};

bool g_crlf_text_files = kCrLfTextFiles;
InputContext g_context = kClosed;
bool g_open = false;
InputContext g_saved[kMaxDepth];
bool g_saved_open[kMaxDepth];
int g_depth = 0;

void RequireOpen(int line) {
  if (!g_open) InternalError(line, kSource);
}

void RequireClosed(int line) {
  if (g_open) InternalError(line, kSource);
}

void OpenText(int mode, const char *text, long length) {
  g_context = kClosed;
  g_context.mode = mode;
  g_context.text = text;
  g_context.length = length;
  g_open = true;
}

// The whole of the file at path in a block from AllocMem and its length in *length; null when it
// cannot be opened or read (a directory among others), errno telling why. Read through to the end,
// so that a pipe's text is all there too.
char *ReadWholeFile(const char *path, long *length) {
  FILE *file = fopen(path, "rb");
  if (file == nullptr) return nullptr;
  size_t capacity = 4096;
  size_t size = 0;
  char *text = static_cast<char *>(AllocMem(capacity));
  for (;;) {
    if (size == capacity) {
      if (capacity > static_cast<size_t>(LONG_MAX) / 2) FatalError("Insufficient memory.");
      capacity *= 2;
      text = static_cast<char *>(ReallocMem(text, capacity));
    }
    size_t want = capacity - size;
    size_t n = fread(text + size, 1, want, file);
    size += n;
    if (n < want) break;  // the end, or an error
  }
  bool failed = ferror(file) != 0;
  int error = errno;
  fclose(file);
  if (failed) {
    FreeMem(text);
    errno = error;
    return nullptr;
  }
  *length = static_cast<long>(size);
  return text;
}

bool IsBlank(int c) { return c != 0 && isspace(c); }

}  // namespace

bool SetCrLfTextFiles(bool crlf) {
  bool was = g_crlf_text_files;
  g_crlf_text_files = crlf;
  return was;
}

int OpenCmdLineContext() {
  RequireClosed(84);
  const char *tail = CopyCommandLineTail();
  OpenText(CONTEXT_CMDLINE, tail, static_cast<long>(strlen(tail)));
  return 0;
}

int OpenEnvContext(const char *name) {
  RequireClosed(106);
  const char *value = PlatformGetEnv(name);
  if (value == nullptr) return 1;
  OpenText(CONTEXT_ENVIRONMENT, value, static_cast<long>(strlen(value)));
  return 0;
}

int OpenFileContext(const char *path) {
  RequireClosed(126);
  long length;
  char *text = ReadWholeFile(path, &length);
  if (text == nullptr) return 1;
  bool crlf = g_crlf_text_files;
  if (crlf) {
    const void *end = memchr(text, kEndOfText, static_cast<size_t>(length));
    if (end != nullptr) length = static_cast<long>(static_cast<const char *>(end) - text);
  }
  OpenText(CONTEXT_FILE, text, length);
  g_context.crlf = crlf;
  return 0;
}

void CloseContext() {
  if (g_open) {
    switch (g_context.mode) {
      case CONTEXT_CMDLINE:
      case CONTEXT_FILE:
        FreeMem(const_cast<char *>(g_context.text));
        break;
      case CONTEXT_ENVIRONMENT:
        break;
      default:
        InternalError(154, kSource);
    }
  }
  g_context = kClosed;
  g_open = false;
}

void PushContext() {
  if (g_depth == kMaxDepth) FatalError("Too many levels of context indirection.");
  g_saved_open[g_depth] = g_open;
  g_saved[g_depth++] = g_context;
  g_context = kClosed;
  g_open = false;
}

void PopContext() {
  if (g_depth == 0) InternalError(188, kSource);
  CloseContext();
  g_context = g_saved[--g_depth];
  // A context that was closed when it was pushed comes back closed: marking it open would leave
  // a source of no mode on which every operation, closing included, is an internal error.
  g_open = g_saved_open[g_depth];
}

int GetChar() {
  RequireOpen(204);
  switch (g_context.mode) {
    case CONTEXT_CMDLINE:
    case CONTEXT_ENVIRONMENT:
    case CONTEXT_FILE: {
      long at = g_context.position;
      if (at < LONG_MAX) ++g_context.position;
      if (at >= g_context.length) return 0;
      int c = static_cast<unsigned char>(g_context.text[at]);
      if (g_context.crlf && c == '\r' && at + 1 < g_context.length && g_context.text[at + 1] == '\n') {
        ++g_context.position;  // a CR alone is kept
        return '\n';
      }
      return c;
    }
    default:
      InternalError(221, kSource);
  }
}

void UngetChar() {
  RequireOpen(233);
  // Back over the character read last: in CR LF text a CR LF, which came as one LF, is gone back
  // over whole, so that pushing back several characters returns to the first of them.
  long at = GetPosition();
  bool pair = g_context.crlf && at >= 2 && at <= g_context.length && g_context.text[at - 1] == '\n' &&
              g_context.text[at - 2] == '\r';
  SetPosition(at - (pair ? 2 : 1));
}

long MarkPosition() {
  RequireOpen(245);
  g_context.mark = GetPosition();
  return g_context.mark;
}

void GotoMark() {
  RequireOpen(257);
  if (g_context.mark == -1) InternalError(258, kSource);
  SetPosition(g_context.mark);
}

long GetPosition() {
  RequireOpen(269);
  switch (g_context.mode) {
    case CONTEXT_CMDLINE:
    case CONTEXT_ENVIRONMENT:
    case CONTEXT_FILE:
      return g_context.position;
    default:
      InternalError(280, kSource);
  }
}

void SetPosition(long offset) {
  RequireOpen(292);
  if (offset < 0) InternalError(293, kSource);
  switch (g_context.mode) {
    case CONTEXT_CMDLINE:
    case CONTEXT_ENVIRONMENT:
    case CONTEXT_FILE:
      g_context.position = offset;
      break;
    default:
      InternalError(304, kSource);
  }
}

void SkipBlanks() {
  int c;
  do {
    c = GetChar();
  } while (IsBlank(c));
  if (c != 0) UngetChar();
}

int MatchChar(int ch) {
  if (GetChar() == ch) return 1;
  UngetChar();
  return 0;
}

int MatchCharNoCase(int ch) {
  if (tolower(GetChar()) == tolower(ch)) return 1;
  UngetChar();
  return 0;
}

char *ReadWord() {
  int c = GetChar();
  if (c == 0) return nullptr;
  UngetChar();
  if (IsBlank(c)) return nullptr;

  char *word = nullptr;
  int capacity = 0;
  int length = 0;
  auto append = [&](int ch) { word = AppendChar(word, &capacity, length++, ch); };
  bool in_quotes = false;
  bool pending_backslash = false;
  for (;;) {
    c = GetChar();
    if (c == 0 || (IsBlank(c) && !in_quotes)) break;
    if (c == '"') {
      if (in_quotes && pending_backslash) {
        pending_backslash = false;
      } else {
        in_quotes = !in_quotes;
      }
      append(c);
    } else if (c == '\\') {
      if (!in_quotes) {
        append(c);
      } else if (!pending_backslash) {
        pending_backslash = true;
      } else {
        append('\\');
        pending_backslash = false;
        if (GetChar() == '"') append('\\');
        UngetChar();
      }
    } else {
      if (pending_backslash) {
        append('\\');
        pending_backslash = false;
      }
      append(c);
    }
  }
  if (pending_backslash) append('\\');
  if (c != 0) UngetChar();
  return word;
}

char *ReadQuotedWord() {
  char *word = ReadWord();
  if (word == nullptr) return nullptr;
  char *quoted = QuoteIfNeeded(word, '"');
  FreeMem(word);
  return quoted;
}

char *ReadUnquotedWord() {
  char *word = ReadWord();
  if (word == nullptr) return nullptr;
  char *stripped = StripQuotes(word);
  FreeMem(word);
  return stripped;
}

int ReadNumber(int *value) {
  // "0x" or "0X" and a hex digit: base 16 from that digit. Otherwise base 10 from the start.
  unsigned base = 10;
  int read = 1;
  if (GetChar() == '0') {
    read = 2;
    int x = GetChar();
    if (x == 'x' || x == 'X') {
      read = 3;
      if (isxdigit(GetChar())) {
        base = 16;
        read = 1;
      }
    }
  }
  while (read-- > 0) UngetChar();

  // Unsigned arithmetic wraps instead of overflowing; the value is the low 32 bits.
  unsigned accumulated = 0;
  bool any = false;
  for (;;) {
    int c = GetChar();
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && isxdigit(c)) {
      digit = tolower(c) - 'a' + 10;
    } else {
      UngetChar();
      break;
    }
    accumulated = accumulated * base + digit;
    any = true;
  }
  if (!any) return 0;
  *value = static_cast<int>(accumulated);
  return 1;
}

char *AppendChar(char *buffer, int *capacity, int position, int ch) {
  int needed = *capacity;
  while (position + 1 >= needed) needed += kAppendStep;
  if (needed != *capacity) {
    buffer = static_cast<char *>(ReallocMem(buffer, needed));
    *capacity = needed;
  }
  buffer[position] = static_cast<char>(ch);
  buffer[position + 1] = '\0';
  return buffer;
}
