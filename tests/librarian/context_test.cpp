// The character source (command line, environment variable, file; the context stack) and the
// tokenizer on it.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "context.h"
#include "librarian_test.h"
#include "memory.h"

namespace librarian_test {
namespace {

constexpr const char *kSource = "..\\..\\c\\context";

// Where a text is read from: the value of a variable, or a file holding the same bytes.
enum class Source { Variable, File };
constexpr Source kSources[] = {Source::Variable, Source::File};
const char *Name(Source s) { return s == Source::Variable ? "variable" : "file"; }

class Context : public LibrarianTest {
 protected:
  void SetUp() override {
    LibrarianTest::SetUp();
    crlf_ = SetCrLfTextFiles(kCrLfTextFiles);
  }

  // Opens an environment context on text.
  static void Open(const char *text) {
    FakePlatform().environment = {{"TEXT", text}};
    ASSERT_EQ(OpenEnvContext("TEXT"), 0);
  }
  // Opens a context on text from source.
  void Open(Source source, const std::string &text) {
    if (source == Source::Variable) {
      Open(text.c_str());
    } else {
      ASSERT_EQ(OpenFileContext(File(text).c_str()), 0);
    }
  }
  // The characters up to the end (not consumed past it).
  static std::string Rest() {
    std::string out;
    for (int c; (c = GetChar()) != 0;) out += static_cast<char>(c);
    UngetChar();
    return out;
  }
  static std::string Take(char *word) {
    std::string out = word != nullptr ? word : "<null>";
    FreeMem(word);
    return out;
  }
  // A file holding exactly bytes, removed when the test ends.
  std::string File(const std::string &bytes) {
    static int counter = 0;
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("librarian-context-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
                                  std::to_string(++counter));
    FILE *file = fopen(path.string().c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
      fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
    }
    files_.push_back(path);
    return path.string();
  }
  void TearDown() override {
    CloseContext();
    SetCrLfTextFiles(crlf_);
    for (const std::filesystem::path &p : files_) std::filesystem::remove_all(p);
  }
  std::vector<std::filesystem::path> files_;
  bool crlf_ = kCrLfTextFiles;
};

TEST_F(Context, CommandLineContextReadsACopyOfTheTail) {
  FakePlatform().command_line = "\"my lib\"  -list \xe9 ";
  EXPECT_EQ(OpenCmdLineContext(), 0);
  EXPECT_EQ(GetChar(), '-');
  FakePlatform().command_line = "changed";  // the context holds its own copy
  EXPECT_EQ(Rest(), "list \xe9 ");
  CloseContext();  // frees the copy (ASan checks)
}

// In every source the position moves on past the end, so that UngetChar there returns to the end
// (in a file of CR LF text also at the Ctrl-Z that ends it).
TEST_F(Context, ReadingPastTheEndKeepsGivingZero) {
  const struct {
    Source source;
    bool crlf;
    const char *text;
  } cases[] = {
      {Source::Variable, false, "ab"},
      {Source::File, false, "ab"},
      {Source::File, true, "ab"},
      {Source::File, true, "ab\x1a" "cd"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " from a " + Name(c.source) + (c.crlf ? ", CR LF text" : ""));
    SetCrLfTextFiles(c.crlf);
    Open(c.source, c.text);
    EXPECT_EQ(GetChar(), 'a');
    EXPECT_EQ(GetChar(), 'b');
    EXPECT_EQ(GetChar(), 0);
    EXPECT_EQ(GetPosition(), 3);  // the position moves on past the end
    UngetChar();
    EXPECT_EQ(GetPosition(), 2);  // back at the end
    EXPECT_EQ(GetChar(), 0);
    EXPECT_EQ(GetChar(), 0);
    EXPECT_EQ(GetPosition(), 4);
    SetPosition(1);
    EXPECT_EQ(GetChar(), 'b');
    SetPosition(100);
    EXPECT_EQ(GetChar(), 0);
    EXPECT_EQ(GetPosition(), 101);
    CloseContext();
  }
}

TEST_F(Context, BytesAboveSevenBitsComeBackUnsigned) {
  Open("\xff\x80");
  EXPECT_EQ(GetChar(), 0xFF);
  EXPECT_EQ(GetChar(), 0x80);
}

TEST_F(Context, MarkAndGotoMark) {
  Open("abcdef");
  GetChar();
  GetChar();
  EXPECT_EQ(MarkPosition(), 2);
  GetChar();
  GetChar();
  GotoMark();
  EXPECT_EQ(GetChar(), 'c');
}

TEST_F(Context, MissingVariableOrFileOpensNothing) {
  EXPECT_EQ(OpenEnvContext("NOT_SET"), 1);
  EXPECT_EQ(OpenFileContext("/nonexistent/librarian/options.txt"), 1);
  Open("x");  // nothing was open, so this is allowed
  EXPECT_EQ(GetChar(), 'x');
}

// A directory cannot be read as a file: it opens nothing (and is not read as an empty file), errno
// telling why.
TEST_F(Context, DirectoryOpensNothing) {
  const std::string dir = File("");
  std::filesystem::remove(dir);
  std::filesystem::create_directory(dir);
  errno = 0;
  EXPECT_EQ(OpenFileContext(dir.c_str()), 1);
  EXPECT_NE(errno, 0);  // why, for the caller's message
  Open("x");  // nothing was open
  EXPECT_EQ(GetChar(), 'x');
}

TEST_F(Context, EnvironmentNameIsMatchedWithoutRegardToCase) {
  FakePlatform().environment = {{"Lib_Options", "/q"}};
  EXPECT_EQ(OpenEnvContext("LIB_OPTIONS"), 0);
  EXPECT_EQ(Rest(), "/q");
}

TEST_F(Context, FileContextReadsSeeksAndEnds) {
  const std::string path = File("ab\ncd");
  EXPECT_EQ(OpenFileContext(path.c_str()), 0);
  EXPECT_EQ(GetChar(), 'a');
  EXPECT_EQ(MarkPosition(), 1);
  EXPECT_EQ(Rest(), "b\ncd");
  EXPECT_EQ(GetPosition(), 5);  // UngetChar after the end returns to the end
  EXPECT_EQ(GetChar(), 0);
  GotoMark();
  EXPECT_EQ(GetChar(), 'b');
  SetPosition(3);
  EXPECT_EQ(GetChar(), 'c');
  CloseContext();
}

// Each character a file gives, with the position it starts at, up to the end; then each one read
// again at its position, and once more after UngetChar.
// The host's convention is kCrLfTextFiles; both ways are read on every host.
TEST_F(Context, FilePositionsAreFileOffsetsOfTheCharactersRead) {
  using Read = std::vector<std::pair<long, int>>;
  const struct {
    bool crlf;
    std::string bytes;
    Read read;   // (position, character) up to the end
    long end;    // the position at the end
  } cases[] = {
      // CR LF text: CR LF comes as LF, a CR alone stays, Ctrl-Z ends the file.
      {true, "ab\r\ncd", {{0, 'a'}, {1, 'b'}, {2, '\n'}, {4, 'c'}, {5, 'd'}}, 6},
      {true, "ab\ncd\n", {{0, 'a'}, {1, 'b'}, {2, '\n'}, {3, 'c'}, {4, 'd'}, {5, '\n'}}, 6},
      {true, "a\rb\r\r\n\r", {{0, 'a'}, {1, '\r'}, {2, 'b'}, {3, '\r'}, {4, '\n'}, {6, '\r'}}, 7},
      {true, "x\r\n\x1a" "after", {{0, 'x'}, {1, '\n'}}, 3},
      {true, "x\r\x1a\n", {{0, 'x'}, {1, '\r'}}, 2},
      {true, "\x1a", {}, 0},
      {true, "", {}, 0},
      // Byte for byte: no line-end translation, Ctrl-Z is a character like any other.
      {false, "ab\r\ncd", {{0, 'a'}, {1, 'b'}, {2, '\r'}, {3, '\n'}, {4, 'c'}, {5, 'd'}}, 6},
      {false, "x\r\n\x1a" "y", {{0, 'x'}, {1, '\r'}, {2, '\n'}, {3, 0x1a}, {4, 'y'}}, 5},
      {false, "", {}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + (c.crlf ? " as CR LF text" : " byte for byte"));
    SetCrLfTextFiles(c.crlf);
    ASSERT_EQ(OpenFileContext(File(c.bytes).c_str()), 0);
    Read read;
    for (;;) {
      long at = GetPosition();
      int ch = GetChar();
      if (ch == 0) {
        EXPECT_EQ(at, c.end);
        EXPECT_EQ(GetPosition(), c.end + 1);  // the position moves on past the end
        UngetChar();
        EXPECT_EQ(GetPosition(), c.end);  // and comes back to it
        EXPECT_EQ(GetChar(), 0);
        break;
      }
      read.push_back({at, ch});
    }
    EXPECT_EQ(read, c.read);
    for (const auto &[at, ch] : c.read) {
      SetPosition(at);
      EXPECT_EQ(GetChar(), ch) << "at " << at;
      UngetChar();  // back onto the character (onto the LF of a CR LF): it comes again
      EXPECT_EQ(GetChar(), ch) << "again at " << at;
    }
    CloseContext();
  }
}

// A writer of text into a pipe that a file name stands for (a fifo on POSIX, a named pipe on
// Windows), on a thread of its own: the reader may need all of it before the writer can finish.
class PipeWriter {
 public:
  explicit PipeWriter(const std::string &text) {
#if defined(_WIN32)
    static int counter = 0;
    path_ = "\\\\.\\pipe\\librarian-context-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    pipe_ = CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                             4096, 4096, 0, nullptr);
    EXPECT_NE(pipe_, INVALID_HANDLE_VALUE);
    // Listening before the reader opens the pipe: the connection is waited for on the writer's thread.
    OVERLAPPED connect = {};
    connect.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool connected = ConnectNamedPipe(pipe_, &connect) || GetLastError() == ERROR_PIPE_CONNECTED;
    EXPECT_TRUE(connected || GetLastError() == ERROR_IO_PENDING);
    thread_ = std::thread([this, text, connect, connected]() mutable {
      DWORD n = 0;
      if (connected || GetOverlappedResult(pipe_, &connect, &n, TRUE)) {
        for (size_t at = 0; at < text.size(); at += n) {
          OVERLAPPED write = {};
          write.hEvent = connect.hEvent;
          ResetEvent(write.hEvent);
          if (!WriteFile(pipe_, text.data() + at, static_cast<DWORD>(text.size() - at), &n, &write) &&
              (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(pipe_, &write, &n, TRUE)))
            break;
        }
      }
      CloseHandle(connect.hEvent);
      CloseHandle(pipe_);  // the reader still gets what the pipe holds, then the end
    });
#else
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    read_end_ = ends[0];
    path_ = "/dev/fd/" + std::to_string(read_end_);
    thread_ = std::thread([text, fd = ends[1]] {
      for (size_t at = 0; at < text.size();) {
        ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      close(fd);
    });
#endif
  }
  ~PipeWriter() {
    thread_.join();
#if !defined(_WIN32)
    close(read_end_);
#endif
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  std::thread thread_;
#if defined(_WIN32)
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
#else
  int read_end_ = -1;
#endif
};

// A pipe is read as a file is, pushed-back characters, the mark and the end included, however
// much it holds (more than the system keeps in a pipe at a time).
TEST_F(Context, PipeIsReadAsAFile) {
  std::string text;
  const int kLines = 20000;
  for (int i = 0; i < kLines; ++i) text += "w" + std::to_string(i) + " " + std::to_string(i) + "\n";
  text += "\"\\\\";
  PipeWriter writer(text);
  ASSERT_EQ(OpenFileContext(writer.path().c_str()), 0);
  EXPECT_EQ(MarkPosition(), 0);
  int lines = 0;
  for (int i = 0; i < kLines; ++i, ++lines) {
    std::string expected = "w" + std::to_string(i);
    if (Take(ReadWord()) != expected) break;
    SkipBlanks();
    int value = -1;
    if (!ReadNumber(&value) || value != i) break;
    SkipBlanks();
  }
  EXPECT_EQ(lines, kLines);
  EXPECT_EQ(Take(ReadWord()), "\"\\");
  EXPECT_EQ(GetChar(), 0);
  GotoMark();
  EXPECT_EQ(Take(ReadWord()), "w0");
  CloseContext();
}

TEST_F(Context, PushSavesTheContextAndPopRestoresIt) {
  FakePlatform().environment = {{"OUTER", "abc"}, {"INNER", "xyz"}};
  EXPECT_EQ(OpenEnvContext("OUTER"), 0);
  EXPECT_EQ(GetChar(), 'a');
  PushContext();
  EXPECT_EQ(OpenEnvContext("INNER"), 0);  // the pushed context is no longer open
  EXPECT_EQ(GetChar(), 'x');
  PopContext();
  EXPECT_EQ(GetChar(), 'b');
}

TEST_F(Context, EightLevelsOfNestingAndNoMore) {
  FakePlatform().environment = {{"TEXT", "abcdefghij"}};
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(OpenEnvContext("TEXT"), 0);
    for (int skip = 0; skip < i; ++skip) GetChar();
    PushContext();
  }
  EXPECT_FATAL_ERROR(PushContext(), "Too many levels of context indirection.");
  for (int i = 7; i >= 0; --i) {
    PopContext();
    EXPECT_EQ(GetChar(), 'a' + i);  // each level comes back where it was
  }
  EXPECT_INTERNAL_ERROR(PopContext(), 188, kSource);
}

TEST_F(Context, ClosedContextComesBackClosed) {
  PushContext();
  PopContext();
  EXPECT_INTERNAL_ERROR(GetChar(), 204, kSource);
  Open("x");  // allowed: nothing is open
  PushContext();
  PushContext();  // a closed one on top of the open one
  PopContext();
  EXPECT_INTERNAL_ERROR(GetChar(), 204, kSource);
  PopContext();
  EXPECT_EQ(GetChar(), 'x');
}

TEST_F(Context, OperationsOnAClosedContextAreInternalErrors) {
  EXPECT_INTERNAL_ERROR(GetChar(), 204, kSource);
  EXPECT_INTERNAL_ERROR(UngetChar(), 233, kSource);
  EXPECT_INTERNAL_ERROR(MarkPosition(), 245, kSource);
  EXPECT_INTERNAL_ERROR(GotoMark(), 257, kSource);
  EXPECT_INTERNAL_ERROR(GetPosition(), 269, kSource);
  EXPECT_INTERNAL_ERROR(SetPosition(0), 292, kSource);
  CloseContext();  // closing a closed context only clears it
}

TEST_F(Context, BrokenPreconditionsOnAnOpenContextAreInternalErrors) {
  Open("abc");
  EXPECT_INTERNAL_ERROR(OpenCmdLineContext(), 84, kSource);
  EXPECT_INTERNAL_ERROR(OpenEnvContext("TEXT"), 106, kSource);
  EXPECT_INTERNAL_ERROR(OpenFileContext("/dev/null"), 126, kSource);
  EXPECT_INTERNAL_ERROR(GotoMark(), 258, kSource);
  EXPECT_INTERNAL_ERROR(UngetChar(), 293, kSource);  // at position 0
  EXPECT_INTERNAL_ERROR(SetPosition(-1), 293, kSource);
}

using Tokenizer = Context;

TEST_F(Tokenizer, SkipBlanksAndMatchChar) {
  Open(" \t\n\v\f\rx  ");
  SkipBlanks();
  EXPECT_EQ(GetPosition(), 6);
  EXPECT_EQ(MatchChar('y'), 0);
  EXPECT_EQ(GetPosition(), 6);
  EXPECT_EQ(MatchCharNoCase('X'), 1);
  SkipBlanks();
  EXPECT_EQ(GetPosition(), 10);  // the end was read and not pushed back
  EXPECT_EQ(GetChar(), 0);
}

TEST_F(Tokenizer, ReadWordCases) {
  const struct {
    const char *text;
    const char *word;  // "<null>": no word
    const char *rest;
  } cases[] = {
      {"abc def", "abc", " def"},
      {"abc\tdef", "abc", "\tdef"},
      {"abc", "abc", ""},
      {"  abc", "<null>", "  abc"},
      {"", "<null>", ""},
      {"\"a b\" c", "\"a b\"", " c"},
      {"x\"a b\"y z", "x\"a b\"y", " z"},
      {"\"a\\\"b c\" d", "\"a\"b c\"", " d"},     // a backslash before a quote inside quotes
      {"a\\b\\ c", "a\\b\\", " c"},                  // backslashes outside quotes are plain
      {"a\\\"b c\" d", "a\\\"b c\"", " d"},          // ... even before a quote
      {"\"a\\\\b\" x", "\"a\\b\"", " x"},          // two backslashes inside quotes give one
      {"\"a\\\\\"b x", "\"a\\\\\"b", " x"},        // ... and stay two before a quote
      {"\"a\\b\" x", "\"a\\b\"", " x"},            // a lone backslash before another character
      {"\"ab\\", "\"ab\\", ""},                    // a pending backslash at the end
      {"\"\\\\", "\"\\", ""},                      // two backslashes at the end: the look past them
      {"\"\\\\ x", "\"\\ x", ""},                  // ... and before a blank inside quotes
      {"\"open quote to end", "\"open quote to end", ""},
      {"caf\xc3\xa9 x", "caf\xc3\xa9", " x"},
  };
  for (Source source : kSources)
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string("from a ") + Name(source) + ": " + testing::PrintToString(c.text));
      Open(source, c.text);
      EXPECT_EQ(Take(ReadWord()), c.word);
      EXPECT_EQ(Rest(), c.rest);
      CloseContext();
    }
}

TEST_F(Tokenizer, QuotedAndUnquotedWords) {
  Open("a/b \"x y\" \"p/q\" \"r s\" z");
  EXPECT_EQ(Take(ReadQuotedWord()), "a\\b");
  SkipBlanks();
  EXPECT_EQ(Take(ReadQuotedWord()), "\"x y\"");
  SkipBlanks();
  EXPECT_EQ(Take(ReadUnquotedWord()), "p/q");
  SkipBlanks();
  EXPECT_EQ(Take(ReadUnquotedWord()), "r s");
  EXPECT_EQ(Take(ReadQuotedWord()), "<null>");  // at a blank
  SkipBlanks();
  EXPECT_EQ(Take(ReadUnquotedWord()), "z");
  EXPECT_EQ(Take(ReadUnquotedWord()), "<null>");  // at the end
}

TEST_F(Tokenizer, ReadNumberCases) {
  const struct {
    const char *text;
    int found;
    int value;  // when found
    const char *rest;
  } cases[] = {
      {"0x1F", 1, 31, ""},
      {"0X7fz", 1, 127, "z"},
      {"0xg", 1, 0, "xg"},
      {"0x", 1, 0, "x"},
      {"12ab", 1, 12, "ab"},
      {"007,", 1, 7, ","},
      {"0", 1, 0, ""},
      {"x12", 0, 0, "x12"},
      {"-5", 0, 0, "-5"},
      {"", 0, 0, ""},
      {"2147483647", 1, 2147483647, ""},
      {"4294967297", 1, 1, ""},           // wraps at 32 bits, no overflow
      {"0x80000000", 1, INT32_MIN, ""},
      {"0x1ffffffff", 1, -1, ""},
  };
  for (Source source : kSources)
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string("from a ") + Name(source) + ": " + c.text);
      Open(source, c.text);
      int value = -12345;
      EXPECT_EQ(ReadNumber(&value), c.found);
      EXPECT_EQ(value, c.found ? c.value : -12345);
      EXPECT_EQ(Rest(), c.rest);
      CloseContext();
    }
}

// In a file read as CR LF text a CR LF comes as one LF, and a push-back goes back over it whole:
// the tokenizer's push-backs of several characters return to the first of them, as in a variable
// that holds the text with LF alone.
TEST_F(Tokenizer, PushBacksOverACrLfInAFile) {
  SetCrLfTextFiles(true);
  const struct {
    const char *bytes;
    int found;  // ReadNumber's result, then its value
    int value;
    const char *rest;
  } numbers[] = {
      {"0\r\n5", 1, 0, "\n5"},
      {"0x\r\n", 1, 0, "x\n"},
      {"7\r\n", 1, 7, "\n"},
      {"\r\n7", 0, 0, "\n7"},
  };
  for (const auto &c : numbers) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    Open(Source::File, c.bytes);
    int value = -1;
    EXPECT_EQ(ReadNumber(&value), c.found);
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(Rest(), c.rest);
    CloseContext();
  }
  Open(Source::File, "ab\r\n\r\nc");
  EXPECT_EQ(Take(ReadWord()), "ab");
  EXPECT_EQ(MatchChar('x'), 0);
  SkipBlanks();
  EXPECT_EQ(Take(ReadWord()), "c");
}

// A loop that reads numbers up to the end ends there, in every source, with each number once.
TEST_F(Tokenizer, NumberLoopEndsAtTheEnd) {
  for (Source source : kSources)
    for (const char *text : {"1 22 0x33", "1 22 0x33 ", "7"}) {
      SCOPED_TRACE(std::string("from a ") + Name(source) + ": " + text);
      Open(source, text);
      std::vector<int> numbers;
      for (int value; numbers.size() < 10;) {
        SkipBlanks();
        if (!ReadNumber(&value)) break;
        numbers.push_back(value);
      }
      EXPECT_EQ(numbers, text[0] == '7' ? std::vector<int>{7} : (std::vector<int>{1, 22, 0x33}));
      EXPECT_EQ(GetChar(), 0);
      CloseContext();
    }
}

TEST_F(Tokenizer, AppendCharGrowsInStepsOf64) {
  char *buffer = nullptr;
  int capacity = 0;
  buffer = AppendChar(buffer, &capacity, 0, 'a');
  EXPECT_EQ(capacity, 64);
  EXPECT_STREQ(buffer, "a");
  for (int i = 1; i < 63; ++i) buffer = AppendChar(buffer, &capacity, i, 'b');
  EXPECT_EQ(capacity, 64);  // positions up to 62 leave room for the NUL
  buffer = AppendChar(buffer, &capacity, 63, 'c');
  EXPECT_EQ(capacity, 128);
  EXPECT_EQ(strlen(buffer), 64u);
  EXPECT_EQ(buffer[63], 'c');
  buffer = AppendChar(buffer, &capacity, 200, 'd');  // several steps at once
  EXPECT_EQ(capacity, 256);
  EXPECT_EQ(buffer[200], 'd');
  EXPECT_EQ(buffer[201], '\0');
  FreeMem(buffer);
}

}  // namespace
}  // namespace librarian_test
