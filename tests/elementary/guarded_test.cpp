// With bit 0 of __chipbug set, the kernels take the runtime's guarded operations for the final divisions
// of sine/cosine and tangent, the tangent's FPTAN and the arctangent's FPATAN, and nothing else. This
// program defines the three guarded operations itself (exported, so the libraries bind to them), counts
// the calls and forwards each to the runtime of the library under test.
//
// x86_64 only: on i386 the two runtimes take these operations under different conventions, so one
// interposer cannot serve both builds.
#include "numerics_test.h"

#if defined(__x86_64__)

namespace {

struct Calls {
  int fdiv = 0, fptan = 0, fpatan = 0;
  int last_operation = 0;
};
Calls calls;

using FdivFn = long double (*)(int, long double, long double);
using FpatanFn = long double (*)(long double, long double);
using FptanFn = long double (*)(long double);
FdivFn real_fdiv;
FpatanFn real_fpatan;
FptanFn real_fptan;

}  // namespace

extern "C" {

long double __fdiv_fpr(int operation, long double top, long double second) {
  ++calls.fdiv;
  calls.last_operation = operation;
  return real_fdiv(operation, top, second);
}

long double __fpatan_wrap(long double y, long double x) {
  ++calls.fpatan;
  return real_fpatan(y, x);
}

long double __fptan_chk(long double x) {
  ++calls.fptan;
  return real_fptan(x);
}

}  // extern "C"

namespace numerics_test {
namespace {

class Guarded : public BuildTest {
 protected:
  void SetUp() override {
    real_fdiv = reinterpret_cast<FdivFn>(lib().RuntimeSymbol("__fdiv_fpr"));
    real_fpatan = reinterpret_cast<FpatanFn>(lib().RuntimeSymbol("__fpatan_wrap"));
    real_fptan = reinterpret_cast<FptanFn>(lib().RuntimeSymbol("__fptan_chk"));
    ASSERT_NE(reinterpret_cast<void *>(real_fdiv), reinterpret_cast<void *>(&__fdiv_fpr));
  }
  void TearDown() override { lib().chipbug() = 0; }

  // The calls one kernel call makes, with the flag as given; its result must not depend on the flag.
  Calls Run(const char *kernel, double x, unsigned char flag) {
    auto f = lib().Fn<double(double)>(kernel);
    lib().chipbug() = 0;
    const double plain = f(x);
    lib().chipbug() = flag;
    calls = Calls{};
    const double result = f(x);
    const Calls seen = calls;
    lib().chipbug() = 0;
    EXPECT_EQ(Bits(result), Bits(plain)) << kernel << "(" << x << ")";
    return seen;
  }
};

TEST_P(Guarded, EachKernelUsesExactlyItsGuardedSteps) {
  const struct {
    const char *kernel;
    double x;
    int fdiv, fptan, fpatan, operation;
  } cases[] = {
      {"__sin87", 1.0, 1, 0, 0, 13},  // t / s; its FPTAN is never replaced
      {"__cos87", 1.0, 1, 0, 0, 13},  // 1 / s
      {"__tan87", 0.5, 1, 1, 0, 13},  // t / 1
      {"__tan87", 1.0, 1, 1, 0, 15},  // cotangent: 1 / t
      {"__atan87", 0.5, 0, 0, 1, 0},
      {"__atan87", 2.0, 0, 0, 1, 0},  // pi/2 - FPATAN(1, x); the division of pi by 2 is not replaced
      {"__exp87", 1.5, 0, 0, 0, 0},
      {"__log87", 1.5, 0, 0, 0, 0},
      {"__sqrt87", 1.5, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.kernel) + "(" + std::to_string(c.x) + ")");
    const Calls guarded = Run(c.kernel, c.x, 1);
    EXPECT_EQ(guarded.fdiv, c.fdiv);
    EXPECT_EQ(guarded.fptan, c.fptan);
    EXPECT_EQ(guarded.fpatan, c.fpatan);
    if (c.fdiv) {
      EXPECT_EQ(guarded.last_operation, c.operation);
    }
    // Only bit 0 counts.
    const Calls other_bits = Run(c.kernel, c.x, 0xFE);
    EXPECT_EQ(other_bits.fdiv + other_bits.fptan + other_bits.fpatan, 0);
  }
}

NUMERICS_INSTANTIATE_BUILDS(Guarded);

}  // namespace
}  // namespace numerics_test

#else

TEST(Guarded, InterposersNeedOneConventionForBothBuilds) { GTEST_SKIP() << "x86_64 only"; }

#endif
