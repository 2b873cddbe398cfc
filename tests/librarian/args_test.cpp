// The C runtime's quoting rules of the platform layer: joining argv into a raw command line and
// splitting it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "args.h"

namespace {

using Args = std::vector<std::string>;

// The pointers borrow from args, which outlives the call. No closing null is added, as the count
// is passed along, and an empty list passes 0.
std::string Join(const Args &args) {
  std::vector<const char *> argv;
  for (const std::string &a : args) argv.push_back(a.c_str());
  return JoinArguments(static_cast<int>(argv.size()), argv.data());
}

// Backslashes matter only before a quote, where each pair gives one. Three and a quote give a
// backslash and a literal quote; four and a quote give two backslashes and open a quoted part. A
// doubled quote inside quotes gives one quote and leaves the quoting open, so a"b"" c d is the
// single argument ab" c d.
TEST(Arguments, SplitFollowsTheRuntimeRules) {
  struct Case {
    const char *line;
    Args args;
  } cases[] = {
      {"prog", {"prog"}},
      {"", {""}},
      {"prog   a\t\tb  ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\lib.exe\" a", {"C:\\Program Files\\lib.exe", "a"}},
      {"\"unclosed name", {"unclosed name"}},
      {"p \"abc\" d e", {"p", "abc", "d", "e"}},
      {"p a\\\\\\b d\"e f\"g h", {"p", "a\\\\\\b", "de fg", "h"}},
      {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
      {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
      {"p a\"b\"\" c d", {"p", "ab\" c d"}},
      {"p \"\" \"\"", {"p", "", ""}},
      {"p \"a b", {"p", "a b"}},
      {"p a\\", {"p", "a\\"}},
  };
  for (const Case &c : cases) EXPECT_EQ(SplitArguments(c.line), c.args) << c.line;
}

TEST(Arguments, JoinQuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(Join({"prog", "a", "b\\c"}), "prog a b\\c");
  // Backslashes at the end of a quoted argument are doubled, or the last would escape the closing
  // quote.
  EXPECT_EQ(Join({"my prog", "", "a b", "a\"b", "a\\\"b", "x \\"}),
            "\"my prog\" \"\" \"a b\" \"a\\\"b\" \"a\\\\\\\"b\" \"x \\\\\"");
  EXPECT_EQ(Join({"pro\"g"}), "prog");  // a program name cannot hold a quote
  EXPECT_EQ(Join({}), "\"\"");
}

// No program name here holds a quote, since joining drops it and it could not come back.
TEST(Arguments, SplitGivesBackWhatWasJoined) {
  const Args cases[] = {
      {"prog"},
      {"prog", ""},
      {"prog", "", "", ""},
      {"prog", " ", "\t", "a b", "a\tb", " lead", "trail "},
      {"prog", "\"", "\"\"", "a\"b", "\"quoted\""},
      {"prog", "\\", "\\\\", "a\\", "a\\\\", "\\\"", "\\\\\"", "a\\\\\\\"b", "a\\b\\\\c"},
      {"prog", "a b\\", "a b\\\\", "\" \\"},
      {"prog", "\xe9\xff\x80", "caf\xc3\xa9", "\x7f\x01"},
      {"C:\\dir with space\\prog.exe", "x"},
  };
  for (const Args &args : cases) {
    std::string line = Join(args);
    EXPECT_EQ(SplitArguments(line.c_str()), args) << line;
  }
}

}  // namespace
