// The edge cases of the inputs: the values where a function's behaviour changes (zeros, denormals, the
// limits, infinities, NaNs, the thresholds of the functions) and, for 80-bit operands, the encodings the
// x87 treats specially and operands built to round on an exact tie. Each value is named with its meaning.
#pragma once

#include <cstdint>

#include "numerics_types.h"

namespace equivalence {

struct DoubleEdge {
  uint64_t bits;
  const char *meaning;
};
struct FloatEdge {
  uint32_t bits;
  const char *meaning;
};
struct ExtEdge {
  ExtendedReal value;
  const char *meaning;
};
struct TextEdge {
  const char *text;
};

extern const DoubleEdge kDoubleEdges[];
extern const int kDoubleEdgeCount;
extern const FloatEdge kFloatEdges[];
extern const int kFloatEdgeCount;
extern const ExtEdge kExtEdges[];
extern const int kExtEdgeCount;
extern const char *const kTextEdges[];
extern const int kTextEdgeCount;

// Indexes into kDoubleEdges of the values the complex edge cases are made of (12 for each part).
extern const int kComplexPartEdges[12];

// The index of the edge with this meaning in its table (for a complex part, in kComplexPartEdges), so
// that a value is named by what it is rather than by where it stands; a meaning that is not there stops
// the program.
int DoubleEdgeIndex(const char *meaning);
int FloatEdgeIndex(const char *meaning);
int ExtEdgeIndex(const char *meaning);
int ComplexPartIndex(const char *meaning);

// The edge cases of the integer arguments (counts, orders, exponents), of which each generator takes
// those in its range.
extern const int kIntEdges[];
extern const int kIntEdgeCount;

}  // namespace equivalence
