// The usual paths of the 80-bit arithmetic on x86_64 and the entries built on them, for arith.cpp
// (which holds the general paths and defines the exports on these entries): 64-bit words and the
// processor's 128-bit product and quotient.
#pragma once

#include "../common.h"
#include "../wide.h"

namespace numerics::ext80 {
namespace {

using wide::U128;

// The common case on a short path: both operands normal, d <= 63, and equal signs or d of at least 2.
// Then the result needs at most one place of normalisation and is never a denormal (a sum carries at
// most one place, and always when the exponents are equal; a difference is more than half of L). The
// word below the significand holds all d bits shifted out rather than the 32-bit extension word: the
// rounding comes out the same, because the extension's lowest bit is the OR of everything below it, so
// S and its shortened form lie on the same side of every point where the rounding of L + S or L - S can
// change. Which operand is L is chosen by masks; the sum and the difference are two short branches
// (measured faster, even with random signs, than computing both). Anything else returns false, for the general path.
template <class Result>
__attribute__((always_inline)) inline bool AddUsual(Extended a, Extended b, bool subtract, Result *r) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  const unsigned b_se = b.se ^ (subtract ? kSignBit : 0);
  const unsigned same = (~(a.se ^ b_se) >> 15) & 1;
  const unsigned d = eb >= ea ? eb - ea : ea - eb;
  const unsigned min_d = 2 - 2 * same;
  const bool usual = BothNormal(ea, eb, static_cast<uint32_t>(a.sig >> 32), static_cast<uint32_t>(b.sig >> 32)) &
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
  Put(r, e >= kMaxExponent ? Infinity(sign) : Make(sig, sign, static_cast<unsigned>(e)));
  return true;
}

// Multiplication and division of two normal operands on a short path: the same steps without the
// operand normalisation. A result outside the normal range returns false, for the general path.
template <class Result>
__attribute__((always_inline)) inline bool MultiplyUsual(Extended a, Extended b, Result *r) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  if (__builtin_expect(!BothNormal(ea, eb, static_cast<uint32_t>(a.sig >> 32), static_cast<uint32_t>(b.sig >> 32)), 0))
    return false;
  const U128 p = U128::Multiply(a.sig, b.sig);
  const uint64_t low = ~p.Hi() >> 63;  // bit 127 clear: one place left
  int e = static_cast<int>(ea + eb) - (kBias - 1) - static_cast<int>(low);
  const uint64_t sig = RoundNearestEven(p.Hi() << low | (p.Lo() >> 63 & low), p.Lo() << low, &e);
  if (__builtin_expect(static_cast<unsigned>(e - 1) >= 0x7FFEu, 0)) return false;
  Put(r, Make(sig, (a.se ^ b.se) >> 15, static_cast<unsigned>(e)));
  return true;
}

template <class Result>
__attribute__((always_inline)) inline bool DivideUsual(Extended a, Extended b, Result *r) {
  const unsigned ea = ExponentOf(a), eb = ExponentOf(b);
  if (__builtin_expect(!BothNormal(ea, eb, static_cast<uint32_t>(a.sig >> 32), static_cast<uint32_t>(b.sig >> 32)), 0))
    return false;
  const bool wide_quotient = a.sig >= b.sig;
  const uint64_t q = wide::Divide(wide_quotient ? a.sig >> 1 : a.sig, wide_quotient ? a.sig << 63 : 0, b.sig);
  const int e = static_cast<int>(ea) - static_cast<int>(eb) + kBias - 1 + static_cast<int>(wide_quotient);
  if (__builtin_expect(static_cast<unsigned>(e - 1) >= 0x7FFEu, 0)) return false;
  Put(r, Make(q, (a.se ^ b.se) >> 15, static_cast<unsigned>(e)));
  return true;
}

// The operands of the usual paths: their values.
inline Extended Operand(const ExtendedReal *p) { return Load(p); }
inline Extended Operand(Extended x) { return x; }

// The exported entries: the usual path inlined, the general one by a tail call.
inline void AddEntry(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  if (__builtin_expect(!AddUsual(Operand(a), Operand(b), false, r), 0)) return StoreAddGeneral(a, b, r);
}
inline void SubtractEntry(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  if (__builtin_expect(!AddUsual(Operand(a), Operand(b), true, r), 0)) return StoreSubtractGeneral(a, b, r);
}
inline void MultiplyEntry(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  if (__builtin_expect(!MultiplyUsual(Operand(a), Operand(b), r), 0)) return StoreMultiplyGeneral(a, b, r);
}
inline void DivideEntry(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) {
  if (__builtin_expect(!DivideUsual(Operand(a), Operand(b), r), 0)) return StoreDivideGeneral(a, b, r);
}

}  // namespace
}  // namespace numerics::ext80
