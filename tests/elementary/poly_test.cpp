// _EvalPoly and _OddPoly: Horner's rule from the highest degree, each step a double operation.
#include "numerics_test.h"

namespace numerics_test {
namespace {

class Poly : public BuildTest {};

using PolySig = double(double, const double *, int);

TEST_P(Poly, HornerFromTheHighestDegree) {
  auto eval = lib().Fn<PolySig>("_EvalPoly");
  auto odd = lib().Fn<PolySig>("_OddPoly");
  const double c[] = {1, 2, 3};
  EXPECT_EQ(eval(2.0, c, 2), 11.0);  // 1*4 + 2*2 + 3
  EXPECT_EQ(odd(2.0, c, 2), 54.0);   // 2 * (1*16 + 2*4 + 3)
  EXPECT_EQ(eval(2.0, c, 1), 4.0);   // n = 1 uses c[0] and c[1] only
  EXPECT_EQ(odd(-3.0, c, 1), -33.0);  // -3 * (1*9 + 2)
}

// The order of the operations shows in the rounding: ((1e16*1 + 1)*1 - 1e16) is 0 in double, while
// adding the constant terms first would give 1.
TEST_P(Poly, EachStepRoundsToDouble) {
  auto eval = lib().Fn<PolySig>("_EvalPoly");
  const double c[] = {1e16, 1, -1e16};
  EXPECT_EQ(eval(1.0, c, 2), 0.0);
}

NUMERICS_INSTANTIATE_BUILDS(Poly);

}  // namespace
}  // namespace numerics_test
