// The table of powers of ten, recomputed exactly with GMP: entry k is 10^(2^k) rounded to nearest to a
// 64-bit significand. The scanner returns an entry unchanged for the text 1e<2^k> (the exact 1 times the
// entry), so every bit of the 13 finite entries is checked through __Strtold.
#include <gmp.h>

#include "numtext_test.h"

namespace numerics_test {
namespace {

// 10^(2^k) rounded to nearest, ties to even, as a significand with bit 63 set and a biased exponent.
void Expected(int k, uint64_t *sig, uint16_t *se) {
  mpz_t v, q, r;
  mpz_inits(v, q, r, nullptr);
  mpz_ui_pow_ui(v, 10, 1ul << k);
  const long bits = static_cast<long>(mpz_sizeinbase(v, 2));
  long shift = bits - 64;
  if (shift <= 0) {
    mpz_mul_2exp(q, v, static_cast<unsigned long>(-shift));
  } else {
    mpz_fdiv_q_2exp(q, v, static_cast<unsigned long>(shift));
    mpz_fdiv_r_2exp(r, v, static_cast<unsigned long>(shift));
    const int half = mpz_tstbit(r, static_cast<unsigned long>(shift - 1));
    mpz_clrbit(r, static_cast<unsigned long>(shift - 1));
    if (half && (mpz_sgn(r) != 0 || mpz_odd_p(q))) mpz_add_ui(q, q, 1);
    if (mpz_sizeinbase(q, 2) > 64) {
      mpz_fdiv_q_2exp(q, q, 1);
      ++shift;
    }
  }
  *sig = 0;
  mpz_export(sig, nullptr, -1, 8, 0, 0, q);
  *se = static_cast<uint16_t>(16383 + 63 + shift);
  mpz_clears(v, q, r, nullptr);
}

class PowersOfTen : public BuildTest {};

TEST_P(PowersOfTen, EveryBitOfTheFiniteEntries) {
  auto strtold = lib().Fn<StrtoldFn>("__Strtold");
  for (int k = 0; k <= 12; ++k) {
    uint64_t sig;
    uint16_t se;
    Expected(k, &sig, &se);
    const std::string text = "1e" + std::to_string(1 << k);
    SCOPED_TRACE(text);
    ExtendedReal x;
    EXPECT_EQ(strtold(text.c_str(), &x, nullptr), SCAN_FINITE);
    EXPECT_EQ(Hex(Significand(x)), Hex(sig));
    EXPECT_EQ(SignExponent(x), se);
  }
  // Three entries as the table is documented.
  uint64_t sig;
  uint16_t se;
  Expected(3, &sig, &se);
  EXPECT_EQ(sig, 0xBEBC200000000000u);
  EXPECT_EQ(se, 0x4019);
  Expected(4, &sig, &se);
  EXPECT_EQ(sig, 0x8E1BC9BF04000000u);
  EXPECT_EQ(se, 0x4034);
  Expected(12, &sig, &se);
  EXPECT_EQ(sig, 0xC46052028A20979Bu);
  EXPECT_EQ(se, 0x7525);
}

// Past the table: the last entry stands for 10^8192 and is infinity; a scaling by 0 changes nothing.
TEST_P(PowersOfTen, BeyondTheTable) {
  auto strtold = lib().Fn<StrtoldFn>("__Strtold");
  ExtendedReal x;
  EXPECT_EQ(strtold("1e9000", &x, nullptr), SCAN_OVERFLOW);
  EXPECT_EQ(SignExponent(x), 0x7FFF);
  EXPECT_EQ(Significand(x), 0x8000000000000000u);
  EXPECT_EQ(strtold("1e15000", &x, nullptr), SCAN_OVERFLOW);
  EXPECT_EQ(SignExponent(x), 0x7FFF);
  ExtendedReal y;
  strtold("1234567", &x, nullptr);
  strtold("1234567e0", &y, nullptr);
  EXPECT_EQ(std::memcmp(&x, &y, 10), 0);
  EXPECT_EQ(std::memcmp(&x, X(1234567.0L).bytes, 10), 0);
}

NUMERICS_INSTANTIATE_BUILDS(PowersOfTen);

}  // namespace
}  // namespace numerics_test
