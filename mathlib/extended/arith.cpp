// Software 80-bit addition, subtraction, multiplication, division and comparison, and their exports.
//
// Every operation has one flow: special operands (exponent 32767) in their fixed order, zero operands,
// then the general path, rounding and packing. The special operands and zeros leave through one rarely
// taken test; the general paths select rather than branch on the operands' signs, order and the one-place
// normalisation, so that a stream of unpredictable operands runs close to the x87's own speed.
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

__attribute__((always_inline)) inline Extended AddOrSubtract(Extended a, Extended b, bool subtract) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  if (__builtin_expect(ea == kMaxExponent || eb == kMaxExponent || IsZero(a) || IsZero(b), 0))
    return AddSpecial(a, b, subtract);
  if (subtract) b.se ^= kSignBit;

  // L has the larger exponent (b when they are equal); a denormal counts as exponent 1.
  const int xa = static_cast<int>(ea | (ea == 0)), xb = static_cast<int>(eb | (eb == 0));
  const bool a_is_l = xa > xb;
  const Extended l = a_is_l ? a : b, s = a_is_l ? b : a;
  const unsigned d = static_cast<unsigned>(a_is_l ? xa - xb : xb - xa);
  if (__builtin_expect(d > 64, 0)) return l;

  // S aligned, and the extension word from the bits shifted out (first one at its top).
  const uint64_t aligned = d < 64 ? s.sig >> d : 0;
  const uint64_t out = d == 0 ? 0 : s.sig << ((64 - d) & 63);
  const uint64_t extension = (out >> 32 | static_cast<uint64_t>(static_cast<uint32_t>(out) != 0)) << 32;

  const U128 big(l.sig, 0), small(aligned, extension);
  bool carry, borrow;
  const U128 sum = U128::Add(big, small, &carry);
  const U128 difference = U128::Sub(big, small, &borrow);  // negative only when d is 0
  const unsigned sign_l = l.se >> 15, sign_s = s.se >> 15;
  const bool differ = sign_l != sign_s;
  U128 z = differ ? (borrow ? difference.Negated() : difference) : sum;
  const unsigned sign = differ && borrow ? sign_s : sign_l;
  carry = carry && !differ;
  if (__builtin_expect(z.IsZero(), 0)) return Zero(0);

  // After a carry one place right (the extension's low half is zero, so nothing is lost); otherwise
  // left until the integer bit is set, but not below exponent 1.
  int e = xa > xb ? xa : xb;
  const unsigned left = static_cast<unsigned>(z.Clz() < e - 1 ? z.Clz() : e - 1);
  const U128 right = z.ShiftRight1();
  z = carry ? U128(right.Hi() | kIntegerBit, right.Lo()) : z.ShiftLeft(left);
  e = carry ? e + 1 : e - static_cast<int>(left);

  const uint64_t sig = RoundNearestEven(z.Hi(), z.Lo(), &e);
  if (__builtin_expect(e >= kMaxExponent, 0)) return Infinity(sign);
  return Make(sig, sign, sig >> 63 ? static_cast<unsigned>(e) : 0);  // still clear at exponent 1: denormal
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

__attribute__((always_inline)) inline Extended MultiplyCore(Extended a, Extended b) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  if (__builtin_expect(ea == kMaxExponent || eb == kMaxExponent || a.sig == 0 || b.sig == 0, 0))
    return MultiplySpecial(a, b);
  const unsigned sign = (a.se ^ b.se) >> 15;
  uint64_t ma = a.sig, mb = b.sig;
  int xa = static_cast<int>(ea), xb = static_cast<int>(eb);
  if (__builtin_expect(!(ma >> 63), 0)) xa = Normalise(&ma, ea);
  if (__builtin_expect(!(mb >> 63), 0)) xb = Normalise(&mb, eb);
  int e = xa + xb - (kBias - 1);
  if (__builtin_expect(e < -64, 0)) return Zero(0);

  U128 p = U128::Multiply(ma, mb);
  const unsigned low = static_cast<unsigned>(~p.Hi() >> 63);  // bit 127 clear: one place left
  p = p.ShiftLeft(low);
  e -= static_cast<int>(low);
  return PackProduct(RoundNearestEven(p.Hi(), p.Lo(), &e), sign, e);
}

__attribute__((always_inline)) inline Extended DivideCore(Extended a, Extended b) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  if (__builtin_expect(ea == kMaxExponent || eb == kMaxExponent || a.sig == 0 || b.sig == 0, 0))
    return DivideSpecial(a, b);
  const unsigned sign = (a.se ^ b.se) >> 15;
  uint64_t ma = a.sig, mb = b.sig;
  int xa = static_cast<int>(ea), xb = static_cast<int>(eb);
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

Extended Add(Extended a, Extended b) { return AddOrSubtract(a, b, false); }
Extended Subtract(Extended a, Extended b) { return AddOrSubtract(a, b, true); }
Extended Multiply(Extended a, Extended b) { return MultiplyCore(a, b); }
Extended Divide(Extended a, Extended b) { return DivideCore(a, b); }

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
using numerics::ext80::AddOrSubtract;
using numerics::ext80::DivideCore;
using numerics::ext80::MultiplyCore;

inline ExtendedReal Real(Extended v) {
  ExtendedReal r;
  Store(&r, v);
  return r;
}

}  // namespace

// Each entry reads its operands completely before it writes the ten bytes of its result, so the result
// may share storage with an operand.
extern "C" {

void nm___FLDA(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Store(r, AddOrSubtract(Load(a), Load(b), false));
}

void nm___FLDS(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Store(r, AddOrSubtract(Load(a), Load(b), true));
}

void nm___FLDM(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Store(r, MultiplyCore(Load(a), Load(b)));
}

void nm___FLDD(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  Store(r, DivideCore(Load(a), Load(b)));
}

void nm___FLDAC(const ExtendedReal *a, ExtendedReal b, ExtendedReal *r) {
  Store(r, AddOrSubtract(Load(a), Load(&b), false));
}

int nm___FLDC(const ExtendedReal *a, const ExtendedReal *b) { return numerics::ext80::Compare(Load(a), Load(b)); }

ExtendedReal nm____LDA(ExtendedReal a, ExtendedReal b) { return Real(AddOrSubtract(Load(&a), Load(&b), false)); }

ExtendedReal nm____LDM(ExtendedReal a, ExtendedReal b) {
  return Real(MultiplyCore(Load(&a), Load(&b)));
}

ExtendedReal nm____LDD(ExtendedReal a, ExtendedReal b) { return Real(DivideCore(Load(&a), Load(&b))); }

}  // extern "C"
