// Diagnostics and memory wrappers: message texts, the quiet flag, the message hook, exit statuses.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>

#include "librarian_test.h"
#include "memory.h"

// Let malloc report an impossible size with null, as the C runtime does, instead of stopping. Under
// a sanitizer, a warning line of the sanitizer's own comes before our message.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char *__tsan_default_options() { return "allocator_may_return_null=1"; }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr const char *kRefused = "Fatal error: Insufficient memory\\.\n$";
#else
constexpr const char *kRefused = "^Fatal error: Insufficient memory\\.\n$";
#endif

void *g_resized = nullptr;

namespace librarian_test {
namespace {

using Diagnostics = LibrarianTest;

int g_hook_calls = 0;
void CountingHook() { ++g_hook_calls; }
void PrintingHook() { fputs("[hook]", stderr); }
void ErrnoChangingHook() {
  fputs("[hook]", stderr);
  errno = EACCES;
}

std::string Captured(void (*emit)()) {
  testing::internal::CaptureStderr();
  emit();
  return testing::internal::GetCapturedStderr();
}

TEST_F(Diagnostics, WarningAndInfoGoThroughTheFormatter) {
  EXPECT_EQ(Captured([] { Warning("%d%% of %s", 50, "x.obj"); }), "Warning: 50% of x.obj\n");
  EXPECT_EQ(Captured([] { Info("done"); }), "Info: done\n");
  EXPECT_EQ(Captured([] { Info("100%%"); }), "Info: 100%\n");
}

TEST_F(Diagnostics, QuietSilencesWarningAndInfoAndSkipsTheHook) {
  SetMessageHook(CountingHook);
  g_hook_calls = 0;
  EXPECT_EQ(SetQuiet(1), 0);
  EXPECT_EQ(Captured([] {
              Warning("w");
              Info("i");
            }),
            "");
  EXPECT_EQ(g_hook_calls, 0);
  EXPECT_EQ(SetQuiet(0), 1);
  EXPECT_EQ(Captured([] { Warning("w"); }), "Warning: w\n");
  EXPECT_EQ(g_hook_calls, 1);
}

TEST_F(Diagnostics, HookIsCalledBeforeEveryPrintedMessage) {
  EXPECT_EQ(SetMessageHook(PrintingHook), PrintingHook);
  EXPECT_EQ(Captured([] { Warning("w"); }), "[hook]Warning: w\n");
  EXPECT_EQ(Captured([] { Info("i"); }), "[hook]Info: i\n");
  EXPECT_EXIT(FatalError("f %d", 1), testing::ExitedWithCode(255), Exactly("[hook]Fatal error: f 1\n"));
  EXPECT_EXIT(InternalError(7, "x"), testing::ExitedWithCode(255),
              Exactly("[hook]" + InternalErrorText(7, "x")));
  // No hook at all is allowed.
  EXPECT_EQ(SetMessageHook(nullptr), nullptr);
  EXPECT_EQ(Captured([] { Info("i"); }), "Info: i\n");
}

TEST_F(Diagnostics, FatalErrorPrintsEvenWhenQuiet) {
  SetQuiet(1);
  EXPECT_FATAL_ERROR(FatalError("cannot open '%s'", "a.lib"), "cannot open 'a.lib'");
  EXPECT_FATAL_ERROR(FatalError("50%%"), "50%");
}

TEST_F(Diagnostics, FatalErrorWithoutFormatNamesTheCurrentError) {
  EXPECT_FATAL_ERROR((errno = ENOENT, FatalError(nullptr)), "No such file or directory");
  // The error is the caller's, even when the hook disturbs errno.
  SetMessageHook(ErrnoChangingHook);
  EXPECT_EXIT((errno = ENOENT, FatalError(nullptr)), testing::ExitedWithCode(255),
              Exactly("[hook]Fatal error: No such file or directory\n"));
}

TEST_F(Diagnostics, InternalErrorLineHasNoFatalPrefix) {
  EXPECT_INTERNAL_ERROR(InternalError(123, "..\\..\\c\\context"), 123, "..\\..\\c\\context");
  EXPECT_EXIT(InternalError(-1, "%s"), testing::ExitedWithCode(255),
              Exactly("Internal error on line -1 of %s; please contact Corvak\n"));
}

TEST_F(Diagnostics, MemoryWrappers) {
  char *p = static_cast<char *>(AllocMem(1));
  p[0] = 'a';
  p = static_cast<char *>(ReallocMem(p, 4096));
  EXPECT_EQ(p[0], 'a');
  FreeMem(p);
  FreeMem(nullptr);
  p = static_cast<char *>(ReallocMem(nullptr, 8));  // a null block is a fresh allocation
  FreeMem(p);
}

TEST_F(Diagnostics, MemoryFailuresEndTheProgram) {
  EXPECT_INTERNAL_ERROR(AllocMem(0), 47, "..\\..\\c\\memory");
  EXPECT_FATAL_ERROR(ReallocMem(AllocMem(8), 0), "Insufficient memory.");
  EXPECT_EXIT(AllocMem(SIZE_MAX), testing::ExitedWithCode(255), kRefused);
  // A failed resize leaves the block with its owner, here a variable that outlives the test.
  EXPECT_EXIT((g_resized = AllocMem(8), ReallocMem(g_resized, SIZE_MAX)), testing::ExitedWithCode(255),
              kRefused);
  EXPECT_FATAL_ERROR(AllocArray<double>(SIZE_MAX / 4), "Insufficient memory.");
}

}  // namespace
}  // namespace librarian_test
