// Joining and splitting command lines with the C runtime's quoting rules (see args.h).
#include "args.h"

#include <string.h>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Appends arg so that SplitArguments reads it back unchanged: bare when it holds no blank and no
// quote, otherwise in quotes with the backslashes before a quote (or before the closing quote)
// doubled and each quote escaped.
void AppendQuoted(std::string &line, const char *arg) {
  if (*arg != '\0' && strpbrk(arg, " \t\"") == nullptr) {
    line += arg;
    return;
  }
  line += '"';
  for (const char *p = arg;; ++p) {
    size_t backslashes = 0;
    while (*p == '\\') {
      ++backslashes;
      ++p;
    }
    if (*p == '\0') {
      line.append(2 * backslashes, '\\');
      break;
    }
    if (*p == '"') {
      line.append(2 * backslashes + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    line += *p;
  }
  line += '"';
}

}  // namespace

std::string JoinArguments(int argc, const char *const *argv) {
  std::string line;
  const char *name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  std::string program;
  for (const char *p = name; *p; ++p) {
    if (*p != '"') program += *p;
  }
  bool quote = program.empty() || program.find_first_of(" \t") != std::string::npos;
  if (quote) line += '"';
  line += program;
  if (quote) line += '"';
  for (int i = 1; i < argc; ++i) {
    line += ' ';
    AppendQuoted(line, argv[i]);
  }
  return line;
}

std::vector<std::string> SplitArguments(const char *line) {
  std::vector<std::string> args;
  const char *p = line;

  std::string program;
  bool in_quotes = false;
  for (; *p != '\0' && (in_quotes || !IsBlank(*p)); ++p) {
    if (*p == '"') {
      in_quotes = !in_quotes;
    } else {
      program += *p;
    }
  }
  args.push_back(program);

  for (;;) {
    while (IsBlank(*p)) ++p;
    if (*p == '\0') break;
    std::string arg;
    in_quotes = false;
    for (;;) {
      size_t backslashes = 0;
      while (*p == '\\') {
        ++backslashes;
        ++p;
      }
      if (*p == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (in_quotes && p[1] == '"') {
          arg += '"';
          ++p;
        } else {
          in_quotes = !in_quotes;
        }
        ++p;
        continue;
      }
      arg.append(backslashes, '\\');
      if (*p == '\0' || (!in_quotes && IsBlank(*p))) break;
      arg += *p++;
    }
    args.push_back(arg);
  }
  return args;
}
