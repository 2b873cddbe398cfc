// numcalc --compare: what one call on one side gave, and when two sides agree. Two rows agree when their
// results have the same bits, part for part, and the same text beside them (an end position, a scan
// status, digits): equal bits with another end are another answer. The table's "same as" column, its
// last line and a range's counts of differing draws all go by this.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace numcalc_compare {

enum class Format { Double, Float, Extended };

// One part of a result (a real result has one, a complex one two), held exactly.
struct Part {
  Format format;
  long double v;
};

inline uint64_t DoubleBits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

// The bit pattern in hex: 0x<16 digits> for a double, 0x<8> for a float, 0x<4>:<16> for an 80-bit value.
inline std::string Hex(const Part &p) {
  char t[48];
  if (p.format == Format::Double) {
    std::snprintf(t, sizeof t, "0x%016llX", static_cast<unsigned long long>(DoubleBits(static_cast<double>(p.v))));
  } else if (p.format == Format::Float) {
    const float f = static_cast<float>(p.v);
    uint32_t b;
    std::memcpy(&b, &f, 4);
    std::snprintf(t, sizeof t, "0x%08X", b);
  } else {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &p.v, 10);
    uint64_t s;
    uint16_t e;
    std::memcpy(&s, bytes, 8);
    std::memcpy(&e, bytes + 8, 2);
    std::snprintf(t, sizeof t, "0x%04X:%016llX", e, static_cast<unsigned long long>(s));
  }
  return t;
}

inline bool SameBits(const Part &a, const Part &b) { return a.format == b.format && Hex(a) == Hex(b); }

struct Outcome {
  std::vector<Part> parts;
  std::string text;     // digits, an end offset
  int error = 0;        // errno
  std::string report;   // what the library wrote on standard error
  std::string handler;  // the records offered to the handler
  std::string raised;   // the runtime's raiser flags
  std::string x87;      // the x87 status flags the call raised
};

inline bool SameOutcome(const Outcome &a, const Outcome &b) {
  if (a.parts.size() != b.parts.size() || a.text != b.text) return false;
  for (size_t k = 0; k < a.parts.size(); ++k)
    if (!SameBits(a.parts[k], b.parts[k])) return false;
  return true;
}

}  // namespace numcalc_compare
