// The x87 kernels on true values (each expected result is the argument's function value rounded to
// double; for huge arguments of sine and cosine, the value of the argument reduced by the kernels' 64-bit
// pi/4), their special operands, the guarded operations, and the exponential's control-word discipline.
#include <cerrno>

#include "elementary_cases.h"

namespace numerics_test {
namespace {

class X87Kernels : public BuildTest {};

constexpr DoubleCase kKernelCases[] = {
    {"__sin87", 0x0000000000000000, 0x0000000000000000},
    {"__sin87", 0x8000000000000000, 0x8000000000000000},
    {"__sin87", 0x3FE0000000000000, 0x3FDEAEE8744B05F0},  // 0.5
    {"__sin87", 0x4000000000000000, 0x3FED18F6EAD1B446},  // 2: octant 2, cosine of the remainder
    {"__sin87", 0xC004000000000000, 0xBFE326AF0DCFCAB1},  // -2.5: odd octant, reflected
    {"__sin87", 0x401C000000000000, 0x3FE50608C26D0A08},  // 7: k >= 4
    // 1e22 and 1e300 take many FPREM rounds; the result is the sine of the argument reduced by the 64-bit
    // pi/4 (the true sines are -0.8522 and -0.8179).
    {"__sin87", 0x4480F0CF064DD592, 0x3FDD9B73BA325F82},
    {"__sin87", 0xC480F0CF064DD592, 0xBFDD9B73BA325F82},
    {"__sin87", 0x7E37E43C8800759C, 0x3FEF53FB24FBE69A},
    {"__sin87", 0x7FF0000000000000, 0xFFF8000000000000},  // invalid remainder: the default NaN, octant 0
    {"__sin87", 0xFFF0000000000000, 0x7FF8000000000000},  // |x| = +infinity, octant 4: negated
    {"__sin87", 0x7FF8000000000000, 0x7FF8000000000000},
    {"__sin87", 0xFFF8000000000000, 0xFFF8000000000000},
    {"__tan87", 0x7FF8000000000000, 0x7FF8000000000000},
    {"__cos87", 0x0000000000000000, 0x3FF0000000000000},
    {"__cos87", 0x4000000000000000, 0xBFDAA22657537205},  // 2
    {"__cos87", 0xC004000000000000, 0xBFE9A2F7EF858B7D},  // -2.5: cosine is even
    {"__cos87", 0x4480F0CF064DD592, 0xBFEC5EB3B785C369},  // 1e22
    {"__cos87", 0xC480F0CF064DD592, 0xBFEC5EB3B785C369},
    {"__cos87", 0x7FF0000000000000, 0xFFF8000000000000},
    {"__cos87", 0xFFF0000000000000, 0xFFF8000000000000},
    {"__cos87", 0x7FF8000000000000, 0x7FF8000000000000},
    // The double nearest pi/2 lies 565 units of 2^-63 below the 80-bit pi/2: its cotangent, 1.6325e16.
    {"__tan87", 0x3FF921FB54442D18, 0x434CFF8C01CFF8C0},
    {"__tan87", 0x3FF0000000000000, 0x3FF8EB245CBEE3A6},  // 1: above pi/4, cotangent of pi/2 - 1
    {"__tan87", 0x4000000000000000, 0xC0017AF62E0950F8},  // 2: above pi/2, negated
    {"__tan87", 0xC059000000000000, 0x3FE2CA74D62B5D38},  // -100
    {"__tan87", 0x8000000000000000, 0x8000000000000000},
    {"__tan87", 0x7FF0000000000000, 0xFFF8000000000000},
    {"__tan87", 0xFFF0000000000000, 0x7FF8000000000000},
    {"__atan87", 0x3FF0000000000000, 0x3FE921FB54442D18},  // 1: the |x| >= 1 branch, pi/4
    {"__atan87", 0xFFF0000000000000, 0xBFF921FB54442D18},  // -infinity: -pi/2
    {"__atan87", 0x3FE0000000000000, 0x3FDDAC670561BB4F},  // 0.5
    {"__atan87", 0xC008000000000000, 0xBFF3FC176B7A8560},  // -3
    {"__atan87", 0x7E37E43C8800759C, 0x3FF921FB54442D18},  // 1e300
    {"__atan87", 0x01A56E1FC2F8F359, 0x01A56E1FC2F8F359},  // 1e-300: the argument itself
    {"__exp87", 0xC0D6760000000000, 0x0000000000000000},   // -23000: y below -32767
    {"__exp87", 0x0000000000000000, 0x3FF0000000000000},   // f is 0: 2^0
    {"__exp87", 0x3FF0000000000000, 0x4005BF0A8B145769},   // e
    {"__exp87", 0xBFF0000000000000, 0x3FD78B56362CEF38},
    {"__exp87", 0x40862E3D70A3D70A, 0x7FEFE9CE5C4C52B4},   // 709.78
    {"__exp87", 0x4086300000000000, 0x7FF0000000000000},   // 710: beyond double, masked overflow
    {"__exp87", 0x40E3880000000000, 0x7FF0000000000000},   // 40000: the 16-bit store overflows
    {"__exp87", 0xC087480000000000, 0x0000000000000001},   // -745: the smallest denormal
    {"__exp87", 0xC086280000000000, 0x0008BFE55DE02338},   // -709: a denormal result
    {"__exp87", 0xFFF0000000000000, 0x0000000000000000},
    {"__exp87", 0x7FF8000000000000, 0x7FF0000000000000},   // NaN: n = y = 32767, so 2^32767
    {"__log87", 0x3FF0000000000000, 0x0000000000000000},
    {"__log87", 0x4000000000000000, 0x3FE62E42FEFA39EF},
    {"__log87", 0x0000000000000001, 0xC0874385446D71C3},   // the smallest denormal
    {"__log87", 0x0000000000000000, 0xFFF0000000000000},
    {"__log87", 0xBFF0000000000000, 0xFFF8000000000000},
    {"__sqrt87", 0x4000000000000000, 0x3FF6A09E667F3BCD},
    {"__sqrt87", 0x4010000000000000, 0x4000000000000000},
    {"__sqrt87", 0x0000000000000001, 0x1E60000000000000},  // 2^-537
    {"__sqrt87", 0xBFF0000000000000, 0xFFF8000000000000},
};

TEST_P(X87Kernels, TrueValuesAndSpecialOperands) {
  // The kernels do not look at __real87.
  for (Path path : {Path::X87, Path::Soft}) {
    SCOPED_TRACE(PathName(path));
    PathScope scope(lib(), path);
    RunDoubleCases(lib(), kKernelCases);
  }
}

// With the FDIV flaw flagged, the guarded operations give the same results.
TEST_P(X87Kernels, GuardedOperationsGiveTheSameResults) {
  unsigned char &chipbug = lib().chipbug();
  chipbug = 1;
  RunDoubleCases(lib(), kKernelCases);
  chipbug = 0;
}

TEST_P(X87Kernels, SineIsOddAndCosineEven) {
  auto sin87 = lib().Fn<double(double)>("__sin87");
  auto cos87 = lib().Fn<double(double)>("__cos87");
  for (double x : {1e-300, 0.1, 0.7853981633974483, 1.0, 3.14159, 4.0, 100.0, 12345.678, 1e10, 1e200}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Bits(sin87(-x)), Bits(-sin87(x)));
    EXPECT_EQ(Bits(cos87(-x)), Bits(cos87(x)));
  }
}

// The kernels check nothing and report nothing, whatever the argument.
TEST_P(X87Kernels, ReportNothing) {
  for (const char *name : {"__sin87", "__cos87", "__tan87", "__exp87", "__log87", "__sqrt87"}) {
    auto f = lib().Fn<double(double)>(name);
    for (double x : {-1.0, 0.0, 1e22, 1e300, -1e300, __builtin_inf()}) {
      const Outcome o = Observe([&] { f(x); });
      EXPECT_EQ(o.message, "") << name << "(" << x << ")";
      EXPECT_EQ(o.error, 0) << name << "(" << x << ")";
    }
  }
}

uint16_t ControlWord() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

void SetControlWord(uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

// The exponential rounds down for its one FRNDINT and hands the caller's control word back; everything
// else runs under the caller's control, so rounding up shows in the result.
TEST_P(X87Kernels, ExponentialRestoresTheCallersControlWord) {
  auto exp87 = lib().Fn<double(double)>("__exp87");
  const uint16_t saved = ControlWord();
  const uint16_t caller[] = {0x037F, 0x0B7F /* round up */, 0x027F /* 53-bit precision */, 0x0F7F /* toward 0 */};
  for (uint16_t cw : caller) {
    SetControlWord(cw);
    const double e = exp87(1.0);
    const double fractional = exp87(-2.5);
    const uint16_t after = ControlWord();
    SetControlWord(saved);
    EXPECT_EQ(after, cw) << Hex(cw);
    const uint64_t expected_e = (cw & 0x0C00) == 0x0800 ? 0x4005BF0A8B14576A : 0x4005BF0A8B145769;
    EXPECT_EQ(Hex(Bits(e)), Hex(expected_e)) << "control word " << Hex(cw);
    EXPECT_GT(fractional, 0.0820849986238) << Hex(cw);  // e^-2.5 = 0.0820849986238988
    EXPECT_LT(fractional, 0.0820849986239) << Hex(cw);
  }
}

// The 16-bit store overflow raises the x87 invalid flag, which the caller sees in the status word.
TEST_P(X87Kernels, ExponentialStoreOverflowShowsInTheStatusWord) {
  auto clear = lib().Fn<unsigned()>("_clear87");
  auto exp87 = lib().Fn<double(double)>("__exp87");
  clear();
  exp87(1.0);
  EXPECT_EQ(clear() & 0x01, 0u) << "no invalid operation for an ordinary argument";
  exp87(40000.0);
  EXPECT_EQ(clear() & 0x01, 1u);
}

NUMERICS_INSTANTIATE_BUILDS(X87Kernels);

}  // namespace
}  // namespace numerics_test
