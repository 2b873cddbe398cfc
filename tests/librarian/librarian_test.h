// Helpers shared by the librarian tests: exact-output expectations for death tests and a reset of
// the fake platform and the diagnostic state.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "diagnostics.h"
#include "fake.h"

namespace librarian_test {

// A regular expression that matches text and nothing else.
inline std::string Exactly(const std::string &text) {
  std::string re = "^";
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
    re += c;
  }
  return re + "$";
}

inline std::string InternalErrorText(int line, const char *file) {
  return "Internal error on line " + std::to_string(line) + " of " + file + "; please contact Corvak\n";
}

// A fresh fake platform and the diagnostics as at start.
class LibrarianTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakePlatform() = FakePlatformState();
    SetQuiet(0);
    SetMessageHook(DefaultMessageHook);
  }
};

}  // namespace librarian_test

// The statement ends the program with the internal-error line for line and file, status 255.
#define EXPECT_INTERNAL_ERROR(statement, line, file)                \
  EXPECT_EXIT(statement, ::testing::ExitedWithCode(255),            \
              ::librarian_test::Exactly(::librarian_test::InternalErrorText(line, file)))

// The statement ends the program with "Fatal error: " and message, status 255.
#define EXPECT_FATAL_ERROR(statement, message)                      \
  EXPECT_EXIT(statement, ::testing::ExitedWithCode(255),            \
              ::librarian_test::Exactly(std::string("Fatal error: ") + (message) + "\n"))
