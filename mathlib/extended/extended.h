// The value-level 80-bit core: arithmetic, comparison and conversions on numerics::Extended {sig, se}
// (the 64-bit significand with its explicit integer bit, and the sign/exponent word). The library's
// families call these directly; the exported 80-bit entry points are thin wrappers around them.
//
// Integer operations only: nothing here touches the x87. Results are the bit patterns the 80-bit
// routines define, which differ from IEEE on purpose in places: a NaN pair gives the operand with the
// larger significand, zero results are +0 (except the products and quotients that underflow to nothing,
// and a finite value divided by an infinity), quotients are truncated, denormal products and quotients
// are not rounded a second time. The exceptions of the 80-bit code leave only through the runtime's
// raisers, at the points named below.
#pragma once

#include <stdint.h>

#include "bits.h"

namespace numerics::ext80 {

constexpr uint16_t kSignBit = 0x8000;
constexpr uint16_t kExponentMask = 0x7FFF;
constexpr uint64_t kIntegerBit = 0x8000000000000000ull;
// The exponent biases: the 80-bit format's, the double's and the float's, and the differences that move
// an exponent field between them (a normal double's field plus kDoubleRebias is its 80-bit field).
constexpr int kBias = 0x3FFF;
constexpr int kDoubleBias = 0x3FF;
constexpr int kFloatBias = 0x7F;
constexpr int kDoubleRebias = kBias - kDoubleBias;  // 15360
constexpr int kFloatRebias = kBias - kFloatBias;    // 16256
static_assert(kDoubleRebias == 15360 && kFloatRebias == 16256, "the biases of the three formats");
// Sign 1, exponent 32767, significand 0xC000000000000000: the result of every invalid operation.
constexpr Extended kDefaultNaN = {0xC000000000000000ull, 0xFFFF};

// Extended holds the ten bytes of an ExtendedReal in their order, the significand first and the
// sign/exponent word at byte 8: the i386 usual paths read an Extended in place as an entry's operand.
static_assert(sizeof(ExtendedReal) == 10, "ExtendedReal is the ten bytes of the format");
static_assert(__builtin_offsetof(Extended, sig) == 0 && __builtin_offsetof(Extended, se) == 8,
              "Extended lays out the significand and the sign/exponent word as ExtendedReal does");

constexpr unsigned ExponentOf(Extended x) { return x.se & kExponentMask; }
constexpr bool IsZero(Extended x) { return ExponentOf(x) == 0 && x.sig == 0; }
constexpr bool IsInfinity(Extended x) { return ExponentOf(x) == kExponentMask && x.sig == kIntegerBit; }

// a + b, a - b, a x b (round to nearest, ties to even) and a / b (truncated). Divide calls F8InvalidOp
// for 0 / 0 and F8DivZero for any other dividend over a zero divisor; the others raise nothing.
Extended Add(Extended a, Extended b);
Extended Subtract(Extended a, Extended b);
Extended Multiply(Extended a, Extended b);
Extended Divide(Extended a, Extended b);
// -1 when a < b, 0 when equal (+0 equals -0), 1 when a > b, 2 when either is a NaN.
int Compare(Extended a, Extended b);

// Into the format, exact. FromDouble calls F8InvalidOp for every NaN and makes it quiet; -0.0 gives +0.
Extended FromInt32(int32_t n);
Extended FromUint32(uint32_t n);
Extended FromInt64(int64_t n);
Extended FromUint64(uint64_t n);
Extended FromDouble(double x);
Extended FromFloat(float x);

// Out of the format. The integer conversions truncate toward zero (ToUint32Rounded rounds half away
// from zero, wrapping at 2^32); a negative value gives the two's complement of its magnitude, and a
// magnitude beyond the range, a NaN or an infinity gives 0x80000000 (0x8000000000000000 for 64 bits).
int32_t ToInt32(Extended x);
uint32_t ToUint32(Extended x);
uint32_t ToUint32Rounded(Extended x);
int64_t ToInt64(Extended x);
// The bits of the double or float: rounded to nearest, ties to even, then range-checked. ToDoubleBits
// calls F8OverFlow for a finite value beyond the double range and gives infinity; its denormal results
// round the 53-bit value half up once more. ToFloatBits has no denormal results (+0 instead) and raises
// nothing. (Bit patterns, not double and float: on i386 a returned double travels through the x87,
// whose load would make a signalling NaN quiet.)
uint64_t ToDoubleBits(Extended x);
uint32_t ToFloatBits(Extended x);

}  // namespace numerics::ext80

// On the exported entry points: the value-level core is inlined into each (they are its only callers in
// their file, and an extra call would be a good part of an operation's time).
#define NUMERICS_FLAT __attribute__((flatten))
