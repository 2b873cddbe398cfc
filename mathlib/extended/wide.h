// 128-bit unsigned arithmetic for the 80-bit core.
//
// Where the compiler has unsigned __int128 (x86_64) U128 wraps it and the 128/64 division is the
// processor's own divq; elsewhere (i386) the same operations are built from 64-bit halves: the product
// from four 32 x 32 -> 64-bit partial products, the quotient by long division in base 2^32 with
// correction. Both forms give identical results for every input; defining
// NUMERICS_NO_INT128 selects the portable form on x86_64 too.
#pragma once

#include <stdint.h>

#if defined(__SIZEOF_INT128__) && !defined(NUMERICS_NO_INT128)
#define NUMERICS_WIDE_INT128 1
#endif

namespace numerics::wide {

inline int Clz64(uint64_t x) { return __builtin_clzll(x); }  // x != 0

#if defined(NUMERICS_WIDE_INT128)

// __int128 is a GNU extension, not ISO C++: marked as one, it stays quiet under -Wpedantic (a parent
// project's flags).
__extension__ typedef unsigned __int128 Uint128;

class U128 {
 public:
  constexpr U128(uint64_t hi, uint64_t lo) : v_(static_cast<Uint128>(hi) << 64 | lo) {}
  constexpr uint64_t Hi() const { return static_cast<uint64_t>(v_ >> 64); }
  constexpr uint64_t Lo() const { return static_cast<uint64_t>(v_); }
  constexpr bool IsZero() const { return v_ == 0; }

  friend U128 operator+(U128 a, U128 b) { return U128(a.v_ + b.v_); }  // modulo 2^128
  friend bool operator<(U128 a, U128 b) { return a.v_ < b.v_; }
  U128 Xor(uint64_t mask) const { return U128(Hi() ^ mask, Lo() ^ mask); }
  U128 ShiftLeft(unsigned n) const { return U128(v_ << n); }  // n < 128
  U128 ShiftRight1() const { return U128(v_ >> 1); }
  int Clz() const {  // 128 for zero
    const uint64_t hi = Hi();
    return hi ? Clz64(hi) : 64 + Clz64(Lo() | 1) + (Lo() == 0);
  }

  static U128 Multiply(uint64_t a, uint64_t b) {
    return U128(static_cast<Uint128>(a) * b);
  }

 private:
  constexpr explicit U128(Uint128 v) : v_(v) {}
  Uint128 v_;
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

  friend U128 operator+(U128 a, U128 b) {
    const uint64_t lo = a.lo_ + b.lo_;
    return U128(a.hi_ + b.hi_ + (lo < a.lo_), lo);
  }
  friend bool operator<(U128 a, U128 b) { return a.hi_ < b.hi_ || (a.hi_ == b.hi_ && a.lo_ < b.lo_); }
  U128 Xor(uint64_t mask) const { return U128(hi_ ^ mask, lo_ ^ mask); }
  U128 ShiftLeft(unsigned n) const {
    if (n == 0) return *this;
    if (n >= 64) return U128(lo_ << (n - 64), 0);
    return U128(hi_ << n | lo_ >> (64 - n), lo_ << n);
  }
  U128 ShiftRight1() const { return U128(hi_ >> 1, hi_ << 63 | lo_ >> 1); }
  int Clz() const { return hi_ ? Clz64(hi_) : 64 + Clz64(lo_ | 1) + (lo_ == 0); }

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

// floor(n / d) and the remainder, for n >> 32 < d so that the quotient fits in 32 bits: the processor's
// divl on i386 (a plain 64-bit division there would be a call into the compiler's support library).
inline uint32_t Divide64By32(uint64_t n, uint32_t d, uint32_t *remainder) {
#if defined(__i386__)
  uint32_t q, r;
  __asm__("divl %4" : "=a"(q), "=d"(r) : "a"(static_cast<uint32_t>(n)), "d"(static_cast<uint32_t>(n >> 32)), "rm"(d)
          : "cc");
  *remainder = r;
  return q;
#else
  *remainder = static_cast<uint32_t>(n % d);
  return static_cast<uint32_t>(n / d);
#endif
}

// One 32-bit digit of the quotient of the 96-bit partial dividend (*r : next) by d (d >= 2^63, *r < d),
// and the new partial remainder in *r: long division in base 2^32. A 64 / 32-bit division of *r by the
// divisor's high word d1 gives a trial digit at most two too large; the partial remainder formed with it
// from the full divisor is corrected by adding the divisor back while it is below zero, once by a mask
// (often needed) and a second time by a branch (rarely). When *r's high word equals d1 the trial digit
// would not fit in 32 bits: the digit is then at most 2^32 - 1, which is checked against the low word.
inline uint32_t QuotientDigit(uint64_t *r, uint32_t next, uint64_t d) {
  const uint32_t d1 = static_cast<uint32_t>(d >> 32), d0 = static_cast<uint32_t>(d);
  if (__builtin_expect((*r >> 32) >= d1, 0)) {
    uint64_t q = 0xFFFFFFFF;
    uint64_t rest = static_cast<uint32_t>(*r) + static_cast<uint64_t>(d1);
    while (rest >> 32 == 0 && q * d0 > (rest << 32 | next)) {
      --q;
      rest += d1;
    }
    *r = (*r << 32 | next) - q * d;  // modulo 2^64: the true remainder is below d
    return static_cast<uint32_t>(q);
  }
  uint32_t rest;
  uint32_t q = Divide64By32(*r, d1, &rest);
  // (rest : next) - q x d0 modulo 2^64, and whether it is below zero; the divisor added back carries
  // out of 64 bits exactly when that brings it to zero or above.
  const uint64_t partial = static_cast<uint64_t>(rest) << 32 | next, product = static_cast<uint64_t>(q) * d0;
  const uint32_t negative = partial < product;
  const uint64_t difference = partial - product;
  uint64_t remainder = difference + (d & (0 - static_cast<uint64_t>(negative)));
  q -= negative;
  if (__builtin_expect(negative & (remainder >= difference), 0)) {  // still below zero
    --q;
    remainder += d;
  }
  *r = remainder;
  return q;
}

// floor((n1:n0) / d) for n1 < d and d >= 2^63 (a normalised significand), by long division in base 2^32.
inline uint64_t Divide(uint64_t n1, uint64_t n0, uint64_t d) {
  uint64_t r = n1;
  const uint32_t q1 = QuotientDigit(&r, static_cast<uint32_t>(n0 >> 32), d);
  const uint32_t q0 = QuotientDigit(&r, static_cast<uint32_t>(n0), d);
  return static_cast<uint64_t>(q1) << 32 | q0;
}

#endif

}  // namespace numerics::wide
