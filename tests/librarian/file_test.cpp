// File kinds, the file list and the quoting helpers.
#include <locale.h>

#include <string>

#include "file.h"
#include "librarian_test.h"
#include "memory.h"

#if defined(_WIN32)
#include <mbctype.h>  // last: its macros _M1 and _M2 would break the C++ headers
#endif

namespace librarian_test {
namespace {

constexpr const char *kSource = "..\\..\\c\\file";

class Files : public LibrarianTest {
 protected:
  // The enabled kinds, the default kind and the file list outlive a single test, so each test
  // starts by clearing all three. The loop asks for all ten kinds and frees every name until null
  // shows that the list is empty.
  void SetUp() override {
    LibrarianTest::SetUp();
    AllowFileKinds(0, -1);
    // With -1 there is no default, so an unmatched name ends in an internal error unless the test
    // sets a default first.
    SetDefaultFileKind(-1, nullptr);
    while (char *name = TakeFile(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1)) FreeMem(name);
  }
  // Takes ownership of the block and frees it after copying. Null becomes a visible marker, so a
  // miss can be compared like any other result.
  static std::string Take(char *text) {
    std::string out = text != nullptr ? text : "<null>";
    FreeMem(text);
    return out;
  }
};

TEST_F(Files, ClassifyByExtensionWithEveryKindEnabled) {
  // The -1 ends the list of codes. Here it follows all ten kinds, so a wrong answer below can only
  // come from how the extension is found.
  AllowFileKinds(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1);
  const struct {
    const char *name;
    int kind;
  } cases[] = {
      {"a.c", FILE_C},        {"A.C", FILE_C},        {"b.cc", FILE_CPP},      {"FOO.CPP", FILE_CPP},
      {"x.Cxx", FILE_CPP},    {"i.odl", FILE_CPP},    {"i.IDL", FILE_CPP},     {"d.def", FILE_DEF},
      {"l.lib", FILE_LIB},    {"o.obj", FILE_OBJ},    {"r.rc", FILE_RC},       {"r.res", FILE_RES},
      {"r.rbj", FILE_RBJ},    {"r.rs", FILE_RS},      {"e.exp", FILE_EXP},     {".lib", FILE_LIB},
      {"a.c.obj", FILE_OBJ},  {"dir.x\\a.c", FILE_C}, {"dir.x/a.rc", FILE_RC}, {"\"my dir\\a b.obj\"", FILE_OBJ},
  };
  for (const auto &c : cases) EXPECT_EQ(ClassifyFile(c.name), c.kind) << c.name;
}

TEST_F(Files, OnlyEnabledKindsMatch) {
  AllowFileKinds(FILE_CPP, -1);
  EXPECT_EQ(ClassifyFile("FOO.CPP"), FILE_CPP);
  SetDefaultFileKind(FILE_OBJ, "object");
  // Falling back to the default prints a warning, which would clutter the test output.
  SetQuiet(1);
  EXPECT_EQ(ClassifyFile("foo.c"), FILE_OBJ);
  // 0 turns everything off before the codes after it are read.
  AllowFileKinds(0, FILE_C, -1);
  // The 0 cleared FILE_CPP, then FILE_C was enabled, so the two names swap results: foo.c now
  // matches and foo.cpp falls back to the default.
  EXPECT_EQ(ClassifyFile("foo.c"), FILE_C);
  EXPECT_EQ(ClassifyFile("foo.cpp"), FILE_OBJ);
}

TEST_F(Files, UnknownKindWarnsAndTakesTheDefault) {
  const struct {
    const char *name;
  } cases[] = {{"foo.xyz"}, {"noextension"}, {"dir.obj/file"}, {"trailing."}, {"\"quoted.lib\""}};
  // SetUp left every kind off, so even the quoted .lib name is unknown here. The warning repeats
  // the name as given, with its own quotes.
  SetDefaultFileKind(FILE_OBJ, "object");
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClassifyFile(c.name), FILE_OBJ);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("Warning: Unrecognized file type '") + c.name + "' -- object file assumed\n");
  }
  SetQuiet(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ClassifyFile("foo.xyz"), FILE_OBJ);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Files, KindErrorsAreInternalErrors) {
  EXPECT_INTERNAL_ERROR(ClassifyFile("foo.xyz"), 118, kSource);  // no default
  EXPECT_INTERNAL_ERROR(AllowFileKinds(11, -1), 297, kSource);
  // Only -1 ends the list. Any other negative value is read as a code and rejected, even after a
  // valid one.
  EXPECT_INTERNAL_ERROR(AllowFileKinds(FILE_C, -2, -1), 297, kSource);
}

TEST_F(Files, TakeFileGoesInInsertionOrderAmongTheKindsAsked) {
  AllowFileKinds(FILE_LIB, FILE_OBJ, FILE_C, -1);
  AddFile(0, "a.lib");
  AddFile(0, "b.obj");
  AddFile(0, "c.c");
  AddFile(FILE_DEF, "forced.obj");  // an explicit kind is not checked against the name
  int kind = 0;
  // FILE_OBJ is asked for first, yet a.lib comes out, because the list order decides and not the
  // order of the arguments.
  EXPECT_EQ(Take(TakeFile(&kind, FILE_OBJ, FILE_LIB, -1)), "a.lib");
  EXPECT_EQ(kind, FILE_LIB);
  EXPECT_EQ(Take(TakeFile(&kind, FILE_OBJ, FILE_LIB, -1)), "b.obj");
  EXPECT_EQ(kind, FILE_OBJ);
  // A value that is no kind shows that a miss leaves the caller's variable untouched.
  kind = -5;
  EXPECT_EQ(Take(TakeFile(&kind, FILE_OBJ, FILE_LIB, -1)), "<null>");
  EXPECT_EQ(kind, -5);
  EXPECT_EQ(Take(TakeFile(nullptr, FILE_DEF, -1)), "forced.obj");
  // Taking the last node keeps the list appendable.
  AddFile(FILE_C, "d.c");
  EXPECT_EQ(Take(TakeFile(&kind, FILE_C, -1)), "c.c");
  EXPECT_EQ(Take(TakeFile(&kind, FILE_C, -1)), "d.c");
  EXPECT_EQ(Take(TakeFile(&kind, FILE_C, -1)), "<null>");
}

TEST_F(Files, AddFileQuotesTheNameAndClassifiesTheQuotedForm) {
  AllowFileKinds(FILE_LIB, -1);
  AddFile(0, "my dir/x y.lib");
  int kind = 0;
  // The blank forces quotes and the slash becomes a backslash. The kind is still found although
  // the stored name now ends in a quote.
  EXPECT_EQ(Take(TakeFile(&kind, FILE_LIB, -1)), "\"my dir\\x y.lib\"");
  EXPECT_EQ(kind, FILE_LIB);
}

// A text that starts and ends with the same quote character is copied unchanged, so 'abc' stays as
// it is even when q is a double quote. Mismatched ends get a new pair, and a lone quote counts as
// both ends.
TEST(Quoting, DupWithQuotes) {
  const struct {
    const char *text;
    char q;
    const char *result;
  } cases[] = {
      {"abc", '"', "\"abc\""},     {"abc", '\'', "'abc'"},       {"\"abc\"", '"', "\"abc\""},
      {"'abc'", '"', "'abc'"},     {"\"abc'", '"', "\"\"abc'\""}, {"", '"', "\"\""},
      {"\"", '"', "\""},           {"abc", 0, "abc"},             {"a b", 0, "a b"},
  };
  for (const auto &c : cases) {
    char *r = DupWithQuotes(c.text, c.q);
    EXPECT_STREQ(r, c.result) << c.text;
    FreeMem(r);
  }
  char *copy = DupString("x\"y");
  EXPECT_STREQ(copy, "x\"y");
  FreeMem(copy);
}

// Slashes turn into backslashes only outside double quotes. For x"y the inner quote is dropped,
// giving xy, but its presence still makes QuoteIfNeeded wrap the result. A text already quoted as
// a whole comes back unchanged.
TEST(Quoting, QuoteIfNeededAndStripQuotes) {
  const struct {
    const char *text;
    char q;
    const char *quoted;  // QuoteIfNeeded(text, q)
    const char *stripped;  // StripQuotes(text)
  } cases[] = {
      {"a/b x", '"', "\"a\\b x\"", "a\\b x"},
      {"a/b", '"', "a\\b", "a\\b"},
      {"\"a/b\"", '"', "\"a/b\"", "a/b"},
      {"\"a b\"", '"', "\"a b\"", "a b"},
      {"x\"y", '"', "\"xy\"", "xy"},
      {"\"a\\\"b\"", '"', "\"a\\\"b\"", "a\\\"b"},  // a quote after a backslash inside quotes is kept
      {"\"a\\\\\"b", '"', "\"a\\\\b\"", "a\\\\b"},  // after two backslashes it closes the part
      {"a\\/b", '"', "a\\\\b", "a\\\\b"},
      {"a'b", '"', "\"a'b\"", "a'b"},
      {"a`b", '"', "\"a`b\"", "a`b"},
      {"a\tb", '"', "\"a\tb\"", "a\tb"},
      {"a#b", '#', "#a#b#", "a#b"},
      {"a b", '\'', "'a b'", "a b"},
      {"a b", 0, "a b", "a b"},  // no quote character: never quoted
      {"", '"', "", ""},
      {"\"\"", '"', "\"\"", ""},
      {"caf\xc3\xa9/x", '"', "caf\xc3\xa9\\x", "caf\xc3\xa9\\x"},
  };
  for (const auto &c : cases) {
    char *quoted = QuoteIfNeeded(c.text, c.q);
    char *stripped = StripQuotes(c.text);
    EXPECT_STREQ(quoted, c.quoted) << c.text;
    EXPECT_STREQ(stripped, c.stripped) << c.text;
    FreeMem(quoted);
    FreeMem(stripped);
  }
}

TEST(Quoting, MultibyteCharactersAreCopiedWholeAndNeverOverrun) {
  const char *previous = setlocale(LC_CTYPE, nullptr);
  std::string saved = previous != nullptr ? previous : "C";
  if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  const char *cases[][2] = {
      {"\xe6\x97\xa5\xe6\x9c\xac/\"a b\"", "\xe6\x97\xa5\xe6\x9c\xac\\a b"},
      {"x\xc3", "x\xc3"},   // a lead byte cut off by the end is one byte
      {"\xc3/", "\xc3\\"},  // an invalid sequence is read byte by byte
  };
  for (const auto &c : cases) {
    char *stripped = StripQuotes(c[0]);
    EXPECT_STREQ(stripped, c[1]);
    FreeMem(stripped);
  }
  setlocale(LC_CTYPE, saved.c_str());
}

#if defined(_WIN32)
// On Windows the double-byte characters are those of the C runtime's multibyte code page (at start
// the system's ANSI code page). In code page 932 a trail byte may be 0x5C, the backslash: copied
// as part of its character, it neither sets the backslash flag nor is touched.
TEST(Quoting, DoubleByteCharactersOfTheCodePageAreCopiedWhole) {
  const int previous = _getmbcp();
  ASSERT_EQ(_setmbcp(932), 0);
  const char *cases[][3] = {
      // text, QuoteIfNeeded with '"', StripQuotes
      // The quote after the character closes the quoted part; after a backslash it were kept.
      {"\"\x95\x5c\"x", "\"\x95\x5cx\"", "\x95\x5cx"},
      {"\x95\x5c/x", "\x95\x5c\\x", "\x95\x5c\\x"},
      {"x\x95", "x\x95", "x\x95"},  // a lead byte cut off by the end is one byte
  };
  for (const auto &c : cases) {
    char *quoted = QuoteIfNeeded(c[0], '"');
    char *stripped = StripQuotes(c[0]);
    EXPECT_STREQ(quoted, c[1]) << c[0];
    EXPECT_STREQ(stripped, c[2]) << c[0];
    FreeMem(quoted);
    FreeMem(stripped);
  }
  _setmbcp(previous);
  // The ANSI code page of this system has no lead bytes in the cases above: each byte alone.
  if (!_ismbblead(0x95)) {
    char *stripped = StripQuotes("\"\x95\x5c\"x");
    EXPECT_STREQ(stripped, "\x95\x5c\"x");
    FreeMem(stripped);
  }
}
#endif

}  // namespace
}  // namespace librarian_test
