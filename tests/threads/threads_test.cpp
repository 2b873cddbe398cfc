// Many threads at once: every export in the mix gives, on every thread, exactly the result it gives on
// one thread, while another thread keeps installing and removing error handlers. Run under the tsan
// configuration, this also shows that no data race is reported.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "numerics_test.h"

namespace numerics_test {
namespace {

// One call of the mix: computes a fingerprint of its result (bits, errno) for input i.
struct Work {
  const char *what;
  std::function<uint64_t(int)> run;
};

std::vector<Work> Mix(const Library &lib) {
  std::vector<Work> mix;
  auto math1 = lib.Fn<double(MathErrorCode, const double *)>("__math1err");
  auto log87 = lib.Fn<double(double, int)>("__log87_err");
  auto fd_class = lib.Fn<int(double)>("_FDClass");
  auto fl_class = lib.Fn<int(ExtendedReal)>("_FLClass");
  auto sgn = lib.Fn<int(double)>("__sgn");
  mix.push_back({"__math1err", [=](int i) {
                   const double x = i * 0.5;
                   errno = 0;
                   const double r = math1(i % 2 ? 0x2041 : 0x8104, &x);
                   return Bits(r) ^ static_cast<uint64_t>(errno) << 60;
                 }});
  mix.push_back({"__log87_err", [=](int i) {
                   errno = 0;
                   const double r = log87(i % 3 ? -1.0 * i : 0.0, FUNC_LOG);
                   return Bits(r) ^ static_cast<uint64_t>(errno) << 60;
                 }});
  mix.push_back({"classification", [=](int i) {
                   const uint64_t b = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1);
                   return static_cast<uint64_t>(fd_class(Double(b)) * 100 + sgn(Double(b)) * 10 +
                                                fl_class(Extended(static_cast<uint16_t>(b >> 48), b)));
                 }});
  return mix;
}

int Decline(MathExceptionRecord *) { return 0; }  // declines, as the default does: results stay the same

class Threads : public BuildTest {};

TEST_P(Threads, EveryThreadGetsTheSingleThreadedResult) {
  constexpr int kThreads = 16, kCalls = 300;
  const std::vector<Work> mix = Mix(lib());

  // The default handler writes a line per report; keep them out of the test output.
  fflush(stderr);
  const int saved = dup(2);
  FILE *null = fopen("/dev/null", "w");
  ASSERT_NE(null, nullptr);
  dup2(fileno(null), 2);

  std::vector<std::vector<uint64_t>> expected(mix.size(), std::vector<uint64_t>(kCalls));
  for (size_t w = 0; w < mix.size(); ++w)
    for (int i = 0; i < kCalls; ++i) expected[w][i] = mix[w].run(i);

  auto set_handler = lib().Fn<void(MathHandler)>("_set_matherr");
  std::atomic<bool> done{false};
  std::thread installer([&] {
    while (!done.load()) {
      set_handler(&Decline);
      set_handler(nullptr);
    }
  });
  std::atomic<int> mismatches{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i)
        for (size_t w = 0; w < mix.size(); ++w) {
          const int k = (i + t * 17) % kCalls;
          if (mix[w].run(k) != expected[w][k]) ++mismatches;
        }
    });
  for (auto &w : workers) w.join();
  done = true;
  installer.join();

  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(null);
  EXPECT_EQ(mismatches.load(), 0);
}

NUMERICS_INSTANTIATE_BUILDS(Threads);

}  // namespace
}  // namespace numerics_test
