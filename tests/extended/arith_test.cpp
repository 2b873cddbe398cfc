// The 80-bit arithmetic entries on tables of bit patterns: special operands, zeros, alignment and
// rounding on the extension word, normalisation into denormals, overflow, the truncated quotient and
// the raisers; the comparison; ten-byte results and operand aliasing.
#include "numerics_test.h"

namespace numerics_test {
namespace {

// Frequent operands: sign/exponent word, significand.
constexpr uint64_t kOne = 0x8000000000000000;  // significand of every power of two
constexpr uint16_t kNaNSe = 0xFFFF;
constexpr uint64_t kNaNSig = 0xC000000000000000;  // the default NaN

struct BinaryCase {
  uint16_t a_se;
  uint64_t a_sig;
  uint16_t b_se;
  uint64_t b_sig;
  uint16_t r_se;
  uint64_t r_sig;
  unsigned raised;  // CRUNTIME_* flags the call must record (and no others)
};

std::string Text(uint16_t se, uint64_t sig) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", se, static_cast<unsigned long long>(sig));
  return text;
}

std::string Text(const ExtendedReal &x) { return Text(SignExponent(x), Significand(x)); }

class Ext80Arith : public BuildTest {
 protected:
  using PointerOp = void(const ExtendedReal *, const ExtendedReal *, ExtendedReal *);
  using ValueOp = ExtendedReal(unsigned long long, unsigned, unsigned long long, unsigned);

  // Runs every case through the pointer entry and, where there is one, the value-level entry (and for
  // the addition the entry with b by value).
  void Run(const char *pointer_name, const char *value_name, const std::vector<BinaryCase> &cases) {
    auto pointer_op = lib().Fn<PointerOp>(pointer_name);
    for (const BinaryCase &c : cases) {
      const ExtendedReal a = Extended(c.a_se, c.a_sig), b = Extended(c.b_se, c.b_sig);
      const std::string expected = Text(c.r_se, c.r_sig);
      SCOPED_TRACE(Text(a) + " " + pointer_name + " " + Text(b));
      ExtendedReal r;
      lib().ClearRaised();
      pointer_op(&a, &b, &r);
      EXPECT_EQ(Text(r), expected);
      EXPECT_EQ(lib().Raised(), c.raised);
      if (value_name) {
        lib().ClearRaised();
        // Only the low 16 bits of a sign/exponent argument count.
        const ExtendedReal v = lib().Fn<ValueOp>(value_name)(c.a_sig, 0xA5A50000u | c.a_se, c.b_sig, 0x5A5A0000u | c.b_se);
        EXPECT_EQ(Text(v), expected) << value_name;
        EXPECT_EQ(lib().Raised(), c.raised) << value_name;
      }
      if (std::string(pointer_name) == "__FLDA") {
        lib().Fn<void(const ExtendedReal *, ExtendedReal, ExtendedReal *)>("__FLDAC")(&a, b, &r);
        EXPECT_EQ(Text(r), expected) << "__FLDAC";
      }
    }
  }
};

TEST_P(Ext80Arith, AddSpecialOperandsAndZeros) {
  Run("__FLDA", "___LDA",
      {
          {0x7FFF, kOne, 0x7FFF, kOne, 0x7FFF, kOne, 0},              // inf + inf
          {0x7FFF, kOne, 0xFFFF, kOne, kNaNSe, kNaNSig, 0},           // inf + (-inf): default NaN
          {0x7FFF, 0xC000000000000001, 0xFFFF, 0xC000000000000002, 0xFFFF, 0xC000000000000002, 0},  // larger NaN
          {0xFFFF, 0xC000000000000005, 0x7FFF, 0xC000000000000005, 0xFFFF, 0xC000000000000005, 0},  // equal: a
          {0x7FFF, kOne, 0xFFFF, 0xC000000000000000, 0xFFFF, 0xC000000000000000, 0},  // NaN beats infinity
          {0x7FFF, 0x8000000000000001, 0x3FFF, kOne, 0x7FFF, 0x8000000000000001, 0},  // signalling NaN kept
          {0xFFFF, kOne, 0x3FFF, kOne, 0xFFFF, kOne, 0},              // -inf + 1
          {0x3FFF, kOne, 0xFFFF, kOne, 0xFFFF, kOne, 0},              // 1 + (-inf)
          {0x3FFF, kOne, 0x7FFF, 0x8000000000000001, 0x7FFF, 0x8000000000000001, 0},
          {0x8000, 0, 0x8000, 0, 0x0000, 0, 0},                       // (-0) + (-0) = +0
          {0x8000, 0, 0xC001, 0xA000000000000000, 0xC001, 0xA000000000000000, 0},  // -0 + -5
          {0x4001, 0xA000000000000000, 0x8000, 0, 0x4001, 0xA000000000000000, 0},  // 5 + -0
          {0x0000, 0x0000000000000001, 0x0000, 0, 0x0000, 0x0000000000000001, 0},  // denormal + 0
          {0x4000, 0xC000000000000000, 0xC000, 0xC000000000000000, 0x0000, 0, 0},  // 3 + (-3) = +0
          {0x8000, 0x0000000000000003, 0x0000, 0x0000000000000003, 0x0000, 0, 0},
      });
}

TEST_P(Ext80Arith, SubtractSpecialOperandsAndZeros) {
  Run("__FLDS", nullptr,
      {
          {0x7FFF, kOne, 0x7FFF, kOne, kNaNSe, kNaNSig, 0},           // inf - inf: default NaN
          {0x7FFF, kOne, 0xFFFF, kOne, 0x7FFF, kOne, 0},              // inf - (-inf) = inf
          {0xFFFF, kOne, 0x7FFF, kOne, 0xFFFF, kOne, 0},              // -inf - inf = -inf
          {0x7FFF, 0xC000000000000005, 0xFFFF, 0xC000000000000005, 0xFFFF, 0xC000000000000005, 0},  // equal: b
          {0x7FFF, 0xC000000000000009, 0xFFFF, 0xC000000000000005, 0x7FFF, 0xC000000000000009, 0},
          {0x3FFF, kOne, 0x7FFF, kOne, 0xFFFF, kOne, 0},              // 1 - inf = -inf
          {0x3FFF, kOne, 0xFFFF, 0xC000000000000001, 0xFFFF, 0xC000000000000001, 0},  // NaN b unchanged
          {0x7FFF, kOne, 0x3FFF, kOne, 0x7FFF, kOne, 0},
          {0x4000, 0xC000000000000000, 0x4000, 0xC000000000000000, 0x0000, 0, 0},  // 3 - 3 = +0
          {0x8000, 0, 0x0000, 0, 0x0000, 0, 0},                       // -0 - 0 = +0
          {0x0000, 0, 0x4001, 0xA000000000000000, 0xC001, 0xA000000000000000, 0},  // 0 - 5 = -5
          {0x4001, 0xA000000000000000, 0x0000, 0, 0x4001, 0xA000000000000000, 0},  // 5 - 0 = 5
          {0xC001, 0xA000000000000000, 0x8000, 0, 0xC001, 0xA000000000000000, 0},  // -5 - (-0) = -5
      });
}

TEST_P(Ext80Arith, AddAlignsRoundsAndNormalises) {
  Run("__FLDA", "___LDA",
      {
          {0x3FFF, kOne, 0x3FB9, kOne, 0x3FFF, kOne, 0},              // 1 + 2^-70 = 1 (d above 64)
          {0x3FFF, kOne, 0xBFBD, kOne, 0x3FFF, kOne, 0},              // 1 - 2^-66 = 1
          // d = 65 leaves L unchanged even where rounding the exact 1 - 1.5 x 2^-65 would not.
          {0x3FFF, kOne, 0xBFBE, 0xC000000000000000, 0x3FFF, kOne, 0},
          {0x3FFF, kOne, 0x3FBF, kOne, 0x3FFF, kOne, 0},              // 1 + 2^-64: tie, stays even
          {0x3FFF, kOne, 0x3FBF, 0xC000000000000000, 0x3FFF, 0x8000000000000001, 0},  // 1 + 1.5 x 2^-64
          {0x3FFF, 0x8000000000000001, 0x3FBF, kOne, 0x3FFF, 0x8000000000000002, 0},  // tie, odd: up
          {0x3FFF, kOne, 0xBFBF, kOne, 0x3FFE, 0xFFFFFFFFFFFFFFFF, 0},  // 1 - 2^-64, exact
          // d = 64 with more than 32 bits shifted out: the OR of the low ones in the extension's lowest
          // bit turns a false tie into a value above (sum) or below (difference) the midpoint.
          {0x3FFF, kOne, 0x3FBF, 0x8000000000000001, 0x3FFF, 0x8000000000000001, 0},
          {0x3FFF, 0x8000000000000002, 0xBFBF, 0x8000000000000001, 0x3FFF, 0x8000000000000001, 0},
          {0x3FFF, 0xFFFFFFFFFFFFFFFF, 0x3FBF, kOne, 0x4000, kOne, 0},  // rounding carries out
          {0x3FFF, 0xC000000000000000, 0x3FFF, 0xC000000000000000, 0x4000, 0xC000000000000000, 0},  // carry
          {0x3FFF, kOne, 0x3FFF, kOne, 0x4000, kOne, 0},  // 1 + 1: the carry leaves nothing below it
          {0x3FFF, 0xC000000000000001, 0x3FFF, 0x8000000000000000, 0x4000, 0xA000000000000000, 0},  // tie
          {0x3FFF, 0xC000000000000003, 0x3FFF, 0x8000000000000000, 0x4000, 0xA000000000000002, 0},  // tie
          {0x4000, kOne, 0xC000, 0xC000000000000000, 0xBFFF, kOne, 0},  // 2 - 3 = -1
          {0x4000, 0xC000000000000000, 0xC000, kOne, 0x3FFF, kOne, 0},  // 3 - 2 = 1
          {0x7FFE, 0xFFFFFFFFFFFFFFFF, 0x7FFE, 0xFFFFFFFFFFFFFFFF, 0x7FFF, kOne, 0},  // overflow
          {0x7FFE, 0xFFFFFFFFFFFFFFFF, 0x7FBE, kOne, 0x7FFF, kOne, 0},  // overflow by rounding
          {0xFFFE, 0xFFFFFFFFFFFFFFFF, 0xFFBE, kOne, 0xFFFF, kOne, 0},
          // Denormals: sums are exact; a result below 2^-16382 keeps exponent field 0.
          {0x0000, 0x0000000000000001, 0x0000, 0x0000000000000001, 0x0000, 0x0000000000000002, 0},
          {0x0000, 0x4000000000000000, 0x0000, 0x4000000000000000, 0x0001, kOne, 0},
          {0x0001, kOne, 0x8000, 0x0000000000000001, 0x0000, 0x7FFFFFFFFFFFFFFF, 0},
          {0x0002, kOne, 0x8001, 0x8000000000000001, 0x0000, 0x7FFFFFFFFFFFFFFF, 0},
          {0x0001, 0x8000000000000003, 0x8001, kOne, 0x0000, 0x0000000000000003, 0},
          {0x0001, kOne, 0x0000, 0x0000000000000001, 0x0001, 0x8000000000000001, 0},
          {0x0042, kOne, 0x0000, 0x0000000000000001, 0x0042, kOne, 0},  // d = 65 from a denormal
          // The short path's own turns: rounding that carries out at d = 63 (to infinity at the top of
          // the range), a carry of equal exponents, a difference that loses its integer bit, and d from
          // 32 to 63, where the bits below the extension word decide a tie.
          {0x7FFE, 0xFFFFFFFFFFFFFFFE, 0x7FBF, 0xC000000000000000, 0x7FFF, kOne, 0},
          {0x3FFF, 0xFFFFFFFFFFFFFFFE, 0x3FC0, 0xC000000000000000, 0x4000, kOne, 0},
          {0xBFFF, 0xFFFFFFFFFFFFFFFF, 0xBFFF, 0xFFFFFFFFFFFFFFFF, 0xC000, 0xFFFFFFFFFFFFFFFF, 0},
          {0x4000, kOne, 0xBFFE, kOne, 0x3FFF, 0xC000000000000000, 0},  // 2 - 0.5
          {0x3FFF, kOne, 0x3FD7, 0x8000008000000001, 0x3FFF, 0x8000000000800001, 0},  // above the tie
          {0x3FFF, kOne, 0x3FD7, 0x8000008000000000, 0x3FFF, 0x8000000000800000, 0},  // the tie: even
          {0x3FFF, kOne, 0xBFD7, 0x8000008000000001, 0x3FFE, 0xFFFFFFFFFEFFFFFF, 0},
      });
}

// Subtraction negates b: the result takes b's sign negated where b has the larger exponent.
TEST_P(Ext80Arith, SubtractNegatesTheSecondOperand) {
  Run("__FLDS", nullptr,
      {
          {0x4000, kOne, 0x3FFE, kOne, 0x3FFF, 0xC000000000000000, 0},  // 2 - 0.5 = 1.5
          {0x3FFE, kOne, 0x4000, kOne, 0xBFFF, 0xC000000000000000, 0},  // 0.5 - 2 = -1.5
          {0x3FFE, kOne, 0xC000, kOne, 0x4000, 0xA000000000000000, 0},  // 0.5 - (-2) = 2.5
          {0xBFFE, kOne, 0x4000, kOne, 0xC000, 0xA000000000000000, 0},  // -0.5 - 2 = -2.5
          {0x3FFF, kOne, 0x3FD7, 0x8000008000000001, 0x3FFE, 0xFFFFFFFFFEFFFFFF, 0},
          {0x7FBF, 0xC000000000000000, 0xFFFE, 0xFFFFFFFFFFFFFFFE, 0x7FFF, kOne, 0},  // to infinity
          {0x4000, kOne, 0x3FFF, kOne, 0x3FFF, kOne, 0},  // d = 1: the general path
      });
}

TEST_P(Ext80Arith, Multiply) {
  Run("__FLDM", "___LDM",
      {
          {0x7FFF, kOne, 0x0000, 0, kNaNSe, kNaNSig, 0},             // inf x 0
          {0x0000, 0, 0xFFFF, kOne, kNaNSe, kNaNSig, 0},             // 0 x (-inf)
          {0x7FFF, kOne, 0x8000, 0, kNaNSe, kNaNSig, 0},             // inf x (-0)
          {0xFFFF, kOne, 0xFFFF, kOne, 0x7FFF, kOne, 0},             // (-inf) x (-inf) = inf
          {0xFFFF, kOne, 0x0000, 0x0000000000000001, 0xFFFF, kOne, 0},  // -inf x denormal
          {0x3FFF, kOne, 0xFFFF, kOne, 0xFFFF, kOne, 0},             // 1 x (-inf)
          {0x7FFF, 0xC000000000000001, 0xFFFF, 0xC000000000000002, 0xFFFF, 0xC000000000000002, 0},
          {0x7FFF, 0xC000000000000003, 0xFFFF, 0xC000000000000003, 0x7FFF, 0xC000000000000003, 0},  // equal: a
          {0x7FFF, kOne, 0xFFFF, 0xC000000000000000, 0xFFFF, 0xC000000000000000, 0},
          {0x7FFF, 0x8000000000000001, 0x0000, 0, 0x7FFF, 0x8000000000000001, 0},  // NaN x 0 = NaN
          {0x3FFF, kOne, 0x7FFF, 0x8000000000000001, 0x7FFF, 0x8000000000000001, 0},
          {0xC000, kOne, 0x0000, 0, 0x0000, 0, 0},                   // (-2) x 0 = +0
          {0x8000, 0, 0xC000, kOne, 0x0000, 0, 0},
          {0x3FFF, 0x8000000000000001, 0x3FFF, 0xC000000000000000, 0x3FFF, 0xC000000000000002, 0},  // tie up
          {0x3FFF, 0x8000000000000003, 0x3FFF, 0xC000000000000000, 0x3FFF, 0xC000000000000004, 0},  // tie down
          {0x3FFF, 0xFFFFFFFFFFFFFFFF, 0x3FFF, 0xFFFFFFFFFFFFFFFF, 0x4000, 0xFFFFFFFFFFFFFFFE, 0},
          {0x4000, 0xC000000000000000, 0xC000, 0xC000000000000000, 0xC002, 0x9000000000000000, 0},  // 3 x -3
          {0x7FFE, 0xFFFFFFFFFFFFFFFF, 0x4000, kOne, 0x7FFF, kOne, 0},  // largest x 2 = inf
          {0x7FFE, kOne, 0x3FFF, kOne, 0x7FFE, kOne, 0},             // 2^16383 x 1
          {0xFFFE, kOne, 0x4000, kOne, 0xFFFF, kOne, 0},
          {0x0001, kOne, 0x3FFE, kOne, 0x0000, 0x4000000000000000, 0},  // 2^-16382 x 0.5
          {0x0001, kOne, 0x3FFD, kOne, 0x0000, 0x2000000000000000, 0},  // x 0.25
          // Denormal products drop the bits shifted out: no second rounding.
          {0x0001, 0xFFFFFFFFFFFFFFFF, 0x3FFE, kOne, 0x0000, 0x7FFFFFFFFFFFFFFF, 0},
          {0x0001, kOne, 0x3FC0, kOne, 0x0000, 0x0000000000000001, 0},  // 2^-16382 x 2^-63
          {0x8001, kOne, 0x3FBF, kOne, 0x8000, 0, 0},                // shifted out: -0
          {0x8001, kOne, 0x0001, kOne, 0x0000, 0, 0},                // far below: +0
          {0x0000, 0x0000000000000001, 0x7FFE, kOne, 0x3FC1, kOne, 0},  // 2^-16445 x 2^16383
          {0x0000, 0x0000000000000003, 0x0000, 0x4000000000000000, 0x0000, 0, 0},
          {0x0000, kOne, 0x4000, kOne, 0x0002, kOne, 0},             // pseudo-denormal: the scale of 1
          // Rounding that carries out after the shift of a product below 2^127, and a discarded half that
          // is one half but for its lowest word.
          {0x3FFF, 0xFFFFFFDE74AD64B5, 0x3FFF, 0x80000010C5A94FD8, 0x4000, kOne, 0},
          {0x5FA6, 0x97FFFFFFFFFFFFFF, 0x97FF, 0xFFFFFFFF4D446C50, 0xB7A7, 0x97FFFFFF95E0A04F, 0},
      });
}

TEST_P(Ext80Arith, Divide) {
  Run("__FLDD", "___LDD",
      {
          {0x3FFF, kOne, 0x4000, 0xC000000000000000, 0x3FFD, 0xAAAAAAAAAAAAAAAA, 0},  // 1 / 3
          {0x4000, kOne, 0x4000, 0xC000000000000000, 0x3FFE, 0xAAAAAAAAAAAAAAAA, 0},  // 2 / 3, truncated
          {0x4000, 0xC000000000000000, 0x4000, 0xC000000000000000, 0x3FFF, kOne, 0},  // 3 / 3
          {0x3FFF, 0xFFFFFFFFFFFFFFFF, 0x3FFF, 0x8000000000000001, 0x3FFF, 0xFFFFFFFFFFFFFFFD, 0},
          {0x3FFF, 0x8000000000000001, 0x3FFF, 0xFFFFFFFFFFFFFFFF, 0x3FFE, 0x8000000000000001, 0},
          {0x3FFF, kOne, 0x3FFF, 0x8000000000000001, 0x3FFE, 0xFFFFFFFFFFFFFFFE, 0},  // high words equal
          {0x0000, 0, 0xC001, 0xA000000000000000, 0x0000, 0, 0},     // 0 / (-5) = +0
          {0xC001, 0xA000000000000000, 0x7FFF, kOne, 0x8000, 0, 0},  // (-5) / inf = -0
          {0x0000, 0, 0xFFFF, kOne, 0x8000, 0, 0},                   // 0 / (-inf) = -0
          {0x3FFF, kOne, 0x0000, 0, 0x7FFF, kOne, CRUNTIME_DIVZERO},  // 1 / 0
          {0x3FFF, kOne, 0x8000, 0, 0x7FFF, kOne, CRUNTIME_DIVZERO},  // 1 / (-0)
          {0xBFFF, kOne, 0x0000, 0, 0xFFFF, kOne, CRUNTIME_DIVZERO},  // (-1) / 0
          {0x0000, 0x0000000000000001, 0x8000, 0, 0x7FFF, kOne, CRUNTIME_DIVZERO},
          {0x0000, 0, 0x0000, 0, kNaNSe, kNaNSig, CRUNTIME_INVALID},  // 0 / 0
          {0x8000, 0, 0x0000, 0, kNaNSe, kNaNSig, CRUNTIME_INVALID},
          {0x7FFF, kOne, 0x7FFF, kOne, kNaNSe, kNaNSig, 0},           // inf / inf
          {0x7FFF, kOne, 0x0000, 0, 0x7FFF, kOne, 0},                 // inf / 0, no report
          {0x7FFF, kOne, 0x8000, 0, 0xFFFF, kOne, 0},
          {0xFFFF, kOne, 0x3FFF, kOne, 0xFFFF, kOne, 0},
          {0x7FFF, 0xC000000000000001, 0x0000, 0, 0x7FFF, 0xC000000000000001, 0},  // NaN / 0, no report
          {0x7FFF, 0xC000000000000007, 0xFFFF, 0xC000000000000007, 0xFFFF, 0xC000000000000007, 0},  // equal: b
          {0x7FFF, 0xC000000000000009, 0xFFFF, 0xC000000000000007, 0x7FFF, 0xC000000000000009, 0},
          {0x7FFF, kOne, 0xFFFF, 0xC000000000000000, 0xFFFF, 0xC000000000000000, 0},
          {0x0000, 0, 0x7FFF, 0x8000000000000001, 0x7FFF, 0x8000000000000001, 0},  // 0 / NaN
          {0x7FFE, 0xFFFFFFFFFFFFFFFF, 0xBFFE, kOne, 0xFFFF, kOne, 0},  // largest / -0.5 = -inf
          {0x0001, kOne, 0x4000, kOne, 0x0000, 0x4000000000000000, 0},  // 2^-16382 / 2
          {0x0001, 0xFFFFFFFFFFFFFFFF, 0x4000, kOne, 0x0000, 0x7FFFFFFFFFFFFFFF, 0},  // bit dropped
          {0x8001, kOne, 0x403E, kOne, 0x8000, 0x0000000000000001, 0},  // / 2^63
          {0x8001, kOne, 0x403F, kOne, 0x8000, 0, 0},                // / 2^64: shifted out, -0
          {0x8001, kOne, 0x7FFE, kOne, 0x0000, 0, 0},                // far below: +0
          {0x0003, kOne, 0x0000, 0x0000000000000001, 0x4040, kOne, 0},  // 2^-16380 / 2^-16445
          {0x3FFF, kOne, 0x0000, 0x0000000000000001, 0x7FFF, kOne, 0},  // overflow, no report
          {0x0000, kOne, 0x3FFE, kOne, 0x0002, kOne, 0},             // pseudo-denormal / 0.5
          // Trial digits two too large (first digit, second digit, both) and a second partial remainder
          // whose high word equals the divisor's.
          {0x3FFF, 0xFC0AEC7E32A8AB40, 0x3FFF, 0x80000000FFFFE2E0, 0x3FFF, 0xFC0AEC7C3A930BA1, 0},
          {0x3FFF, 0xBD98906F2F4D4C86, 0x3FFF, 0x8000007BAF282EC0, 0x3FFF, 0xBD988FB7FB411850, 0},
          {0x3FFF, 0xF894E463D1CA4DC4, 0x3FFF, 0x80000001FFFFFFF1, 0x3FFF, 0xF894E45FEF76BC61, 0},
          {0x3FFF, 0xBBFCE9AFC142BCF4, 0x3FFF, 0xF953A6F252E6B439, 0x3FFE, 0xC104FA08FFFFFFFF, 0},
      });
}

TEST_P(Ext80Arith, Compare) {
  const struct {
    uint16_t a_se;
    uint64_t a_sig;
    uint16_t b_se;
    uint64_t b_sig;
    int result;
  } cases[] = {
      {0x3FFF, kOne, 0x4000, kOne, -1},                      // 1, 2
      {0x4000, kOne, 0x3FFF, kOne, 1},                       // 2, 1
      {0xBFFF, kOne, 0xC000, kOne, 1},                       // -1, -2
      {0xC000, kOne, 0xBFFF, kOne, -1},                      // -2, -1
      {0x0000, 0, 0x8000, 0, 0},                             // +0, -0
      {0x8000, 0, 0x0000, 0, 0},
      {0x4000, 0xC000000000000000, 0x4000, 0xC000000000000000, 0},  // 3, 3
      {0x3FFF, kOne, 0x7FFF, kOne, -1},                      // 1, +inf
      {0xFFFF, kOne, 0xBFFF, kOne, -1},                      // -inf, -1
      {0x3FFF, 0x8000000000000001, 0x3FFF, kOne, 1},         // low half decides
      {0x3FFF, 0x8000000100000000, 0x3FFF, 0x80000000FFFFFFFF, 1},  // high half decides
      {0x0000, 0x0000000000000001, 0x8000, 0x0000000000000001, 1},  // denormals of both signs
      {0x8000, 0x0000000000000001, 0x0000, 0, -1},
      {0xBFFF, kOne, 0x3FFF, kOne, -1},
      {0x7FFF, 0xC000000000000000, 0x3FFF, kOne, 2},         // NaN in either place
      {0x3FFF, kOne, 0xFFFF, 0x8000000000000001, 2},
      {0x7FFF, 0x4000000000000000, 0x7FFF, 0x4000000000000000, 2},
  };
  auto compare = lib().Fn<int(const ExtendedReal *, const ExtendedReal *)>("__FLDC");
  for (const auto &c : cases) {
    const ExtendedReal a = Extended(c.a_se, c.a_sig), b = Extended(c.b_se, c.b_sig);
    EXPECT_EQ(compare(&a, &b), c.result) << Text(a) << " <=> " << Text(b);
  }
}

// Results are exactly ten bytes, and a result may share storage with either operand.
TEST_P(Ext80Arith, WritesTenBytesAndAllowsAliasing) {
  using PointerOp = void(const ExtendedReal *, const ExtendedReal *, ExtendedReal *);
  const ExtendedReal three = Extended(0x4000, 0xC000000000000000), two = Extended(0x4000, kOne);
  const struct {
    const char *name;
    uint16_t r_se;
    uint64_t r_sig;
  } ops[] = {{"__FLDA", 0x4001, 0xA000000000000000},
             {"__FLDS", 0x3FFF, kOne},
             {"__FLDM", 0x4001, 0xC000000000000000},
             {"__FLDD", 0x3FFF, 0xC000000000000000}};
  for (const auto &op : ops) {
    SCOPED_TRACE(op.name);
    auto fn = lib().Fn<PointerOp>(op.name);
    unsigned char buffer[16];
    std::memset(buffer, 0xA5, sizeof buffer);
    auto *r = reinterpret_cast<ExtendedReal *>(buffer);
    fn(&three, &two, r);
    EXPECT_EQ(Text(*r), Text(op.r_se, op.r_sig));
    for (int i = 10; i < 16; ++i) EXPECT_EQ(buffer[i], 0xA5) << "byte " << i;

    ExtendedReal x = three, y = two;
    fn(&x, &y, &x);
    EXPECT_EQ(Text(x), Text(op.r_se, op.r_sig)) << "result in a";
    x = three;
    fn(&x, &y, &y);
    EXPECT_EQ(Text(y), Text(op.r_se, op.r_sig)) << "result in b";
  }
  ExtendedReal x = three;
  lib().Fn<void(const ExtendedReal *, ExtendedReal, ExtendedReal *)>("__FLDAC")(&x, two, &x);
  EXPECT_EQ(Text(x), Text(0x4001, 0xA000000000000000));
}

NUMERICS_INSTANTIATE_BUILDS(Ext80Arith);

}  // namespace
}  // namespace numerics_test
