// Software 80-bit addition, subtraction, multiplication, division and comparison, and their exports.
//
// Every operation has one flow: special operands (exponent 32767) in their fixed order, zero operands,
// then the general path, rounding and packing; the *General functions follow these steps for every pair
// of operands. In front of each a short usual path takes two normal operands whose result needs no
// special handling (most operations of a program) through the same steps, specialised; anything else
// falls through to the general path. The usual paths and the exported entries built on them are one
// file per target (x86_64/arith.h, i386/arith.h): on x86_64 an entry inlines its usual path and reaches
// the general one by a tail call; on i386 each entry is its usual path written in assembly, which jumps
// to the general one.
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
#include "common.h"
#include "wide.h"

// The usual paths and the entries' use of them, one file per target.
#if defined(__i386__)
#include "i386/arith.h"
#else
#include "x86_64/arith.h"
#endif

namespace numerics::ext80 {
namespace {

using wide::U128;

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



}  // namespace

// For the exported entries: the general path with the store, reached by a tail call or a jump, so that
// the usual path of an entry needs no saved registers for it.
__attribute__((noinline)) void StoreAddGeneral(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Store(r, AddGeneral(Load(a), Load(b), false));
}
__attribute__((noinline)) void StoreSubtractGeneral(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Store(r, AddGeneral(Load(a), Load(b), true));
}
__attribute__((noinline)) void StoreMultiplyGeneral(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Store(r, MultiplyGeneral(Load(a), Load(b)));
}
__attribute__((noinline)) void StoreDivideGeneral(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Store(r, DivideGeneral(Load(a), Load(b)));
}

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

NUMERICS_FLAT void nm___FLDA(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) { ext80::AddEntry(a, b, r); }

NUMERICS_FLAT void nm___FLDS(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) { ext80::SubtractEntry(a, b, r); }

NUMERICS_FLAT void nm___FLDM(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) { ext80::MultiplyEntry(a, b, r); }

NUMERICS_FLAT void nm___FLDD(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) { ext80::DivideEntry(a, b, r); }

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
