// The usual paths of the 80-bit arithmetic on i386, for arith.cpp (which holds the general paths and
// the entries): the same conditions and results as on x86_64, in 32-bit words.
#pragma once

#include <x86intrin.h>

#include "../common.h"
#include "../wide.h"

namespace numerics::ext80 {
namespace {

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

// The common case, as on x86_64 (which operand is L does not matter to a sum of equal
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
  const bool usual = BothNormal(ea, eb, a.hi, b.hi) & (d - min_d <= 63 - min_d);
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

// Multiplication and division of two normal operands on a short path, in 32-bit words: the same steps
// without the operand normalisation. A result outside the normal range returns false, for the general
// path.
//
// The product from four 32 x 32 -> 64-bit multiplications, its top 64 bits rounded on the rest.
__attribute__((always_inline)) inline bool MultiplyUsual(const void *pa, const void *pb, Extended *r) {
  const Words a = ReadWords(pa), b = ReadWords(pb);
  const unsigned ea = a.se & kExponentMask, eb = b.se & kExponentMask;
  if (__builtin_expect(!BothNormal(ea, eb, a.hi, b.hi), 0)) return false;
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

// The quotient floor(m(a) x 2^64 / m(b)) as two digits; when m(a) >= m(b) it has 65 bits and is
// developed shifted right one place (floor(m(a) x 2^63 / m(b))), the exponent raised by one.
__attribute__((always_inline)) inline bool DivideUsual(const void *pa, const void *pb, Extended *r) {
  const Words a = ReadWords(pa), b = ReadWords(pb);
  const unsigned ea = a.se & kExponentMask, eb = b.se & kExponentMask;
  if (__builtin_expect(!BothNormal(ea, eb, a.hi, b.hi), 0)) return false;
  // Whether the quotient has 65 bits, without a branch (it is as unpredictable as the significands).
  const uint64_t ma = static_cast<uint64_t>(a.hi) << 32 | a.lo, mb = static_cast<uint64_t>(b.hi) << 32 | b.lo;
  const uint32_t wide_quotient = ma >= mb, wide_mask = 0u - wide_quotient;
  const uint32_t n_lo = a.lo >> wide_quotient | (a.hi << 31 & wide_mask);
  uint64_t n = static_cast<uint64_t>(a.hi >> wide_quotient) << 32 | n_lo;
  const uint32_t q1 = wide::QuotientDigit(&n, a.lo << 31 & wide_mask, mb);
  const uint32_t q0 = wide::QuotientDigit(&n, 0, mb);
  const int e = static_cast<int>(ea) - static_cast<int>(eb) + kBias - 1 + static_cast<int>(wide_quotient);
  if (__builtin_expect(static_cast<unsigned>(e - 1) >= 0x7FFEu, 0)) return false;
  *r = Make(static_cast<uint64_t>(q1) << 32 | q0, (a.se ^ b.se) >> 15 & 1, static_cast<unsigned>(e));
  return true;
}

// The operands of the usual paths: their storage.
inline const void *Operand(const ExtendedReal *p) { return p; }
inline const void *Operand(const Extended &x) { return &x; }

}  // namespace
}  // namespace numerics::ext80
