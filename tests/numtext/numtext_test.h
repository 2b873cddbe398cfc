// Helpers shared by the decimal text conversion tests.
#pragma once

#include <cstring>
#include <string>

#include "numerics_test.h"

namespace numerics_test {

// The 80-bit value of an x87 long double (both configurations keep it in the ten low bytes).
inline ExtendedReal X(long double v) {
  ExtendedReal x;
  std::memcpy(x.bytes, &v, 10);
  return x;
}

// Text widened byte by byte into 16-bit units, as the wide entries take it and the wide digit forms give it.
inline std::u16string Widen(const std::string &s) {
  std::u16string w;
  for (unsigned char c : s) w += static_cast<char16_t>(c);
  return w;
}

inline std::string Zeros(int n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, '0'); }

// The text that a buffer and its four counts stand for.
inline std::string Pieces(const char *buffer, int lead_chars, int lead_zeros, int tail_chars, int tail_zeros) {
  return std::string(buffer, static_cast<size_t>(lead_chars)) + Zeros(lead_zeros) +
         std::string(buffer + lead_chars, static_cast<size_t>(tail_chars)) + Zeros(tail_zeros);
}

inline std::string Pieces(const char *buffer, const ConversionControl &cc) {
  return Pieces(buffer, cc.lead_chars, cc.lead_zeros, cc.tail_chars, cc.tail_zeros);
}

inline ConversionControl Control(int digits, int scale, int flags, int exponent_char, int exponent_width) {
  ConversionControl cc{};
  cc.digits = digits;
  cc.scale = scale;
  cc.flags = flags;
  cc.exponent_char = exponent_char;
  cc.exponent_width = exponent_width;
  return cc;
}

using LdcvtFn = void(const ExtendedReal *, ConversionControl *, char *);
using StrtoldFn = TextScanStatus(const char *, ExtendedReal *, char **);

}  // namespace numerics_test
