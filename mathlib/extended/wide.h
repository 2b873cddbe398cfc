// 128-bit unsigned arithmetic for the 80-bit core.
//
// Where the compiler has unsigned __int128 (x86_64) U128 wraps it and the 128/64 division is the
// processor's own divq; elsewhere (i386) the same operations are built from 64-bit halves: the product
// from four 32 x 32 -> 64-bit partial products, the quotient by long division in base 2^32 with
// additive correction. Both forms give identical results for every input; defining
// NUMERICS_NO_INT128 selects the portable form on x86_64 too.
#pragma once

#include <stdint.h>

#if defined(__SIZEOF_INT128__) && !defined(NUMERICS_NO_INT128)
#define NUMERICS_WIDE_INT128 1
#endif

namespace numerics::wide {

inline int Clz64(uint64_t x) { return __builtin_clzll(x); }  // x != 0

#if defined(NUMERICS_WIDE_INT128)

class U128 {
 public:
  constexpr U128(uint64_t hi, uint64_t lo) : v_(static_cast<unsigned __int128>(hi) << 64 | lo) {}
  constexpr uint64_t Hi() const { return static_cast<uint64_t>(v_ >> 64); }
  constexpr uint64_t Lo() const { return static_cast<uint64_t>(v_); }
  constexpr bool IsZero() const { return v_ == 0; }

  // Sum with the carry out of bit 127.
  static U128 Add(U128 a, U128 b, bool *carry) {
    U128 r(a.v_ + b.v_);
    *carry = r.v_ < a.v_;
    return r;
  }
  // Difference modulo 2^128 with the borrow out of bit 127.
  static U128 Sub(U128 a, U128 b, bool *borrow) {
    *borrow = a.v_ < b.v_;
    return U128(a.v_ - b.v_);
  }
  U128 Negated() const { return U128(-v_); }
  U128 ShiftLeft(unsigned n) const { return U128(v_ << n); }  // n < 128
  U128 ShiftRight1() const { return U128(v_ >> 1); }
  int Clz() const {  // *this != 0
    const uint64_t hi = Hi();
    return hi ? Clz64(hi) : 64 + Clz64(Lo());
  }

  static U128 Multiply(uint64_t a, uint64_t b) {
    return U128(static_cast<unsigned __int128>(a) * b);
  }

 private:
  constexpr explicit U128(unsigned __int128 v) : v_(v) {}
  unsigned __int128 v_;
};

// floor((n1:n0) / d) for n1 < d, so that the quotient fits in 64 bits (d >= 2^63 in every use).
inline uint64_t Divide(uint64_t n1, uint64_t n0, uint64_t d) {
  uint64_t q, r;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(n0), "d"(n1), "rm"(d) : "cc");
  return q;
}

#else

class U128 {
 public:
  constexpr U128(uint64_t hi, uint64_t lo) : hi_(hi), lo_(lo) {}
  constexpr uint64_t Hi() const { return hi_; }
  constexpr uint64_t Lo() const { return lo_; }
  constexpr bool IsZero() const { return (hi_ | lo_) == 0; }

  static U128 Add(U128 a, U128 b, bool *carry) {
    const uint64_t lo = a.lo_ + b.lo_;
    const uint64_t c = lo < a.lo_;
    const uint64_t hi = a.hi_ + b.hi_ + c;
    *carry = hi < a.hi_ || (c && hi == a.hi_);
    return U128(hi, lo);
  }
  static U128 Sub(U128 a, U128 b, bool *borrow) {
    const uint64_t c = a.lo_ < b.lo_;
    *borrow = a.hi_ < b.hi_ || (a.hi_ == b.hi_ && c);
    return U128(a.hi_ - b.hi_ - c, a.lo_ - b.lo_);
  }
  U128 Negated() const { return U128(~hi_ + (lo_ == 0), -lo_); }
  U128 ShiftLeft(unsigned n) const {
    if (n == 0) return *this;
    if (n >= 64) return U128(lo_ << (n - 64), 0);
    return U128(hi_ << n | lo_ >> (64 - n), lo_ << n);
  }
  U128 ShiftRight1() const { return U128(hi_ >> 1, hi_ << 63 | lo_ >> 1); }
  int Clz() const { return hi_ ? Clz64(hi_) : 64 + Clz64(lo_); }

  // Four 32 x 32 -> 64-bit partial products.
  static U128 Multiply(uint64_t a, uint64_t b) {
    const uint64_t a0 = static_cast<uint32_t>(a), a1 = a >> 32;
    const uint64_t b0 = static_cast<uint32_t>(b), b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // The middle column: at most 3 x (2^32 - 1) + carries, which fits in 64 bits.
    const uint64_t middle = (p00 >> 32) + static_cast<uint32_t>(p01) + static_cast<uint32_t>(p10);
    return U128(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), middle << 32 | static_cast<uint32_t>(p00));
  }

 private:
  uint64_t hi_, lo_;
};

// floor((n1:n0) / d) for n1 < d and d >= 2^63 (a normalised significand), by long division in base
// 2^32: each trial digit from the divisor's high word is at most two too large and is corrected.
inline uint64_t Divide(uint64_t n1, uint64_t n0, uint64_t d) {
  const uint64_t base = 1ull << 32;
  const uint64_t d1 = d >> 32, d0 = static_cast<uint32_t>(d);
  const uint64_t n0_hi = n0 >> 32, n0_lo = static_cast<uint32_t>(n0);

  // Digit one from the dividend's top 96 bits (n1 : n0_hi).
  uint64_t q1 = n1 / d1, rest = n1 - q1 * d1;
  while (q1 >= base || q1 * d0 > (rest << 32 | n0_hi)) {
    --q1;
    rest += d1;
    if (rest >= base) break;
  }
  const uint64_t r1 = (n1 << 32 | n0_hi) - q1 * d;  // partial remainder, below d

  // Digit two from (r1 : n0_lo).
  uint64_t q0 = r1 / d1;
  rest = r1 - q0 * d1;
  while (q0 >= base || q0 * d0 > (rest << 32 | n0_lo)) {
    --q0;
    rest += d1;
    if (rest >= base) break;
  }
  return q1 << 32 | q0;
}

#endif

}  // namespace numerics::wide
