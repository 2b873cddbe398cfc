// The command-line support library's tokenizer and quoting helpers on arbitrary bytes, read through a
// context opened on the fuzzer's data (as the value of an environment variable of the fake platform).
// Properties: the tokenizer always reaches the end in a bounded number of steps; ReadWord never returns
// an empty word; StripQuotes never makes a text longer; QuoteIfNeeded's result, stripped, equals the
// stripped text when it holds no double quote and no trailing backslash (up to '/' and '\\').
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "context.h"
#include "diagnostics.h"
#include "fake.h"
#include "file.h"

static std::string Slashed(const char *s) {
  std::string t(s);
  for (char &c : t)
    if (c == '/') c = '\\';
  return t;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool init = [] {
    SetQuiet(1);  // ClassifyFile's warning for unknown kinds would flood the output
    AllowFileKinds(1, 2, 3, -1);
    SetDefaultFileKind(4, "object");
    return true;
  }();
  (void)init;
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.substr(0, text.find('\0'));  // the value of a variable ends at its first NUL
  FakePlatform() = FakePlatformState{};
  FakePlatform().environment = {{"FUZZ", text}};
  if (OpenEnvContext("FUZZ") != 0) abort();
  size_t steps = 0;
  for (;;) {
    if (++steps > 4 * text.size() + 16) abort();  // every step consumes input
    SkipBlanks();
    long before = GetPosition();
    int value;
    if (ReadNumber(&value)) continue;
    char *word = ReadWord();
    if (!word) {
      if (GetChar() == 0) break;
      continue;
    }
    if (*word == '\0' || GetPosition() == before) abort();
    char *stripped = StripQuotes(word);
    if (std::strlen(stripped) > std::strlen(word)) abort();
    // Quoting adds no escapes, so the round trip holds for texts without a double quote of their own
    // and without a trailing backslash or slash (which would escape the closing quote), up to '/' becoming '\'
    // wherever it ends up outside quotes.
    char *quoted = QuoteIfNeeded(stripped, '"');
    char *again = StripQuotes(quoted);
    const size_t n = std::strlen(stripped);
    const bool plain = !std::strchr(stripped, '"') && (n == 0 || (stripped[n - 1] != '\\' && stripped[n - 1] != '/'));
    if (plain && Slashed(again) != Slashed(stripped)) {
      fprintf(stderr, "round trip: [%s] -> [%s] -> [%s] -> [%s]\n", word, stripped, quoted, again);
      abort();
    }
    (void)ClassifyFile(word);
    free(again);
    free(quoted);
    free(stripped);
    free(word);
  }
  CloseContext();
  return 0;
}
