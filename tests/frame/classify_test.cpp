// Classification, sign tests, the upper-half sign test, the special values and the x87 status word.
#include "numerics_test.h"

namespace numerics_test {
namespace {

// Looks up library functions by exported name through lib() and feeds them values built from raw
// bit patterns, so signed zeros, NaN payloads and odd encodings arrive exactly as listed. The
// table tests walk their cases under a trace of the bits, which names the failing row. The last
// two tests share the x87 status word, whose exception flags are sticky: each raises flags on
// purpose and ends by clearing them, so that none leak into a later test.
class Classify : public BuildTest {};

// The sgn column follows the upper 32 bits read as a signed integer, not the value:
// 0x00000000FFFFFFFF is positive yet gives 0, and -0.0 gives -1 because its upper half is
// 0x80000000. NaNs follow the same rule.
struct DoubleCase {
  uint64_t bits;
  int fd_class, fd_sign, finite, sgn;
};

TEST_P(Classify, Double) {
  const DoubleCase cases[] = {
      {0x0000000000000000, CLASS_ZERO, 0, 1, 0},
      {0x8000000000000000, CLASS_ZERO, 1, 1, -1},
      {0x0000000000000001, CLASS_DENORMAL, 0, 1, 0},   // 4.9e-324: upper half zero
      {0x8000000000000001, CLASS_DENORMAL, 1, 1, -1},
      {0x000FFFFFFFFFFFFF, CLASS_DENORMAL, 0, 1, 1},   // upper half non-zero
      {0x00000000FFFFFFFF, CLASS_DENORMAL, 0, 1, 0},   // largest value with a zero upper half
      {0x0010000000000000, CLASS_NORMAL, 0, 1, 1},
      {0x3FF0000000000000, CLASS_NORMAL, 0, 1, 1},
      {0x7FEFFFFFFFFFFFFF, CLASS_NORMAL, 0, 1, 1},
      {0xBFF0000000000000, CLASS_NORMAL, 1, 1, -1},
      {0x7FF0000000000000, CLASS_INFINITY, 0, 0, 1},
      {0xFFF0000000000000, CLASS_INFINITY, 1, 0, -1},
      {0x7FF0000000000001, CLASS_NAN, 0, 0, 1},
      {0x7FF0000100000000, CLASS_NAN, 0, 0, 1},
      {0x7FF8000000000000, CLASS_NAN, 0, 0, 1},
      {0xFFF8000000000000, CLASS_NAN, 1, 0, -1},
  };
  auto fd_class = lib().Fn<int(double)>("_FDClass");
  auto fd_sign = lib().Fn<int(double)>("_FDSign");
  auto finite1 = lib().Fn<int(double)>("_finite");
  // Both spellings are held to the same expected column, so they have to agree on every row.
  auto finite2 = lib().Fn<int(double)>("finite");
  auto sgn = lib().Fn<int(double)>("__sgn");
  for (const DoubleCase &c : cases) {
    const double x = Double(c.bits);
    SCOPED_TRACE(Hex(c.bits));
    EXPECT_EQ(fd_class(x), c.fd_class);
    EXPECT_EQ(fd_sign(x), c.fd_sign);
    EXPECT_EQ(finite1(x), c.finite);
    EXPECT_EQ(finite2(x), c.finite);
    EXPECT_EQ(sgn(x), c.sgn);
  }
}

// The rows sit on the edges of the exponent field: 0x807FFFFF is the largest negative denormal and
// 0x00800000 the smallest positive normal. The sign is bit 31 even for a NaN, hence 1 for
// 0xFFC00000.
TEST_P(Classify, Float) {
  const struct {
    uint32_t bits;
    int fs_class, fs_sign;
  } cases[] = {
      {0x00000000, CLASS_ZERO, 0},     {0x80000000, CLASS_ZERO, 1},     {0x00000001, CLASS_DENORMAL, 0},
      {0x807FFFFF, CLASS_DENORMAL, 1}, {0x00800000, CLASS_NORMAL, 0},   {0x7F7FFFFF, CLASS_NORMAL, 0},
      {0x7F800000, CLASS_INFINITY, 0}, {0xFF800000, CLASS_INFINITY, 1}, {0x7F800001, CLASS_NAN, 0},
      {0x7FC00000, CLASS_NAN, 0},      {0xFFC00000, CLASS_NAN, 1},
  };
  auto fs_class = lib().Fn<int(float)>("_FSClass");
  auto fs_sign = lib().Fn<int(float)>("_FSSign");
  for (const auto &c : cases) {
    SCOPED_TRACE(Hex(c.bits));
    EXPECT_EQ(fs_class(Float(c.bits)), c.fs_class);
    EXPECT_EQ(fs_sign(Float(c.bits)), c.fs_sign);
  }
}

TEST_P(Classify, Extended) {
  const struct {
    // Sign in bit 15 and the biased exponent in the low 15 bits: 0xBFFF is a negative number with
    // exponent 0x3FFF.
    uint16_t se;
    uint64_t sig;
    int fl_class, fl_sign;
  } cases[] = {
      {0x0000, 0x0000000000000000, CLASS_ZERO, 0},
      {0x8000, 0x0000000000000000, CLASS_ZERO, 1},
      {0x0000, 0x0000000000000001, CLASS_DENORMAL, 0},
      {0x0000, 0x8000000000000000, CLASS_DENORMAL, 0},  // pseudo-denormal
      {0x0001, 0x0000000000000000, CLASS_NORMAL, 0},    // unnormal: integer bit clear
      {0x3FFF, 0x8000000000000000, CLASS_NORMAL, 0},
      {0xBFFF, 0x8000000000000000, CLASS_NORMAL, 1},
      {0x7FFE, 0xFFFFFFFFFFFFFFFF, CLASS_NORMAL, 0},
      {0x7FFF, 0x8000000000000000, CLASS_INFINITY, 0},
      {0xFFFF, 0x8000000000000000, CLASS_INFINITY, 1},
      {0x7FFF, 0x0000000000000000, CLASS_NAN, 0},       // pseudo-infinity
      {0x7FFF, 0xC000000000000000, CLASS_NAN, 0},
      {0xFFFF, 0x4000000000000000, CLASS_NAN, 1},       // pseudo-NaN
  };
  auto fl_class = lib().Fn<int(ExtendedReal)>("_FLClass");
  auto fl_sign = lib().Fn<int(ExtendedReal)>("_FLSign");
  for (const auto &c : cases) {
    SCOPED_TRACE(Hex(c.se) + ":" + Hex(c.sig));
    // Exponent 0 with any non-zero significand counts as denormal, and the top exponent is
    // infinity only with the significand 0x8000000000000000. Anything else there is a NaN,
    // including a zero significand.
    EXPECT_EQ(fl_class(Extended(c.se, c.sig)), c.fl_class);
    EXPECT_EQ(fl_sign(Extended(c.se, c.sig)), c.fl_sign);
  }
}

TEST_P(Classify, SpecialValuesHaveTheirBitPatterns) {
  // Compared as bits because a NaN is unequal even to itself.
  EXPECT_EQ(Bits(lib().Data<float>("__f_infinity")), 0x7F800000u);
  EXPECT_EQ(Bits(lib().Data<float>("__f_posqnan")), 0x7FC00000u);
  EXPECT_EQ(Bits(lib().Data<double>("__d_infinity")), 0x7FF0000000000000u);
  EXPECT_EQ(Bits(lib().Data<double>("__d_posqnan")), 0x7FF8000000000000u);
  // The __ld_ symbols are read as 64-bit doubles and hold the same patterns as the __d_ pair.
  EXPECT_EQ(Bits(lib().Data<double>("__ld_infinity")), 0x7FF0000000000000u);
  EXPECT_EQ(Bits(lib().Data<double>("__ld_posqnan")), 0x7FF8000000000000u);
}

// 0.0 / 0.0 on the x87 raises invalid (status word bit 0) and 1.0 / 0.0 zero-divide (bit 2).
void RaiseX87InvalidAndZeroDivide() {
  // Each fstp drops the quotient, so the register stack ends at the depth it started from. Operand
  // order matters in the second division, since 0 / 1 would raise nothing.
  __asm__ volatile("fldz\n\tfldz\n\tfdivrp\n\tfstp %%st(0)\n\tfld1\n\tfldz\n\tfdivrp\n\tfstp %%st(0)" ::: "st");
}

TEST_P(Classify, Clear87ReturnsTheFlagsOnceThenClear) {
  auto status = lib().Fn<unsigned()>("_status87");
  auto clear = lib().Fn<unsigned()>("_clear87");
  // Starts from a known state, because flags left by earlier x87 work would spoil the exact
  // comparison below.
  clear();
  RaiseX87InvalidAndZeroDivide();
  // 0x3F keeps the six exception flags and drops the condition codes and stack top, which vary.
  // Invalid (1) plus zero-divide (4) gives 5.
  EXPECT_EQ(status() & 0x3F, 0x05u);
  EXPECT_EQ(status() & 0x3F, 0x05u) << "_status87 changes nothing";
  EXPECT_EQ(clear() & 0x3F, 0x05u);
  // 0xBF adds the summary bit 0x80 to the six flags and leaves bit 6 out.
  EXPECT_EQ(clear() & 0xBF, 0u) << "exception flags and summary clear";
  EXPECT_EQ(status() & 0x3F, 0u);
}

TEST_P(Classify, StatusWordIsZeroWithoutX87StatusFlag) {
  // A reference into the library's own data: a write here affects its later calls, so the old
  // value must be put back.
  unsigned char &flag = *static_cast<unsigned char *>(lib().RuntimeSymbol("__8087"));
  const unsigned char saved = flag;
  // Raised while the flag still has its old value, so that the zeros below can't come from an
  // empty status word.
  RaiseX87InvalidAndZeroDivide();
  flag = 0;
  EXPECT_EQ(lib().Fn<unsigned()>("_status87")(), 0u);
  EXPECT_EQ(lib().Fn<unsigned()>("_clear87")(), 0u);
  // Restored before the last call, which then both proves the flags survived and clears them for
  // the next test.
  flag = saved;
  EXPECT_EQ(lib().Fn<unsigned()>("_clear87")() & 0x3F, 0x05u) << "_clear87 did nothing while the flag was 0";
}

NUMERICS_INSTANTIATE_BUILDS(Classify);

}  // namespace
}  // namespace numerics_test
