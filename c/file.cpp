// File kinds, the file list and the quoting helpers (see file.h).
//
// The quoting walk shared by QuoteIfNeeded and StripQuotes: a double quote outside quotes opens a
// quoted part and is dropped; inside, it closes the part and is dropped, unless a backslash came
// just before, in which case it is kept. A backslash is kept and toggles that flag. '/' is kept
// inside quotes and becomes '\' outside. A multibyte character of the host (the C runtime's
// current locale on POSIX, its multibyte code page on Windows) is copied whole, so its trailing
// bytes are never read as quotes or backslashes.
#include "file.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "diagnostics.h"
#include "memory.h"
#include "platform.h"

namespace {

constexpr const char *kSource = "..\\..\\c\\file";
constexpr int kKindCount = 10;

struct FileNode {
  int kind;
  char *name;
  FileNode *next;
};

bool g_enabled[kKindCount + 1];
int g_default_kind = -1;
const char *g_default_name = nullptr;
FileNode *g_files = nullptr;
FileNode **g_files_end = &g_files;

// Extensions in the order they are tried.
struct KindExtension {
  int kind;
  const char *extension;
};
constexpr KindExtension kExtensions[] = {
    {FILE_C, ".c"},     {FILE_CPP, ".cc"},  {FILE_CPP, ".cpp"}, {FILE_CPP, ".cxx"},
    {FILE_CPP, ".odl"}, {FILE_CPP, ".idl"}, {FILE_DEF, ".def"}, {FILE_OBJ, ".obj"},
    {FILE_LIB, ".lib"}, {FILE_RC, ".rc"},   {FILE_RES, ".res"}, {FILE_RBJ, ".rbj"},
    {FILE_RS, ".rs"},   {FILE_EXP, ".exp"},
};

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const char *a, const char *b) {
  for (; *a != '\0' && FoldAscii(*a) == FoldAscii(*b); ++a, ++b) {
  }
  return *a == '\0' && *b == '\0';
}

// Writes the quoting walk of text to out; returns the end of what was written.
char *WalkQuotes(const char *text, char *out) {
  bool in_quotes = false;
  bool backslash = false;
  for (const char *p = text; *p != '\0';) {
    size_t n = PlatformCharLength(p);
    if (n > 1) {
      memcpy(out, p, n);
      out += n;
      p += n;
      backslash = false;
      continue;
    }
    char c = *p++;
    if (c == '"') {
      if (!in_quotes) {
        in_quotes = true;
      } else if (backslash) {
        *out++ = c;
        backslash = false;
      } else {
        in_quotes = false;
      }
    } else if (c == '\\') {
      *out++ = c;
      backslash = !backslash;
    } else if (c == '/') {
      *out++ = in_quotes ? '/' : '\\';
      backslash = false;
    } else {
      *out++ = c;
      backslash = false;
    }
  }
  return out;
}

char *AllocWalkBuffer(const char *text) { return static_cast<char *>(AllocMem(2 * strlen(text) + 6)); }

}  // namespace

void AllowFileKinds(int kind, ...) {
  va_list args;
  va_start(args, kind);
  for (int k = kind; k != -1; k = va_arg(args, int)) {
    if (k == 0) {
      for (bool &enabled : g_enabled) enabled = false;
    } else if (k >= 1 && k <= kKindCount) {
      g_enabled[k] = true;
    } else {
      InternalError(297, kSource);
    }
  }
  va_end(args);
}

void SetDefaultFileKind(int kind, const char *display_name) {
  g_default_kind = kind;
  g_default_name = display_name;
}

int ClassifyFile(const char *name) {
  char *copy = DupString(name);
  char *bare = copy;
  if (bare[0] == '"') {
    ++bare;
    size_t length = strlen(bare);
    if (length > 0) bare[length - 1] = '\0';
  }
  const char *base = bare;
  for (const char *p = bare; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  const char *extension = strrchr(base, '.');

  int kind = -1;
  if (extension != nullptr) {
    for (const KindExtension &e : kExtensions) {
      if (g_enabled[e.kind] && SameNoCase(extension, e.extension)) {
        kind = e.kind;
        break;
      }
    }
  }
  FreeMem(copy);
  if (kind != -1) return kind;

  if (g_default_kind == -1) InternalError(118, kSource);
  Warning("Unrecognized file type '%s' -- %s file assumed", name, g_default_name);
  return g_default_kind;
}

void AddFile(int kind, const char *name) {
  FileNode *node = AllocArray<FileNode>(1);
  node->name = QuoteIfNeeded(name, '"');
  node->kind = kind != 0 ? kind : ClassifyFile(node->name);
  node->next = nullptr;
  *g_files_end = node;
  g_files_end = &node->next;
}

char *TakeFile(int *kind_out, ...) {
  for (FileNode **link = &g_files; *link != nullptr; link = &(*link)->next) {
    FileNode *node = *link;
    bool wanted = false;
    va_list args;
    va_start(args, kind_out);
    for (int k = va_arg(args, int); k != -1 && !wanted; k = va_arg(args, int)) wanted = k == node->kind;
    va_end(args);
    if (!wanted) continue;

    *link = node->next;
    if (g_files_end == &node->next) g_files_end = link;
    if (kind_out != nullptr) *kind_out = node->kind;
    char *name = node->name;
    FreeMem(node);
    return name;
  }
  return nullptr;
}

char *DupWithQuotes(const char *text, char q) {
  size_t length = strlen(text);
  bool quoted = length > 0 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0];
  bool add = q != '\0' && !quoted;
  char *copy = static_cast<char *>(AllocMem(length + (add ? 3 : 1)));
  char *out = copy;
  if (add) *out++ = q;
  memcpy(out, text, length);
  out += length;
  if (add) *out++ = q;
  *out = '\0';
  return copy;
}

char *DupString(const char *text) { return DupWithQuotes(text, '\0'); }

char *QuoteIfNeeded(const char *text, char q) {
  bool quote = q != '\0' && (strpbrk(text, " \t\"'`") != nullptr || strchr(text, q) != nullptr);
  char *result = AllocWalkBuffer(text);
  char *out = result;
  if (quote) *out++ = q;
  out = WalkQuotes(text, out);
  if (quote) *out++ = q;
  *out = '\0';
  return result;
}

char *StripQuotes(const char *text) {
  char *result = AllocWalkBuffer(text);
  *WalkQuotes(text, result) = '\0';
  return result;
}
