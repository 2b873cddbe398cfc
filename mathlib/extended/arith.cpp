// Software 80-bit addition, subtraction, multiplication, division and comparison, and their exports.
//
// Every operation has one flow: special operands (exponent 32767) in their fixed order, zero operands,
// then the general path, rounding and packing; the *General functions follow these steps for every pair
// of operands. In front of each a short usual path takes two normal operands whose result needs no
// special handling (most operations of a program) through the same steps, specialised; anything else
// falls through to the general path. The exported entries inline the usual path and reach the general
// one by a tail call.
//
// Addition aligns the operand with the smaller exponent (S) to the larger (L) by the exponent difference
// d; the bits shifted out form a 32-bit extension word (the first 32 in order, the OR of all the others in
// its lowest bit) that takes part in the exact two's-complement sum or difference and then in the
// rounding (top bit: rounding bit, all others sticky). The extension word is carried as the top half of
// a 64-bit word below the significand, so the sum is one 128-bit addition. A difference d above 64
// leaves L unchanged, without rounding. Normalisation stops at exponent 1, leaving a denormal.
//
// Multiplication rounds the top 64 bits of the 128-bit product on its low 64 bits. Division develops
// floor(m(a) x 2^64 / m(b)) exactly and truncates it to 64 bits: there is no rounding step. Products and
// quotients below the normal range are shifted into a denormal; the bits shifted out are dropped, with
// no second rounding, and a significand shifted out completely leaves a zero with the result's sign.
//
// Operands the format leaves open (a clear integer bit under an exponent from 1 to 32766, a zero
// significand under exponent 32767) are taken as they come: a significand of 0 counts as zero in
// multiplication and division, any other clear integer bit is normalised like a denormal's.
#include "extended.h"

#include "numerics_impl.h"
#include "runtime_services.h"
#include "wide.h"

#if defined(__i386__)
#include <x86intrin.h>
#endif

namespace numerics::ext80 {
namespace {

using wide::U128;

constexpr int kMaxExponent = 0x7FFF;
constexpr int kBias = 16383;

inline Extended Make(uint64_t sig, unsigned sign, unsigned exponent) {
  return Extended{sig, static_cast<uint16_t>(sign << 15 | exponent)};
}
inline Extended Infinity(unsigned sign) { return Make(kIntegerBit, sign, kMaxExponent); }
inline Extended Zero(unsigned sign) { return Make(0, sign, 0); }

// hi rounded to nearest, ties to even, on lo (bit 63 the rounding bit, bits 62-0 sticky). A carry out
// gives 2^63 and raises *exponent by one.
inline uint64_t RoundNearestEven(uint64_t hi, uint64_t lo, int *exponent) {
  const uint64_t up = (lo >> 63) & (static_cast<uint64_t>(lo << 1 != 0) | hi) & 1;
  const uint64_t sig = hi + up;
  const uint64_t carry = up & (sig == 0);
  *exponent += static_cast<int>(carry);
  return sig | carry << 63;
}

// Shifts a significand with a clear integer bit (not zero) left until the bit is set; the exponent
// starts at the operand's own, 1 for a denormal, and goes down by one per place, possibly below 1.
inline int Normalise(uint64_t *sig, unsigned exponent) {
  const int shift = wide::Clz64(*sig);
  *sig <<= shift;
  return static_cast<int>(exponent + (exponent == 0)) - shift;
}

// The result of a multiplication or division with exponent e: infinity at 32767 or more, a denormal at
// 0 or less (the significand shifted right by 1 - e places, the bits shifted out dropped).
inline Extended PackProduct(uint64_t sig, unsigned sign, int e) {
  if (__builtin_expect(e >= kMaxExponent, 0)) return Infinity(sign);
  if (__builtin_expect(e <= 0, 0)) {
    const int shift = 1 - e;
    return Make(shift < 64 ? sig >> shift : 0, sign, 0);
  }
  return Make(sig, sign, static_cast<unsigned>(e));
}

// Addition and subtraction when an operand has exponent 32767 or is zero.
__attribute__((noinline, cold)) Extended AddSpecial(Extended a, Extended b, bool subtract) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  if (ea == kMaxExponent) {
    if (eb == kMaxExponent) {
      if (IsInfinity(a) && IsInfinity(b)) {
        const bool same_signs = ((a.se ^ b.se) & kSignBit) == 0;
        return same_signs != subtract ? a : kDefaultNaN;
      }
      if (a.sig != b.sig) return a.sig > b.sig ? a : b;
      return subtract ? b : a;
    }
    return a;
  }
  if (eb == kMaxExponent) {
    if (subtract && IsInfinity(b)) b.se ^= kSignBit;
    return b;
  }
  if (subtract) b.se ^= kSignBit;
  if (IsZero(a)) return IsZero(b) ? Zero(0) : b;
  return a;  // b is zero
}

// The whole algorithm, for every pair of operands.
__attribute__((noinline)) Extended AddGeneral(Extended a, Extended b, bool subtract) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  if (__builtin_expect(ea == kMaxExponent || eb == kMaxExponent || IsZero(a) || IsZero(b), 0))
    return AddSpecial(a, b, subtract);
  if (subtract) b.se ^= kSignBit;

  // L has the larger exponent (b when they are equal); a denormal counts as exponent 1. Masks select
  // rather than branches: which operand is L is as unpredictable as the signs.
  const int xa = static_cast<int>(ea | (ea == 0)), xb = static_cast<int>(eb | (eb == 0));
  const uint64_t b_is_l = 0 - static_cast<uint64_t>(xb >= xa);
  const uint64_t l_sig = a.sig ^ ((a.sig ^ b.sig) & b_is_l), s_sig = a.sig ^ b.sig ^ l_sig;
  const unsigned l_se = a.se ^ ((a.se ^ b.se) & static_cast<unsigned>(b_is_l));
  const int el = xa > xb ? xa : xb;
  const unsigned d = static_cast<unsigned>(xa > xb ? xa - xb : xb - xa);
  if (__builtin_expect(d > 64, 0)) return Extended{l_sig, static_cast<uint16_t>(l_se)};

  // S aligned, and the extension word from the bits shifted out (first one at its top).
  const uint64_t aligned = s_sig >> (d & 63) & (0 - static_cast<uint64_t>(d < 64));
  const uint64_t out = s_sig << ((64 - d) & 63) & (0 - static_cast<uint64_t>(d != 0));
  const uint64_t extension = (out >> 32 | static_cast<uint64_t>(static_cast<uint32_t>(out) != 0)) << 32;

  // Equal signs: L + S with its carry. Different signs: L - S = L + ~S + 1, negated when negative (only
  // possible when d is 0), which gives the result S's sign.
  const U128 big(l_sig, 0), small(aligned, extension);
  const uint64_t differ = 0 - static_cast<uint64_t>(((a.se ^ b.se) >> 15) & 1);
  U128 z = big + small.Xor(differ) + U128(0, differ & 1);
  const uint64_t carry = static_cast<uint64_t>(z < big) & ~differ;  // 0 or 1
  const uint64_t negative = 0 - (static_cast<uint64_t>(big < small) & differ);
  z = z.Xor(negative) + U128(0, negative & 1);
  const unsigned sign = (l_se >> 15 ^ static_cast<unsigned>(negative)) & 1;
  if (__builtin_expect(z.IsZero() && !carry, 0)) return Zero(0);

  // After a carry one place right (the extension's low half is zero, so nothing is lost); otherwise
  // left until the integer bit is set, but not below exponent 1. Under a carry z may be zero (a sum of
  // exactly 2^128), whose count of leading zeros, 128, is no shift: the left shift is then 0.
  const uint64_t c = 0 - carry;
  const int left = (z.Clz() < el - 1 ? z.Clz() : el - 1) & ~static_cast<int>(c);
  const U128 shifted_left = z.ShiftLeft(static_cast<unsigned>(left)), shifted_right = z.ShiftRight1();
  const uint64_t hi = (shifted_left.Hi() & ~c) | ((shifted_right.Hi() | kIntegerBit) & c);
  const uint64_t lo = (shifted_left.Lo() & ~c) | (shifted_right.Lo() & c);
  int e = el - left + ((left + 1) & static_cast<int>(c));

  const uint64_t sig = RoundNearestEven(hi, lo, &e);
  if (__builtin_expect(e >= kMaxExponent, 0)) return Infinity(sign);
  // An integer bit still clear (only at exponent 1) leaves a denormal.
  return Make(sig, sign, static_cast<unsigned>(e) & (0 - static_cast<unsigned>(sig >> 63)));
}

#if defined(__i386__)
// The usual paths in 32-bit words (i386 has no 64-bit registers): the operands are read as words from
// their storage, so that choosing which one is L selects an address rather than every word, and the
// 64-bit values never compete for the few registers.
struct Words {
  uint32_t lo, hi;
  unsigned se;
};
inline Words ReadWords(const void *p) {
  Words w;
  __builtin_memcpy(&w.lo, p, 4);
  __builtin_memcpy(&w.hi, static_cast<const unsigned char *>(p) + 4, 4);
  uint16_t se;
  __builtin_memcpy(&se, static_cast<const unsigned char *>(p) + 8, 2);
  w.se = se;
  return w;
}

// The significand from its two words rounded to nearest, ties to even, on the 32-bit extension word
// `ext` (top bit the rounding bit, all others sticky); a carry out of rounding gives 2^63 and raises *e.
inline uint64_t RoundWords(uint32_t hi, uint32_t lo, uint32_t ext, int *e) {
  unsigned char c = _addcarry_u32(0, lo, ext >> 31, &lo);
  c = _addcarry_u32(c, hi, 0, &hi);
  lo &= ~static_cast<uint32_t>(ext == 0x80000000u);  // a tie: back to even
  if (__builtin_expect(c, 0)) {
    hi = 0x80000000u;
    ++*e;
  }
  return static_cast<uint64_t>(hi) << 32 | lo;
}

// The common case, as on the 64-bit form below (which operand is L does not matter to a sum of equal
// exponents). Here the aligned S carries the 32-bit extension word itself (the first 32 bits shifted
// out, the OR of the others in its lowest bit), and the sum or the difference is one three-word
// addition: for a difference, S and its extension are complemented and one is carried in
// (L - S = L + ~S + 1), which needs no branch on the signs.
__attribute__((always_inline)) inline bool AddUsual(const void *pa, const void *pb, bool subtract, Extended *r) {
  const Words a = ReadWords(pa), b = ReadWords(pb);
  const unsigned ea = a.se & kExponentMask, eb = b.se & kExponentMask;
  const unsigned b_se = b.se ^ (subtract ? kSignBit : 0);
  const unsigned differ = ((a.se ^ b_se) >> 15) & 1;
  const unsigned d = eb >= ea ? eb - ea : ea - eb;
  const unsigned min_d = 2 * differ;
  const bool usual = (ea - 1 < 0x7FFEu) & (eb - 1 < 0x7FFEu) & static_cast<bool>((a.hi & b.hi) >> 31) &
                     (d - min_d <= 63 - min_d);
  if (__builtin_expect(!usual, 0)) return false;

  // The operand with the larger exponent by its address, chosen by masks: which one is L is as
  // unpredictable as the exponents, and the compiler would otherwise branch on it (the barrier keeps it
  // from reusing the words read above instead of reading them through the chosen address).
  const uint32_t b_is_l = 0u - static_cast<uint32_t>(eb > ea);
  const uintptr_t ia = reinterpret_cast<uintptr_t>(pa), ib = reinterpret_cast<uintptr_t>(pb);
  uintptr_t il = ia ^ ((ia ^ ib) & b_is_l), is = ia ^ ib ^ il;
  __asm__("" : "+r"(il), "+r"(is));
  const Words l = ReadWords(reinterpret_cast<const void *>(il));
  const Words s = ReadWords(reinterpret_cast<const void *>(is));
  const unsigned sign = ((a.se ^ ((a.se ^ b_se) & b_is_l)) >> 15) & 1;
  int e = static_cast<int>(ea ^ ((ea ^ eb) & b_is_l));

  // S shifted right by d, and the extension word.
  uint32_t x1, x0, ext;
  if (__builtin_expect(d < 32, 1)) {
    x1 = s.hi >> d;
    x0 = s.lo >> d | s.hi << (31 - d) << 1;
    ext = s.lo << (31 - d) << 1;
  } else {
    const unsigned k = d - 32;  // 0 to 31
    x1 = 0;
    x0 = s.hi >> k;
    ext = (s.lo >> k | s.hi << (31 - k) << 1) | static_cast<uint32_t>((s.lo << (31 - k) << 1) != 0);
  }

  // L + (S or ~S) + (0 or 1) over the three words.
  const uint32_t m = 0u - differ;
  uint32_t w2, w0, w1;
  unsigned char c = _addcarry_u32(static_cast<unsigned char>(differ), ext ^ m, 0, &w2);
  c = _addcarry_u32(c, l.lo, x0 ^ m, &w0);
  c = _addcarry_u32(c, l.hi, x1 ^ m, &w1);
  if (__builtin_expect(c & ~differ, 0)) {  // a sum's carry: one place right, the extension's bits sticky
    w2 = w0 << 31 | static_cast<uint32_t>(w2 != 0);
    w0 = w0 >> 1 | w1 << 31;
    w1 = w1 >> 1 | 0x80000000u;
    ++e;
  } else if (__builtin_expect(!(w1 >> 31), 0)) {  // a difference below 2^63: one place left
    w1 = w1 << 1 | w0 >> 31;
    w0 = w0 << 1 | w2 >> 31;
    w2 <<= 1;
    --e;
  }
  const uint64_t sig = RoundWords(w1, w0, w2, &e);
  *r = e >= kMaxExponent ? Infinity(sign) : Make(sig, sign, static_cast<unsigned>(e));
  return true;
}
#else
// The common case on a short path: both operands normal, d <= 63, and equal signs or d of at least 2.
// Then the result needs at most one place of normalisation and is never a denormal (a sum carries at
// most one place, and always when the exponents are equal; a difference is more than half of L). The
// word below the significand holds all d bits shifted out rather than the 32-bit extension word: the
// rounding comes out the same, because the extension's lowest bit is the OR of everything below it, so
// S and its shortened form lie on the same side of every point where the rounding of L + S or L - S can
// change. Which operand is L is chosen by
// masks; the sum and the difference are two short branches (measured faster, even with random signs,
// than computing both). Anything else returns false, for the general path.
__attribute__((always_inline)) inline bool AddUsual(Extended a, Extended b, bool subtract, Extended *r) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  const unsigned b_se = b.se ^ (subtract ? kSignBit : 0);
  const unsigned same = (~(a.se ^ b_se) >> 15) & 1;
  const unsigned d = eb >= ea ? eb - ea : ea - eb;
  const unsigned min_d = 2 - 2 * same;
  const bool usual = (ea - 1 < 0x7FFEu) & (eb - 1 < 0x7FFEu) & static_cast<bool>((a.sig & b.sig) >> 63) &
                     (d - min_d <= 63 - min_d);
  if (__builtin_expect(!usual, 0)) return false;

  // L is b when b's exponent is larger (they differ here): selected by a mask, since a branch on it
  // would be mispredicted half the time.
  const uint64_t b_is_l = 0 - static_cast<uint64_t>(eb > ea);
  const uint64_t l_sig = a.sig ^ ((a.sig ^ b.sig) & b_is_l), s_sig = a.sig ^ b.sig ^ l_sig;
  const unsigned sign = ((a.se ^ ((a.se ^ b_se) & static_cast<unsigned>(b_is_l))) >> 15) & 1;
  const unsigned el = ea ^ ((ea ^ eb) & static_cast<unsigned>(b_is_l));
  const uint64_t aligned = s_sig >> d, out = s_sig << (63 - d) << 1;

  // L + S with its carry, or L - S with the borrow of the word below; then one place right after a
  // carry (the bit shifted out of the word below joins the sticky bits), one place left when a
  // difference has lost its integer bit.
  uint64_t top, below;
  int e = static_cast<int>(el);
  if (same) {
    const uint64_t hi = l_sig + aligned;
    const uint64_t carry = hi < l_sig;
    const uint64_t c = 0 - carry;
    top = ((hi >> 1 | kIntegerBit) & c) | (hi & ~c);
    below = ((hi << 63 | out >> 1 | (out & 1)) & c) | (out & ~c);
    e += static_cast<int>(carry);
  } else {
    const uint64_t lo = 0 - out;
    const uint64_t hi = l_sig - aligned - (out != 0);
    const uint64_t left = ~hi >> 63;
    top = hi << left | (lo >> 63 & left);
    below = lo << left;
    e -= static_cast<int>(left);
  }
  const uint64_t sig = RoundNearestEven(top, below, &e);
  *r = e >= kMaxExponent ? Infinity(sign) : Make(sig, sign, static_cast<unsigned>(e));
  return true;
}
#endif

__attribute__((noinline, cold)) Extended MultiplySpecial(Extended a, Extended b) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  const unsigned sign = (a.se ^ b.se) >> 15;
  if (ea == kMaxExponent) {
    if (IsInfinity(a) && b.sig == 0) return kDefaultNaN;
    if (eb == kMaxExponent) {
      if (IsInfinity(a) && IsInfinity(b)) return Infinity(sign);
      return b.sig > a.sig ? b : a;
    }
    return IsInfinity(a) ? Infinity(sign) : a;
  }
  if (eb == kMaxExponent) {
    if (!IsInfinity(b)) return b;
    return a.sig == 0 ? kDefaultNaN : Infinity(sign);
  }
  return Zero(0);  // a or b is zero
}

__attribute__((noinline, cold)) Extended DivideSpecial(Extended a, Extended b) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  const unsigned sign = (a.se ^ b.se) >> 15;
  if (ea == kMaxExponent) {
    if (eb == kMaxExponent) {
      if (IsInfinity(a) && IsInfinity(b)) return kDefaultNaN;
      return a.sig > b.sig ? a : b;
    }
    return IsInfinity(a) ? Infinity(sign) : a;
  }
  if (eb == kMaxExponent) return IsInfinity(b) ? Zero(sign) : b;
  if (b.sig == 0) {
    if (a.sig == 0) {
      F8InvalidOp();
      return kDefaultNaN;
    }
    F8DivZero();
    return Infinity(a.se >> 15);
  }
  return Zero(0);  // a is zero
}

// The whole algorithm, for every pair of operands.
__attribute__((noinline)) Extended MultiplyGeneral(Extended a, Extended b) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  if (__builtin_expect(ea == kMaxExponent || eb == kMaxExponent || a.sig == 0 || b.sig == 0, 0))
    return MultiplySpecial(a, b);
  const unsigned sign = (a.se ^ b.se) >> 15;
  uint64_t ma = a.sig, mb = b.sig;
  int xa = static_cast<int>(ea | (ea == 0)), xb = static_cast<int>(eb | (eb == 0));  // a denormal has the scale of 1
  if (__builtin_expect(!(ma >> 63), 0)) xa = Normalise(&ma, ea);
  if (__builtin_expect(!(mb >> 63), 0)) xb = Normalise(&mb, eb);
  int e = xa + xb - (kBias - 1);
  if (__builtin_expect(e < -64, 0)) return Zero(0);

  U128 p = U128::Multiply(ma, mb);
  const unsigned low = static_cast<unsigned>(~p.Hi() >> 63);  // bit 127 clear: one place left
  p = p.ShiftLeft(low);
  e -= static_cast<int>(low);
  const uint64_t sig = RoundNearestEven(p.Hi(), p.Lo(), &e);
  return PackProduct(sig, sign, e);
}

// The whole algorithm, for every pair of operands.
__attribute__((noinline)) Extended DivideGeneral(Extended a, Extended b) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  if (__builtin_expect(ea == kMaxExponent || eb == kMaxExponent || a.sig == 0 || b.sig == 0, 0))
    return DivideSpecial(a, b);
  const unsigned sign = (a.se ^ b.se) >> 15;
  uint64_t ma = a.sig, mb = b.sig;
  int xa = static_cast<int>(ea | (ea == 0)), xb = static_cast<int>(eb | (eb == 0));  // a denormal has the scale of 1
  if (__builtin_expect(!(ma >> 63), 0)) xa = Normalise(&ma, ea);
  if (__builtin_expect(!(mb >> 63), 0)) xb = Normalise(&mb, eb);
  int e = xa - xb + kBias;
  if (__builtin_expect(e < -64, 0)) return Zero(0);

  // Q = floor(ma x 2^64 / mb) lies in [2^63, 2^65). When ma >= mb it has 65 bits and is shifted right
  // one place (its lowest bit dropped): that is floor(ma x 2^63 / mb), developed directly. The exponent
  // goes down by one, and back up for the 65-bit quotient.
  const bool wide_quotient = ma >= mb;
  const uint64_t q = wide::Divide(wide_quotient ? ma >> 1 : ma, wide_quotient ? ma << 63 : 0, mb);
  e = e - 1 + static_cast<int>(wide_quotient);
  return PackProduct(q, sign, e);
}


#if defined(__i386__)
// Multiplication and division of two normal operands on a short path, in 32-bit words: the same steps
// without the operand normalisation. A result outside the normal range returns false, for the general
// path.
//
// The product from four 32 x 32 -> 64-bit multiplications, its top 64 bits rounded on the rest.
__attribute__((always_inline)) inline bool MultiplyUsual(const void *pa, const void *pb, Extended *r) {
  const Words a = ReadWords(pa), b = ReadWords(pb);
  const unsigned ea = a.se & kExponentMask, eb = b.se & kExponentMask;
  if (__builtin_expect(!((ea - 1 < 0x7FFEu) & (eb - 1 < 0x7FFEu) & static_cast<bool>((a.hi & b.hi) >> 31)), 0))
    return false;
  // The columns of the 128-bit product w3:w2:w1:w0, the four products read from the operands' storage
  // (the compiler's form of this keeps more values than there are registers). Every instruction has one
  // of EAX, EDX as an operand, so the columns may also live in memory: a build that gives up registers
  // (a frame pointer, the PIC register, sanitizers) still has enough.
  typedef uint32_t __attribute__((may_alias)) Word;
  const Word *wa = static_cast<const Word *>(pa), *wb = static_cast<const Word *>(pb);
  uint32_t w0, w1, w2, w3;
  __asm__(
      "movl %[alo], %%eax\n\t"
      "mull %[blo]\n\t"
      "movl %%eax, %[w0]\n\t"
      "movl %%edx, %[w1]\n\t"
      "movl %[alo], %%eax\n\t"
      "mull %[bhi]\n\t"
      "addl %%eax, %[w1]\n\t"
      "adcl $0, %%edx\n\t"
      "movl %%edx, %[w2]\n\t"
      "movl %[ahi], %%eax\n\t"
      "mull %[blo]\n\t"
      "addl %%eax, %[w1]\n\t"
      "adcl %%edx, %[w2]\n\t"
      "movl $0, %[w3]\n\t"
      "adcl $0, %[w3]\n\t"
      "movl %[ahi], %%eax\n\t"
      "mull %[bhi]\n\t"
      "addl %%eax, %[w2]\n\t"
      "adcl %%edx, %[w3]"
      : [w0] "=&rm"(w0), [w1] "=&rm"(w1), [w2] "=&rm"(w2), [w3] "=&rm"(w3)
      : [alo] "m"(wa[0]), [ahi] "m"(wa[1]), [blo] "m"(wb[0]), [bhi] "m"(wb[1])
      : "eax", "edx", "cc");
  int e = static_cast<int>(ea + eb) - (kBias - 1);
  if (!(w3 >> 31)) {  // bit 127 clear: one place left
    w3 = w3 << 1 | w2 >> 31;
    w2 = w2 << 1 | w1 >> 31;
    w1 <<= 1;
    --e;
  }
  // The word below the kept 64 bits with the lowest one as its sticky bit.
  const uint64_t sig = RoundWords(w3, w2, w1 | static_cast<uint32_t>(w0 != 0), &e);
  if (__builtin_expect(static_cast<unsigned>(e - 1) >= 0x7FFEu, 0)) return false;
  *r = Make(sig, (a.se ^ b.se) >> 15 & 1, static_cast<unsigned>(e));
  return true;
}

// floor((n : next) / (d1 : d0)) for n < d, as one 32-bit digit of the quotient (long division in base
// 2^32), with the new partial remainder in n: a 64 / 32-bit division of n by the divisor's high word
// gives a trial digit at most two too large; the partial remainder formed with it from the full divisor
// is corrected by adding the divisor back while it is negative. When n's high word equals d1 the trial
// digit would not fit in 32 bits: the exact digit then comes from the portable form.
inline uint32_t QuotientDigit32(uint64_t *n, uint32_t next, uint32_t d1, uint32_t d0) {
  const uint32_t n1 = static_cast<uint32_t>(*n >> 32);
  if (__builtin_expect(n1 >= d1, 0)) return wide::QuotientDigit(n, next, static_cast<uint64_t>(d1) << 32 | d0);
  uint32_t q, rest;
  __asm__("divl %4" : "=a"(q), "=d"(rest) : "a"(static_cast<uint32_t>(*n)), "d"(n1), "rm"(d1) : "cc");
  // (rest : next) - q x d0, and whether it is below zero; then the divisor added back once by a mask
  // (often needed), and a second time by a branch (rarely).
  const uint64_t product = static_cast<uint64_t>(q) * d0;
  uint32_t lo, hi;
  const unsigned char borrow = _subborrow_u32(0, next, static_cast<uint32_t>(product), &lo);
  const unsigned char negative = _subborrow_u32(borrow, rest, static_cast<uint32_t>(product >> 32), &hi);
  const uint32_t mask = 0u - negative;
  const unsigned char back = _addcarry_u32(_addcarry_u32(0, lo, d0 & mask, &lo), hi, d1 & mask, &hi);
  q -= negative;
  if (__builtin_expect(negative & ~back, 0)) {  // still below zero
    --q;
    _addcarry_u32(_addcarry_u32(0, lo, d0, &lo), hi, d1, &hi);
  }
  *n = static_cast<uint64_t>(hi) << 32 | lo;
  return q;
}

// The quotient floor(m(a) x 2^64 / m(b)) as two digits; when m(a) >= m(b) it has 65 bits and is
// developed shifted right one place (floor(m(a) x 2^63 / m(b))), the exponent raised by one.
__attribute__((always_inline)) inline bool DivideUsual(const void *pa, const void *pb, Extended *r) {
  const Words a = ReadWords(pa), b = ReadWords(pb);
  const unsigned ea = a.se & kExponentMask, eb = b.se & kExponentMask;
  if (__builtin_expect(!((ea - 1 < 0x7FFEu) & (eb - 1 < 0x7FFEu) & static_cast<bool>((a.hi & b.hi) >> 31)), 0))
    return false;
  // Whether the quotient has 65 bits, without a branch (it is as unpredictable as the significands).
  const uint64_t ma = static_cast<uint64_t>(a.hi) << 32 | a.lo, mb = static_cast<uint64_t>(b.hi) << 32 | b.lo;
  const uint32_t wide_quotient = ma >= mb, wide_mask = 0u - wide_quotient;
  const uint32_t n_lo = a.lo >> wide_quotient | (a.hi << 31 & wide_mask);
  uint64_t n = static_cast<uint64_t>(a.hi >> wide_quotient) << 32 | n_lo;
  const uint32_t q1 = QuotientDigit32(&n, a.lo << 31 & wide_mask, b.hi, b.lo);
  const uint32_t q0 = QuotientDigit32(&n, 0, b.hi, b.lo);
  const int e = static_cast<int>(ea) - static_cast<int>(eb) + kBias - 1 + static_cast<int>(wide_quotient);
  if (__builtin_expect(static_cast<unsigned>(e - 1) >= 0x7FFEu, 0)) return false;
  *r = Make(static_cast<uint64_t>(q1) << 32 | q0, (a.se ^ b.se) >> 15 & 1, static_cast<unsigned>(e));
  return true;
}

// The operands of the usual paths: their storage.
inline const void *Operand(const ExtendedReal *p) { return p; }
inline const void *Operand(const Extended &x) { return &x; }
#else
// Multiplication and division of two normal operands on a short path: the same steps without the
// operand normalisation. A result outside the normal range returns false, for the general path.
__attribute__((always_inline)) inline bool MultiplyUsual(Extended a, Extended b, Extended *r) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  if (__builtin_expect(!((ea - 1 < 0x7FFEu) & (eb - 1 < 0x7FFEu) & static_cast<bool>((a.sig & b.sig) >> 63)), 0))
    return false;
  const U128 p = U128::Multiply(a.sig, b.sig);
  const uint64_t low = ~p.Hi() >> 63;  // bit 127 clear: one place left
  int e = static_cast<int>(ea + eb) - (kBias - 1) - static_cast<int>(low);
  const uint64_t sig = RoundNearestEven(p.Hi() << low | (p.Lo() >> 63 & low), p.Lo() << low, &e);
  if (__builtin_expect(static_cast<unsigned>(e - 1) >= 0x7FFEu, 0)) return false;
  *r = Make(sig, (a.se ^ b.se) >> 15, static_cast<unsigned>(e));
  return true;
}

__attribute__((always_inline)) inline bool DivideUsual(Extended a, Extended b, Extended *r) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  if (__builtin_expect(!((ea - 1 < 0x7FFEu) & (eb - 1 < 0x7FFEu) & static_cast<bool>((a.sig & b.sig) >> 63)), 0))
    return false;
  const bool wide_quotient = a.sig >= b.sig;
  const uint64_t q = wide::Divide(wide_quotient ? a.sig >> 1 : a.sig, wide_quotient ? a.sig << 63 : 0, b.sig);
  const int e = static_cast<int>(ea) - static_cast<int>(eb) + kBias - 1 + static_cast<int>(wide_quotient);
  if (__builtin_expect(static_cast<unsigned>(e - 1) >= 0x7FFEu, 0)) return false;
  *r = Make(q, (a.se ^ b.se) >> 15, static_cast<unsigned>(e));
  return true;
}

// The operands of the usual paths: their values.
inline Extended Operand(const ExtendedReal *p) { return Load(p); }
inline Extended Operand(Extended x) { return x; }
#endif

// For the exported entries: the general path with the store, reached by a tail call, so that the usual
// path inlined into an entry needs no saved registers.
__attribute__((noinline)) void StoreAddGeneral(Extended a, Extended b, bool subtract, ExtendedReal *r) {
  Store(r, AddGeneral(a, b, subtract));
}
__attribute__((noinline)) void StoreMultiplyGeneral(Extended a, Extended b, ExtendedReal *r) {
  Store(r, MultiplyGeneral(a, b));
}
__attribute__((noinline)) void StoreDivideGeneral(Extended a, Extended b, ExtendedReal *r) {
  Store(r, DivideGeneral(a, b));
}

}  // namespace

Extended Add(Extended a, Extended b) {
  Extended r;
  return AddUsual(Operand(a), Operand(b), false, &r) ? r : AddGeneral(a, b, false);
}

Extended Subtract(Extended a, Extended b) {
  Extended r;
  return AddUsual(Operand(a), Operand(b), true, &r) ? r : AddGeneral(a, b, true);
}

Extended Multiply(Extended a, Extended b) {
  Extended r;
  return MultiplyUsual(Operand(a), Operand(b), &r) ? r : MultiplyGeneral(a, b);
}

Extended Divide(Extended a, Extended b) {
  Extended r;
  return DivideUsual(Operand(a), Operand(b), &r) ? r : DivideGeneral(a, b);
}

int Compare(Extended a, Extended b) {
  const auto is_nan = [](Extended x) { return ExponentOf(x) == kMaxExponent && (x.sig << 1) != 0; };
  if (is_nan(a) || is_nan(b)) return 2;
  const bool negative = (a.se & kSignBit) != 0;
  if ((a.se ^ b.se) & kSignBit) {
    if (IsZero(a) && IsZero(b)) return 0;
    return negative ? -1 : 1;
  }
  if (a.se == b.se && a.sig == b.sig) return 0;
  const bool a_smaller = a.se < b.se || (a.se == b.se && a.sig < b.sig);
  return a_smaller != negative ? -1 : 1;
}

}  // namespace numerics::ext80

namespace {

using numerics::Extended;
using numerics::Load;
using numerics::Store;
namespace ext80 = numerics::ext80;

inline ExtendedReal Real(Extended v) {
  ExtendedReal r;
  Store(&r, v);
  return r;
}

}  // namespace

// Each entry reads its operands completely before it writes the ten bytes of its result, so the result
// may share storage with an operand.
extern "C" {

NUMERICS_FLAT void nm___FLDA(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Extended v;
  if (__builtin_expect(!ext80::AddUsual(ext80::Operand(a), ext80::Operand(b), false, &v), 0))
    return ext80::StoreAddGeneral(Load(a), Load(b), false, r);
  Store(r, v);
}

NUMERICS_FLAT void nm___FLDS(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Extended v;
  if (__builtin_expect(!ext80::AddUsual(ext80::Operand(a), ext80::Operand(b), true, &v), 0))
    return ext80::StoreAddGeneral(Load(a), Load(b), true, r);
  Store(r, v);
}

NUMERICS_FLAT void nm___FLDM(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Extended v;
  if (__builtin_expect(!ext80::MultiplyUsual(ext80::Operand(a), ext80::Operand(b), &v), 0))
    return ext80::StoreMultiplyGeneral(Load(a), Load(b), r);
  Store(r, v);
}

NUMERICS_FLAT void nm___FLDD(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Extended v;
  if (__builtin_expect(!ext80::DivideUsual(ext80::Operand(a), ext80::Operand(b), &v), 0))
    return ext80::StoreDivideGeneral(Load(a), Load(b), r);
  Store(r, v);
}

NUMERICS_FLAT void nm___FLDAC(const ExtendedReal *a, ExtendedReal b, ExtendedReal *r) {
  Store(r, ext80::Add(Load(a), Load(&b)));
}

NUMERICS_FLAT int nm___FLDC(const ExtendedReal *a, const ExtendedReal *b) {
  return ext80::Compare(Load(a), Load(b));
}

// The value-level entries: each operand as its significand and its sign/exponent word (the low 16 bits
// of the second argument), the result the same way (see numerics_types.h for the calling sequence).
NUMERICS_FLAT ExtendedReal nm____LDA(unsigned long long a_sig, unsigned a_se, unsigned long long b_sig,
                                     unsigned b_se) {
  return Real(ext80::Add(Extended{a_sig, static_cast<uint16_t>(a_se)}, Extended{b_sig, static_cast<uint16_t>(b_se)}));
}

NUMERICS_FLAT ExtendedReal nm____LDM(unsigned long long a_sig, unsigned a_se, unsigned long long b_sig,
                                     unsigned b_se) {
  return Real(
      ext80::Multiply(Extended{a_sig, static_cast<uint16_t>(a_se)}, Extended{b_sig, static_cast<uint16_t>(b_se)}));
}

NUMERICS_FLAT ExtendedReal nm____LDD(unsigned long long a_sig, unsigned a_se, unsigned long long b_sig,
                                     unsigned b_se) {
  return Real(
      ext80::Divide(Extended{a_sig, static_cast<uint16_t>(a_se)}, Extended{b_sig, static_cast<uint16_t>(b_se)}));
}

}  // extern "C"
