// Shared pieces of the complex intrinsics' tests: the signatures, complex values as bit patterns, and a
// call that checks the calling sequence (the result goes into the caller's area, whose address comes back).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "numerics_test.h"

namespace numerics_test {

using CD = ComplexDouble;
using CF = ComplexFloat;
using CDBinary = CD *(CD *, CD, CD);
using CFBinary = CF *(CF *, CF, CF);
using CDUnary = CD *(CD *, CD);
using CDPowI = CD *(CD *, CD, int);
using CFPowI = CF *(CF *, CF, int);

// Complex values as bit patterns, real part first. kAnyNaN in an expectation accepts every NaN.
struct DBits {
  uint64_t re, im;
};
struct FBits {
  uint32_t re, im;
};
constexpr uint64_t kAnyNaN = 0x7FF8000000000000;
constexpr uint32_t kAnyNaNF = 0x7FC00000;

inline CD ToComplex(DBits b) { return CD{Double(b.re), Double(b.im)}; }
inline CF ToComplex(FBits b) { return CF{Float(b.re), Float(b.im)}; }

inline bool PartMatches(double got, uint64_t want) {
  return want == kAnyNaN ? std::isnan(got) : Bits(got) == want;
}
inline bool PartMatches(float got, uint32_t want) {
  return want == kAnyNaNF ? std::isnan(got) : Bits(got) == want;
}

inline std::string Show(CD z) { return "(" + Hex(Bits(z.re)) + ", " + Hex(Bits(z.im)) + ")"; }
inline std::string Show(CF z) { return "(" + Hex(Bits(z.re)) + ", " + Hex(Bits(z.im)) + ")"; }

template <class Complex, class Want>
void ExpectBits(Complex got, Want want) {
  EXPECT_TRUE(PartMatches(got.re, want.re) && PartMatches(got.im, want.im))
      << "got " << Show(got) << ", want (" << Hex(want.re) << ", " << Hex(want.im) << ")";
}

// The reference: the compiler's complex arithmetic in long double (64-bit significands on x86).
using LongComplex = _Complex long double;
inline LongComplex Long(CD z) {
  LongComplex w;
  __real__ w = z.re;
  __imag__ w = z.im;
  return w;
}

// Calls a complex-valued intrinsic into an area filled with a NaN pattern and checks that the returned
// pointer is the area's address.
template <class Complex, class... A>
Complex Call(const Function<Complex *(Complex *, A...)> &fn, A... args) {
  Complex area;
  std::memset(&area, 0xA5, sizeof area);
  Complex *returned = fn(&area, args...);
  EXPECT_EQ(returned, &area) << "the result area's address is returned";
  return area;
}

}  // namespace numerics_test
