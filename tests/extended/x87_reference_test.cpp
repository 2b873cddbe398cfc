// The 80-bit entries against the x87 itself (GCC's long double is the x87 80-bit format), over millions
// of random operands of every class: zeros, denormals, normals near each other and near the ends of the
// range, infinities and NaNs, with significands that sit on rounding boundaries as well as random ones.
//
// Addition, subtraction and multiplication run on the x87 with 64-bit precision and rounding to
// nearest, division with rounding toward zero; each result must be the x87's bit for bit wherever the
// x87's is normal. The conversions out compare with the x87's stores to double, float and integers, the
// conversions in with its exact loads, the comparison with its ordered comparison. Where the library
// differs from IEEE on purpose, the difference is the expected one (and the tables cover it in detail):
// an exponent difference above 64 leaves the larger operand unchanged; a product just below 2^-16382
// that the x87 rounds up to 2^-16382 stays a denormal (no second rounding); a float just below 2^-126
// that the x87 rounds up to 2^-126 is +0 (no float denormals).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "numerics_test.h"
#include "test_helpers.h"
#include "x87_reference.h"

namespace numerics_test {
namespace {

constexpr uint64_t kOne = 0x8000000000000000;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kCases = 1 << 18;  // instrumented builds run the same streams, shorter
#else
constexpr int kCases = 1 << 22;
#endif

std::string Text(const ExtendedReal &x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", SignExponent(x), static_cast<unsigned long long>(Significand(x)));
  return text;
}

using x87_reference::kNearest;
using x87_reference::kTowardZero;
using x87_reference::Op;

constexpr uint16_t kOverflowFlag = 0x0008;

long double AsLongDouble(const ExtendedReal &x) {
  long double v = 0;
  std::memcpy(&v, x.bytes, 10);
  return v;
}

ExtendedReal FromLongDouble(long double v) {
  ExtendedReal x;
  std::memcpy(x.bytes, &v, 10);
  return x;
}

unsigned ExponentOf(const ExtendedReal &x) { return SignExponent(x) & 0x7FFF; }
bool IsNormal(const ExtendedReal &x) {
  return ExponentOf(x) != 0 && ExponentOf(x) != 0x7FFF && (Significand(x) >> 63) != 0;
}
bool IsPseudoDenormal(const ExtendedReal &x) { return ExponentOf(x) == 0 && (Significand(x) >> 63) != 0; }
bool IsFiniteNonZero(const ExtendedReal &x) { return ExponentOf(x) != 0x7FFF && Significand(x) != 0; }

// splitmix64: a fixed seed per test, so every run checks the same stream.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() { return numerics_test::SplitMix64Next(state_); }
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }

  // Random bits, or runs of ones and zeros that put the rounding and sticky bits on their edges.
  uint64_t Pattern() {
    switch (Below(4)) {
      case 0:
        return ~0ull >> Below(64) ^ (Below(2) ? 1ull << Below(64) : 0);
      case 1:
        return 1ull << Below(64) | 1ull << Below(64) | (Below(2) ? ~0ull << Below(64) : 0);
      default:
        return Next();
    }
  }

  // A normal exponent: anywhere, near either end of the range, near 1.0, or near `near` when given.
  unsigned Exponent(int near) {
    int e;
    if (near > 0 && Below(2)) {
      e = near + static_cast<int>(Below(141)) - 70;
    } else {
      switch (Below(4)) {
        case 0: e = 1 + static_cast<int>(Below(32766)); break;
        case 1: e = 1 + static_cast<int>(Below(130)); break;
        case 2: e = 32766 - static_cast<int>(Below(130)); break;
        default: e = 16383 + static_cast<int>(Below(201)) - 100; break;
      }
    }
    return static_cast<unsigned>(e < 1 ? 1 : e > 32766 ? 32766 : e);
  }

  // An operand of any class; normals dominate.
  ExtendedReal Operand(int near = 0) {
    const uint16_t sign = Below(2) ? 0x8000 : 0;
    switch (Below(32)) {
      case 0:
        return Extended(sign, 0);
      case 1: {
        const uint64_t m = Pattern() >> Below(64);  // now and then with bit 63 set (pseudo-denormal)
        return Extended(sign, m ? m : 1);
      }
      case 2:
        return Extended(sign | 0x7FFF, kOne);
      case 3: {
        const uint64_t m = kOne | Pattern();
        return Extended(sign | 0x7FFF, m == kOne ? m | 1 : m);
      }
      default:
        return Extended(static_cast<uint16_t>(sign | Exponent(near)), kOne | Pattern());
    }
  }

 private:
  uint64_t state_;
};

// The second operand of a product or quotient, often placed so that the result lands near the ends of
// the exponent range; of a sum, often near the first operand's exponent.
ExtendedReal SecondOperand(Random &rng, Op op, const ExtendedReal &a) {
  const int ea = static_cast<int>(ExponentOf(a));
  if (ea == 0 || ea == 0x7FFF || rng.Below(2)) return rng.Operand();
  switch (op) {
    case Op::Add:
    case Op::Subtract:
      return rng.Operand(ea);
    case Op::Multiply:
      return rng.Operand(rng.Below(2) ? 16382 - ea : 32767 + 16382 - ea);
    case Op::Divide:
      if (rng.Below(4) == 0) {
        // A divisor whose significand shares its high word with the dividend's: the long division's
        // trial digits then start from the largest digit.
        ExtendedReal b = Extended(static_cast<uint16_t>((rng.Below(2) ? 0x8000 : 0) | rng.Exponent(ea)), 0);
        const uint64_t sig = (Significand(a) & 0xFFFFFFFF00000000) | (rng.Below(2) ? rng.Next() >> 32 : rng.Below(4));
        std::memcpy(b.bytes, &sig, 8);
        return b;
      }
      return rng.Operand(rng.Below(2) ? ea + 16383 : ea - 16383 + 32767);
  }
  return rng.Operand();
}

class Ext80VersusX87 : public BuildTest {
 protected:
  using PointerOp = void(const ExtendedReal *, const ExtendedReal *, ExtendedReal *);

  void RunBinary(Op op, const char *name, uint64_t seed) {
    auto fn = lib().Fn<PointerOp>(name);
    const bool add = op == Op::Add || op == Op::Subtract;
    x87_reference::Control control(op == Op::Divide ? kTowardZero : kNearest);
    Random rng(seed);
    int compared = 0, failures = 0, far_apart = 0, denormal_products = 0;
    for (int i = 0; i < kCases && failures < 10; ++i) {
      const ExtendedReal a = rng.Operand(), b = SecondOperand(rng, op, a);
      ExtendedReal ours;
      fn(&a, &b, &ours);
      const x87_reference::Result x87 = x87_reference::Binary(op, a, b);
      ExtendedReal expected = x87.value;
      if (add && IsFiniteNonZero(a) && IsFiniteNonZero(b)) {
        // An exponent difference above 64 gives the operand with the larger exponent unchanged.
        const int xa = std::max<int>(ExponentOf(a), 1), xb = std::max<int>(ExponentOf(b), 1);
        if (std::abs(xa - xb) > 64) {
          ExtendedReal l = xa > xb ? a : b;
          if (op == Op::Subtract && xb > xa) l.bytes[9] ^= 0x80;
          far_apart += std::memcmp(l.bytes, x87.value.bytes, 10) != 0;
          ++compared;
          if (std::memcmp(ours.bytes, l.bytes, 10) != 0) {
            ++failures;
            ADD_FAILURE() << Text(a) << " " << name << " " << Text(b) << ": " << Text(ours) << ", expected L "
                          << Text(l);
          }
          continue;
        }
      }
      if (!IsNormal(x87.value) || (x87.status & kOverflowFlag)) continue;
      // A pseudo-denormal (exponent 0, integer bit set) that comes back unchanged, beside a zero, is the
      // x87's normal of the same value.
      if ((IsPseudoDenormal(a) || IsPseudoDenormal(b)) && IsPseudoDenormal(ours)) ours.bytes[8] |= 1;
      if (op == Op::Multiply && ExponentOf(ours) == 0 && ExponentOf(x87.value) == 1 &&
          Significand(x87.value) == kOne && SignExponent(ours) >> 15 == SignExponent(x87.value) >> 15) {
        ++denormal_products;  // the x87 rounded up to 2^-16382; the library drops the bits shifted out
        continue;
      }
      ++compared;
      if (std::memcmp(ours.bytes, expected.bytes, 10) != 0) {
        ++failures;
        ADD_FAILURE() << Text(a) << " " << name << " " << Text(b) << ": " << Text(ours) << ", x87 "
                      << Text(expected);
      }
    }
    EXPECT_GT(compared, kCases / 2) << "the stream must mostly reach the general path";
    RecordProperty("compared", compared);
    std::printf("%s: %d compared bit for bit", name, compared);
    if (add) std::printf("; the x87 rounds %d of the exponent differences above 64 otherwise", far_apart);
    if (op == Op::Multiply) std::printf("; %d denormal products the x87 rounds up to 2^-16382", denormal_products);
    std::printf("\n");
  }
};

// A special first operand beside an in-range second one: every pair must leave the usual path of two
// normal operands for the special steps. An infinity gives the x87's infinity, a NaN comes back as it
// is (a quiet one as on the x87; a signalling one is not quieted), and an unnormal (integer bit clear
// under a normal exponent) counts as the value it denotes, so the result is the x87's for that value
// normalised wherever the x87's is normal and the operands are at most 64 places apart.
TEST_P(Ext80VersusX87, SpecialFirstOperandWithAnInRangePartner) {
  const ExtendedReal firsts[] = {
      Extended(0x7FFF, kOne),                 // +infinity
      Extended(0xFFFF, kOne),                 // -infinity
      Extended(0x7FFF, 0xC000000000000005),   // quiet NaN with a payload
      Extended(0xFFFF, 0xC000000000000000),   // the default NaN
      Extended(0x7FFF, 0x8000000000000001),   // signalling NaN
      Extended(0xFFFF, 0xBFFFFFFFFFFFFFFF),   // signalling NaN, every payload bit
      Extended(0x3FFF, 0x4000000000000000),   // unnormal: 0.5
      Extended(0xC000, 0x6000000000000000),   // unnormal: -1.5
      Extended(0x7FFE, 0x7FFFFFFFFFFFFFFF),   // unnormal at the top exponent
      Extended(0x4000, 0x0000000000000001),   // unnormal: 2^-62
  };
  const ExtendedReal partners[] = {
      Extended(0x4000, kOne),                  // 2
      Extended(0xBFFF, kOne),                  // -1
      Extended(0x3FFF, 0xC000000000000000),    // 1.5
      Extended(0x0001, kOne),                  // 0x1p-16382, the smallest normal
      Extended(0x8001, kOne),                  // -0x1p-16382
      Extended(0x7FFE, 0xFFFFFFFFFFFFFFFF),    // 0xf.fffffffffffffffp+16380, the largest
      Extended(0xFFFE, 0xFFFFFFFFFFFFFFFF),    // minus the largest
  };
  // Each pointer entry, and the value-level entry of the same operation (__FLDAC, ___LDA, ___LDM,
  // ___LDD), which must give the same bits.
  const struct {
    Op op;
    const char *name, *value_name;
  } ops[] = {{Op::Add, "__FLDA", "___LDA"}, {Op::Subtract, "__FLDS", nullptr}, {Op::Multiply, "__FLDM", "___LDM"},
             {Op::Divide, "__FLDD", "___LDD"}};
  using ValueOp = ExtendedReal(unsigned long long, unsigned, unsigned long long, unsigned);
  int unnormals_compared = 0;
  for (const auto &o : ops) {
    auto fn = lib().Fn<void(const ExtendedReal *, const ExtendedReal *, ExtendedReal *)>(o.name);
    x87_reference::Control control(o.op == Op::Divide ? kTowardZero : kNearest);
    for (const ExtendedReal &a : firsts)
      for (const ExtendedReal &b : partners) {
        SCOPED_TRACE(Text(a) + " " + o.name + " " + Text(b));
        ExtendedReal ours;
        fn(&a, &b, &ours);
        if (o.value_name) {
          const ExtendedReal v = lib().Fn<ValueOp>(o.value_name)(Significand(a), SignExponent(a), Significand(b), SignExponent(b));
          EXPECT_EQ(Text(v), Text(ours)) << o.value_name;
        }
        if (o.op == Op::Add) {
          ExtendedReal c;
          lib().Fn<void(const ExtendedReal *, ExtendedReal, ExtendedReal *)>("__FLDAC")(&a, b, &c);
          EXPECT_EQ(Text(c), Text(ours)) << "__FLDAC";
        }
        if (ExponentOf(a) == 0x7FFF) {
          ExtendedReal expected = a;  // a NaN as it is
          if (Significand(a) == kOne) expected = x87_reference::Binary(o.op, a, b).value;  // an infinity
          EXPECT_EQ(Text(ours), Text(expected));
          if (Significand(a) >> 62 == 3) {
            EXPECT_EQ(Text(ours), Text(x87_reference::Binary(o.op, a, b).value));
          }
          continue;
        }
        // The unnormal's value, normalised: the x87 takes it as an invalid operand.
        const int shift = __builtin_clzll(Significand(a));
        const ExtendedReal value = Extended(static_cast<uint16_t>(SignExponent(a) - shift), Significand(a) << shift);
        const x87_reference::Result x87 = x87_reference::Binary(o.op, value, b);
        const int apart = std::abs(static_cast<int>(ExponentOf(value)) - static_cast<int>(ExponentOf(b)));
        if (!IsNormal(x87.value) || (x87.status & kOverflowFlag)) continue;
        if ((o.op == Op::Add || o.op == Op::Subtract) && apart > 64) continue;
        ++unnormals_compared;
        EXPECT_EQ(Text(ours), Text(x87.value));
      }
  }
  EXPECT_GT(unnormals_compared, 40);
}

TEST_P(Ext80VersusX87, Add) { RunBinary(Op::Add, "__FLDA", 1); }
TEST_P(Ext80VersusX87, Subtract) { RunBinary(Op::Subtract, "__FLDS", 2); }
TEST_P(Ext80VersusX87, Multiply) { RunBinary(Op::Multiply, "__FLDM", 3); }
TEST_P(Ext80VersusX87, DivideTruncates) { RunBinary(Op::Divide, "__FLDD", 4); }

// Operands built to put the discarded bits exactly on the midpoint, or one bit off it in each 32-bit word
// of the discarded part, where random operands land once in 2^32: sums and differences of 1 (even and
// odd last bit) and a smaller operand d places below it, products whose discarded half is exactly one
// half or one bit above or below it, and quotients that are exact or just off exact (division truncates).
TEST_P(Ext80VersusX87, BuiltTiesAndStickyBits) {
  struct Case {
    Op op;
    uint16_t a_se;
    uint64_t a_sig;
    uint16_t b_se;
    uint64_t b_sig;
    const char *what;
  };
  std::vector<Case> cases = {
      // Products: the discarded half (the low 64 bits of a 128-bit product, or 63 of a 127-bit one).
      {Op::Multiply, 0x5FA6, 0x97FFFFFFFFFFFFFF, 0x97FF, 0xFFFFFFFF4D446C50, "half + 0xB2BB93B0: only the lowest word breaks the tie"},
      {Op::Multiply, 0x3FFF, 0xD555555555555555, 0x3FFF, 0xFFFFFFFFFFFFFFFD, "half + 1"},
      {Op::Multiply, 0x3FFF, 0xFFFFFFFF80000000, 0x3FFF, 0xFFFFFFFF00000000, "exactly half, even: stays"},
      {Op::Multiply, 0x3FFF, 0xFFFFFFFE80000000, 0x3FFF, 0xFFFFFFFF00000000, "exactly half, odd: up"},
      {Op::Multiply, 0x3FFF, 0x8000000080000000, 0x3FFF, 0x8000000080000000, "127-bit product, exactly half, even"},
      {Op::Multiply, 0x3FFF, 0x8000000180000000, 0x3FFF, 0x8000000080000000, "127-bit product, exactly half, odd"},
      {Op::Multiply, 0x3FFF, 0x8000000000000001, 0x3FFF, 0xFFFFFFFFFFFFFFFF, "half - 1"},
      {Op::Multiply, 0x3FFF, 0xBFFFFFFFFFFFFFFF, 0x3FFF, 0xFFFFFFFFFFFFFFFE, "half + 2"},
      {Op::Multiply, 0x3FFF, 0x8000000000000002, 0x3FFF, 0xFFFFFFFFFFFFFFFF, "half - 2"},
      {Op::Multiply, 0x3FFF, 0xBFFFFFFFC0000000, 0x3FFF, 0xFFFFFFFFFFFFFFFE, "half + 2^31"},
      {Op::Multiply, 0x3FFF, 0x8000000080000000, 0x3FFF, 0xFFFFFFFFFFFFFFFF, "half - 2^31"},
      {Op::Multiply, 0x3FFF, 0xBFFFFFFF80000000, 0x3FFF, 0xFFFFFFFFFFFFFFFE, "half + 2^32"},
      {Op::Multiply, 0x3FFF, 0x8000000100000000, 0x3FFF, 0xFFFFFFFFFFFFFFFF, "half - 2^32"},
      {Op::Multiply, 0x3FFF, 0xBFFFFFFF00000000, 0x3FFF, 0xFFFFFFFFFFFFFFFE, "half + 2^33"},
      {Op::Multiply, 0x3FFF, 0x8000000200000000, 0x3FFF, 0xFFFFFFFFFFFFFFFF, "half - 2^33"},
      {Op::Multiply, 0x3FFF, 0xA000000000000000, 0x3FFF, 0xFFFFFFFFFFFFFFFE, "half + 2^62"},
      {Op::Multiply, 0xBFFF, 0xFFFFFFFE80000000, 0x3FFF, 0xFFFFFFFF00000000, "negative, exactly half, odd"},
      // Quotients: exact, or the dividend one unit off an exact multiple.
      {Op::Divide, 0x3FFF, 0x8000000180000001, 0x3FFF, 0x8000000100000000, "exact: 1 + 2^-32"},
      {Op::Divide, 0x3FFF, 0x8000000180000000, 0x3FFF, 0x8000000100000000, "one unit below exact"},
      {Op::Divide, 0x3FFF, 0x8000000180000002, 0x3FFF, 0x8000000100000000, "one unit above exact"},
      {Op::Divide, 0x3FFF, 0xFFFFFFFE00000001, 0x3FFF, 0xFFFFFFFF00000000, "exact: high words equal"},
      {Op::Divide, 0x3FFF, 0xFFFFFFFE00000000, 0x3FFF, 0xFFFFFFFF00000000, "one unit below exact"},
      {Op::Divide, 0x3FFF, 0xFFFFFFFE00000002, 0x3FFF, 0xFFFFFFFF00000000, "one unit above exact"},
      {Op::Divide, 0x3FFF, 0x8000000000000001, 0x3FFF, 0x8000000000000001, "exact: 1"},
      {Op::Divide, 0x3FFF, 0x8000000000000000, 0x3FFF, 0x8000000000000001, "just below 1"},
  };
  // Sums and differences of 1 and an operand d places below it whose d shifted-out bits are exactly one
  // half, one half and the lowest bit, or one half less the lowest bit.
  for (int d : {1, 2, 31, 32, 33, 63, 64}) {
    const uint64_t half = d == 64 ? kOne : 1ull << (d - 1);
    const uint16_t b_se = static_cast<uint16_t>(0x3FFF - d);
    for (uint64_t low : {half, half | 1, half - 1}) {
      if (d == 64 && low != half && low != (half | 1)) continue;
      if (d == 1 && low != half) continue;
      for (uint64_t a_sig : {kOne, kOne | 1, 0xC000000000000002}) {
        cases.push_back({Op::Add, 0x3FFF, a_sig, b_se, kOne | low, "sum"});
        cases.push_back({Op::Subtract, 0x3FFF, a_sig, b_se, kOne | low, "difference"});
      }
    }
  }
  const struct {
    Op op;
    const char *name;
  } entries[] = {{Op::Add, "__FLDA"}, {Op::Subtract, "__FLDS"}, {Op::Multiply, "__FLDM"}, {Op::Divide, "__FLDD"}};
  for (const auto &entry : entries) {
    auto fn = lib().Fn<void(const ExtendedReal *, const ExtendedReal *, ExtendedReal *)>(entry.name);
    x87_reference::Control control(entry.op == Op::Divide ? kTowardZero : kNearest);
    for (const Case &c : cases) {
      if (c.op != entry.op) continue;
      const ExtendedReal a = Extended(c.a_se, c.a_sig), b = Extended(c.b_se, c.b_sig);
      ExtendedReal ours;
      fn(&a, &b, &ours);
      EXPECT_EQ(Text(ours), Text(x87_reference::Binary(c.op, a, b).value))
          << Text(a) << " " << entry.name << " " << Text(b) << ": " << c.what;
    }
  }
}

TEST_P(Ext80VersusX87, CompareOrdered) {
  auto compare = lib().Fn<int(const ExtendedReal *, const ExtendedReal *)>("__FLDC");
  Random rng(5);
  int failures = 0;
  for (int i = 0; i < kCases && failures < 10; ++i) {
    const ExtendedReal a = rng.Operand();
    // Often equal, or equal up to the sign, or close.
    ExtendedReal b = rng.Below(4) ? SecondOperand(rng, Op::Add, a) : a;
    if (rng.Below(8) == 0) b.bytes[9] ^= 0x80;
    const long double x = AsLongDouble(a), y = AsLongDouble(b);
    if (std::isnan(x) || std::isnan(y)) {
      EXPECT_EQ(compare(&a, &b), 2) << Text(a) << " " << Text(b);
      continue;
    }
    const int expected = x < y ? -1 : x == y ? 0 : 1;
    const int ours = compare(&a, &b);
    if (ours != expected) {
      ++failures;
      ADD_FAILURE() << Text(a) << " <=> " << Text(b) << ": " << ours << ", x87 " << expected;
    }
  }
}

TEST_P(Ext80VersusX87, ToDoubleAndFloat) {
  auto to_double = lib().Fn<void(const ExtendedReal *, double *)>("__iLDFD");
  auto to_float = lib().Fn<void(const ExtendedReal *, float *)>("__iLDFS");
  x87_reference::Control control(kNearest);
  Random rng(6);
  int failures = 0, compared = 0, float_zeros = 0;
  for (int i = 0; i < kCases && failures < 10; ++i) {
    // Exponents around the double's and the float's ranges as well as anywhere.
    const int centre = rng.Below(3) == 0 ? 15360 : rng.Below(2) ? 17407 : rng.Below(2) ? 16256 : 16511;
    const ExtendedReal x = rng.Operand(centre);
    double d, x87_d;
    float f, x87_f;
    lib().ClearRaised();
    to_double(&x, &d);
    const unsigned raised = lib().Raised();
    to_float(&x, &f);
    __asm__ volatile("fldt %2\n\tfstpl %0\n\tfldt %2\n\tfstps %1" : "=m"(x87_d), "=m"(x87_f) : "m"(x) : "st");
    const uint64_t xd = Bits(x87_d);
    const uint32_t xf = Bits(x87_f);
    const bool finite = ExponentOf(x) != 0x7FFF;
    // Normal doubles, and infinities from finite values (which also report an overflow).
    if (((xd >> 52) & 0x7FF) != 0 && (((xd >> 52) & 0x7FF) != 0x7FF || finite)) {
      ++compared;
      const unsigned expected_raised = ((xd >> 52) & 0x7FF) == 0x7FF ? unsigned{CRUNTIME_OVERFLOW} : 0u;
      if (Bits(d) != xd || raised != expected_raised) {
        ++failures;
        ADD_FAILURE() << "__iLDFD " << Text(x) << ": " << Hex(Bits(d)) << " raised " << raised << ", x87 " << Hex(xd);
      }
    }
    if (((xf >> 23) & 0xFF) != 0 && (((xf >> 23) & 0xFF) != 0xFF || finite)) {
      if ((xf & 0x7FFFFFFF) == 0x00800000 && Bits(f) == 0) {
        ++float_zeros;  // the x87 rounded up to 2^-126; the library has no float denormals to round from
        continue;
      }
      if (Bits(f) != xf) {
        ++failures;
        ADD_FAILURE() << "__iLDFS " << Text(x) << ": " << Hex(Bits(f)) << ", x87 " << Hex(xf);
      }
    }
  }
  EXPECT_GT(compared, kCases / 4);
  std::printf("__iLDFD/__iLDFS: %d compared; %d floats the x87 rounds up to 2^-126\n", compared, float_zeros);
}

TEST_P(Ext80VersusX87, ToIntegers) {
  auto to_i4 = lib().Fn<int(const ExtendedReal *)>("__LDI4");
  auto to_u4 = lib().Fn<unsigned(const ExtendedReal *)>("__LDU4");
  auto to_ru4 = lib().Fn<unsigned(const ExtendedReal *)>("__RLDU4");
  auto to_i8 = lib().Fn<void(const ExtendedReal *, long long *)>("__LDI8");
  x87_reference::Control control(kNearest);
  Random rng(7);
  int failures = 0;
  for (int i = 0; i < kCases && failures < 10; ++i) {
    // Magnitudes around 1, 2^31, 2^32 and 2^63 as well as anywhere.
    const int centres[] = {16383, 16414, 16415, 16446, 16382};
    const ExtendedReal x = rng.Operand(centres[rng.Below(5)]);
    int32_t x87_i4;
    int64_t x87_i8;
    // The x87's truncating stores (FISTTP): out of range, NaNs and infinities give the integer indefinite.
    __asm__ volatile("fldt %2\n\tfisttpl %0\n\tfldt %2\n\tfisttpll %1" : "=m"(x87_i4), "=m"(x87_i8) : "m"(x) : "st");
    long long i8;
    to_i8(&x, &i8);
    const int32_t i4 = to_i4(&x);
    // Unsigned 32-bit results from the x87's 64-bit truncation and its arithmetic on |x| below 2^32:
    // truncated, and rounded half away from zero (the fraction |x| - trunc|x| is exact).
    const long double v = AsLongDouble(x), magnitude = std::fabs(v);
    uint32_t u4 = 0x80000000u, ru4 = 0x80000000u;
    if (magnitude < 4294967296.0L) {
      const long double whole = static_cast<long double>(static_cast<uint64_t>(magnitude));
      const uint32_t t = static_cast<uint32_t>(static_cast<uint64_t>(magnitude));
      const uint32_t r = t + (magnitude - whole >= 0.5L ? 1u : 0u);
      u4 = v < 0 ? 0u - t : t;
      ru4 = v < 0 ? 0u - r : r;
    }
    if (i4 != x87_i4 || i8 != x87_i8 || to_u4(&x) != u4 || to_ru4(&x) != ru4) {
      ++failures;
      ADD_FAILURE() << Text(x) << ": __LDI4 " << i4 << " (x87 " << x87_i4 << "), __LDI8 " << i8 << " (x87 " << x87_i8
                    << "), __LDU4 " << to_u4(&x) << " (" << u4 << "), __RLDU4 " << to_ru4(&x) << " (" << ru4 << ")";
    }
  }
}

TEST_P(Ext80VersusX87, IntegersInAreExact) {
  auto i4 = lib().Fn<void(int, ExtendedReal *)>("__I4LD");
  auto u4 = lib().Fn<void(unsigned, ExtendedReal *)>("__U4LD");
  auto i8 = lib().Fn<void(const long long *, ExtendedReal *)>("__I8LD");
  auto u8 = lib().Fn<void(const unsigned long long *, ExtendedReal *)>("__U8LD");
  Random rng(8);
  int failures = 0;
  for (int i = 0; i < kCases && failures < 10; ++i) {
    const unsigned long long n = rng.Pattern() >> rng.Below(64);  // every bit length
    const long long s = rng.Below(2) ? -static_cast<long long>(n) : static_cast<long long>(n);
    ExtendedReal r[4];
    i4(static_cast<int>(s), &r[0]);
    u4(static_cast<unsigned>(n), &r[1]);
    i8(&s, &r[2]);
    u8(&n, &r[3]);
    const ExtendedReal expected[4] = {FromLongDouble(static_cast<int>(s)), FromLongDouble(static_cast<unsigned>(n)),
                                      FromLongDouble(s), FromLongDouble(n)};
    for (int k = 0; k < 4; ++k) {
      if (std::memcmp(r[k].bytes, expected[k].bytes, 10) != 0) {
        ++failures;
        ADD_FAILURE() << "entry " << k << " of " << Hex(n) << ": " << Text(r[k]) << ", x87 " << Text(expected[k]);
      }
    }
  }
}

TEST_P(Ext80VersusX87, DoublesAndFloatsInAreExact) {
  auto from_double = lib().Fn<void(const double *, ExtendedReal *)>("__iFDLD");
  auto from_float = lib().Fn<void(const float *, ExtendedReal *)>("__iFSLD");
  Random rng(9);
  int failures = 0;
  for (int i = 0; i < kCases && failures < 10; ++i) {
    uint64_t bits = rng.Next();
    if (rng.Below(4) == 0) bits &= 0x800FFFFFFFFFFFFF >> rng.Below(52);  // denormals and zeros
    if (rng.Below(8) == 0) bits |= 0x7FF0000000000000;                   // infinities and NaNs
    const double d = Double(bits);
    const float f = Float(static_cast<uint32_t>(bits >> 32));
    ExtendedReal from_d, from_f, x87_d, x87_f;
    lib().ClearRaised();
    from_double(&d, &from_d);
    const unsigned raised = lib().Raised();
    from_float(&f, &from_f);
    __asm__ volatile("fldl %2\n\tfstpt %0\n\tflds %3\n\tfstpt %1" : "=m"(x87_d), "=m"(x87_f) : "m"(d), "m"(f) : "st");
    // The x87 keeps the sign of a zero; the library gives +0.
    if (Significand(x87_d) == 0) x87_d = Extended(0, 0);
    if (Significand(x87_f) == 0) x87_f = Extended(0, 0);
    const unsigned expected_raised = std::isnan(d) ? unsigned{CRUNTIME_INVALID} : 0u;
    if (std::memcmp(from_d.bytes, x87_d.bytes, 10) != 0 || raised != expected_raised ||
        std::memcmp(from_f.bytes, x87_f.bytes, 10) != 0) {
      ++failures;
      ADD_FAILURE() << Hex(bits) << ": __iFDLD " << Text(from_d) << " (x87 " << Text(x87_d) << ") raised " << raised
                    << ", __iFSLD " << Text(from_f) << " (x87 " << Text(x87_f) << ")";
    }
  }
}

NUMERICS_INSTANTIATE_BUILDS(Ext80VersusX87);

}  // namespace
}  // namespace numerics_test
