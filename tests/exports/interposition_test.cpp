// A program that defines its own _matherr and __math2err, and has the system's libm loaded before the
// library, still gets the library's own reporting from __math1err: the library's internal calls never
// go through its dynamic symbol table.
#include <cerrno>
#include <cmath>

#include "numerics_test.h"

extern "C" {
int interposed_calls = 0;
__attribute__((visibility("default"))) double _matherr(void *) { ++interposed_calls; return 99.0; }
__attribute__((visibility("default"))) double __math2err(int, const double *, const double *) {
  ++interposed_calls;
  return 98.0;
}
}

namespace numerics_test {
namespace {

class Interposition : public BuildTest {};

TEST_P(Interposition, Math1ErrUsesTheLibrarysOwnReporters) {
  volatile double y = 1.0;
  ASSERT_NEAR(std::exp(y), 2.718281828, 1e-9) << "the system's libm is loaded and in use";
  const double x = 2.0;
  double result = 1;
  Outcome o = Observe([&] { result = lib().Fn<double(MathErrorCode, const double *)>("__math1err")(0x2041, &x); });
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(o.message, "Domain error in acos\n");
  EXPECT_EQ(o.error, EDOM);
  EXPECT_EQ(interposed_calls, 0);
}

NUMERICS_INSTANTIATE_BUILDS(Interposition);

}  // namespace
}  // namespace numerics_test
