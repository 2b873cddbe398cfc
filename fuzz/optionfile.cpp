// The command-line support library's file mode against its variable mode: the same text read from a
// file (or from a pipe) and from the value of an environment variable of the fake platform must give
// the same words, numbers and characters to the tokenizer, push-backs, the end and a mark included.
// The first byte chooses how the file is read: bit 0 as CR LF text (CR LF comes as LF, Ctrl-Z ends the
// text; the variable then holds the text so translated), bit 1 through a pipe. The rest is the text,
// up to its first NUL (where a variable's value ends).
// Properties: each source's tokens reach the end in a bounded number of steps; the file's tokens are
// the variable's; going back to a mark at the start gives the same tokens again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "context.h"
#include "diagnostics.h"
#include "fake.h"
#include "memory.h"

namespace {

// The text a variable holds for a file of these bytes read as CR LF text.
std::string AsCrLfText(const std::string &bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;  // the LF comes next
    text += bytes[i];
  }
  return text;
}

// Every token of the open context up to the end, each with a letter for its kind; then the same again
// from the mark set at the start.
std::string Tokens(size_t limit) {
  std::string out;
  MarkPosition();
  for (int pass = 0; pass < 2; ++pass) {
    size_t steps = 0;
    for (;;) {
      if (++steps > limit) {
        std::fprintf(stderr, "the tokenizer did not reach the end in %zu steps\n", limit);
        std::abort();
      }
      SkipBlanks();
      int value;
      if (ReadNumber(&value)) {
        out += "N" + std::to_string(value) + ";";
        if (MatchChar(',')) out += "C,;";
        continue;
      }
      if (char *word = ReadWord()) {
        out += "W" + std::string(word) + ";";
        FreeMem(word);
        continue;
      }
      const int c = GetChar();
      if (c == 0) break;
      out += "C" + std::string(1, static_cast<char>(c)) + ";";
    }
    out += "|";
    GotoMark();
  }
  return out;
}

// The file of the run's inputs, written for each and removed once it is read.
const std::string &FilePath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("librarian-optionfile-" + std::to_string(getpid()))).string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const bool crlf = data[0] & 1;
  std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
  bytes = bytes.substr(0, bytes.find('\0'));
  // A pipe holds 64 KiB: a text that fits is written whole before it is read.
  const bool through_pipe = (data[0] & 2) && bytes.size() <= 60000;
  const size_t limit = 4 * bytes.size() + 16;  // every step consumes input

  FakePlatform() = FakePlatformState{};
  FakePlatform().environment = {{"FUZZ", crlf ? AsCrLfText(bytes) : bytes}};
  if (OpenEnvContext("FUZZ") != 0) std::abort();
  const std::string from_variable = Tokens(limit);
  CloseContext();

  SetCrLfTextFiles(crlf);
  std::string path;
  int pipe_ends[2] = {-1, -1};
  if (through_pipe) {
    if (pipe(pipe_ends) != 0 || write(pipe_ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::abort();
    close(pipe_ends[1]);
    path = "/dev/fd/" + std::to_string(pipe_ends[0]);
  } else {
    path = FilePath();
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
      std::abort();
  }
  if (OpenFileContext(path.c_str()) != 0) std::abort();
  if (through_pipe) {
    close(pipe_ends[0]);
  } else {
    std::remove(path.c_str());  // read whole at open
  }
  const std::string from_file = Tokens(limit);
  CloseContext();

  if (from_file != from_variable) {
    std::fprintf(stderr, "%s%s: the file gives\n  %s\nthe variable\n  %s\n", crlf ? "CR LF text" : "byte for byte",
                 through_pipe ? ", through a pipe" : "", from_file.c_str(), from_variable.c_str());
    std::abort();
  }
  return 0;
}
