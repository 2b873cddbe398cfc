/*
 * Holds the fixed inputs that the generators run through by index and also mix into their random
 * draws. Floating-point values are kept as bit patterns beside a text that says what they are, and
 * that text is the key by which other code finds an entry, so rewording one breaks its lookups.
 * The complex parts are a second level: indexes into the double table, worked out by meaning when
 * the program starts. A lookup that fails ends the program instead of returning an index. Adding
 * or moving an entry changes which inputs a given seed draws, but equally for both sides.
 */
#include "edges.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "recorder.h"

namespace equivalence {

// Bits rather than literals, because a literal cannot spell a NaN's payload or a signalling NaN.
// To check an entry, take 10: 0x4024000000000000 has the exponent field 0x402 = 1026, less 1023 is
// 3, and the fraction 0.25, so 1.25 x 2^3 = 10. Meanings must be unique within the table, since a
// lookup stops at the first match.
const DoubleEdge kDoubleEdges[] = {
    {0x0000000000000000, "+0"},
    {0x8000000000000000, "-0"},
    {0x0000000000000001, "the smallest denormal, 2^-1074"},
    {0x8000000000000001, "minus the smallest denormal"},
    {0x000FFFFFFFFFFFFF, "the largest denormal"},
    {0x0010000000000000, "the smallest normal, 2^-1022"},
    {0x8010000000000000, "-2^-1022"},
    {0x3FE0000000000000, "0.5"},
    {0xBFE0000000000000, "-0.5"},
    {0x3FF0000000000000, "1"},
    {0xBFF0000000000000, "-1"},
    {0x3FF0000000000001, "1 + 2^-52, the next above 1"},
    {0x3FEFFFFFFFFFFFFF, "1 - 2^-53, the next below 1"},
    {0x4000000000000000, "2"},
    {0xC000000000000000, "-2"},
    {0x4008000000000000, "3"},
    {0x4024000000000000, "10"},
    {0x3FB999999999999A, "0.1 rounded"},
    {0x3FE921FB54442D18, "pi/4 rounded"},
    {0x3FF921FB54442D18, "pi/2 rounded"},
    {0x400921FB54442D18, "pi rounded"},
    {0x401921FB54442D18, "2 pi rounded"},
    {0x4020000000000000, "8"},
    {0xC020000000000000, "-8"},
    {0x401FFFFFFFFFFFFF, "the next below 8"},
    {0x4059000000000000, "100"},
    {0x40862E42FEFA39EF, "709.78, ln of the largest double: exp's overflow threshold"},
    {0x40862E42FEFA39F0, "the next above exp's overflow threshold"},
    {0xC0874910D52D3051, "-745.13, ln of the smallest denormal: exp is 0 below"},
    {0xC086232BDD7ABCD2, "-708.40, ln of the smallest normal"},
    {0x4202A05F20000000, "1e10"},
    {0x43E0000000000000, "2^63"},
    {0x43F0000000000000, "2^64"},
    {0x44B52D02C7E14AF6, "1e23 rounded"},
    {0x7E37E43C8800759C, "1e300 rounded"},
    {0x7FEFFFFFFFFFFFFF, "the largest double"},
    {0xFFEFFFFFFFFFFFFF, "minus the largest double"},
    {0x7FF0000000000000, "+infinity"},
    {0xFFF0000000000000, "-infinity"},
    {0x7FF8000000000000, "a quiet NaN"},
    {0xFFF8000000000000, "a negative quiet NaN, the x87's default NaN"},
    {0x7FF0000000000001, "a signalling NaN"},
    {0x7FF8000000000123, "a quiet NaN with a payload"},
    {0x3CC0000000000000, "2^-51"},
    {0x3E30000000000000, "2^-28"},
    {0x01A56E1FC2F8F359, "1e-300 rounded"},
    {0x3FE8000000000000, "0.75"},
    {0x3FF8000000000000, "1.5"},
    {0x4050000000000000, "64"},
    {0xC050000000000000, "-64"},
    {0x41E0000000000000, "2^31"},
    {0x41DFFFFFFFC00000, "2^31 - 1"},
    {0x4330000000000000, "2^52"},
    {0x4340000000000001, "2^53 + 2, the next above 2^53"},
    {0xFE37E43C8800759C, "-1e300 rounded"},
    {0x00000000FFFFFFFF, "a denormal with a full low word"},
    {0x3FF0000080000000, "1 + 2^-21, the top bit of the low word set"},
};
// Counted here because the header declares the array without a size, so sizeof works only where
// the entries are visible.
const int kDoubleEdgeCount = sizeof kDoubleEdges / sizeof kDoubleEdges[0];

namespace {

// Compares the whole text, so "1" does not find "1.5". It aborts on a miss because callers use the
// result as an index straight away, and -1 would read outside the table.
template <class Edge>
int IndexOf(const Edge *edges, int count, const char *meaning, const char *table) {
  for (int k = 0; k < count; ++k)
    if (std::strcmp(edges[k].meaning, meaning) == 0) return k;
  std::fprintf(stderr, "equivalence: no edge \"%s\" in %s\n", meaning, table);
  std::abort();
}

}  // namespace

int DoubleEdgeIndex(const char *meaning) { return IndexOf(kDoubleEdges, kDoubleEdgeCount, meaning, "kDoubleEdges"); }

// Filled by calls at start-up, so a meaning missing from kDoubleEdges stops the program before
// main. It must stay below that table's definition. GComplex pairs the entries into 12 x 12 = 144
// cases, real part k % 12 and imaginary part k / 12: "1" stands at 3 and "+infinity" at 8, so case
// 3 + 12 x 8 = 99 is 1 + infinity i. The size 12 is also written out in ComplexPartIndex and in
// GComplex.
const int kComplexPartEdges[12] = {
    DoubleEdgeIndex("+0"),          DoubleEdgeIndex("-0"),         DoubleEdgeIndex("the smallest denormal, 2^-1074"),
    DoubleEdgeIndex("1"),           DoubleEdgeIndex("-1"),         DoubleEdgeIndex("-2"),
    DoubleEdgeIndex("pi/4 rounded"), DoubleEdgeIndex("the largest double"), DoubleEdgeIndex("+infinity"),
    DoubleEdgeIndex("-infinity"),   DoubleEdgeIndex("a quiet NaN"), DoubleEdgeIndex("a signalling NaN"),
};

// The same layout in 32 bits, with an exponent bias of 127: 0x42B17218 has the exponent field 133,
// so 2^6, times about 1.3863 gives 88.72. Its neighbour one bit higher is listed too, so that both
// sides of the threshold are tried.
const FloatEdge kFloatEdges[] = {
    {0x00000000, "+0"},
    {0x80000000, "-0"},
    {0x00000001, "the smallest denormal, 2^-149"},
    {0x007FFFFF, "the largest denormal"},
    {0x00800000, "the smallest normal, 2^-126"},
    {0x3F000000, "0.5"},
    {0x3F800000, "1"},
    {0xBF800000, "-1"},
    {0x3F800001, "1 + 2^-23, the next above 1"},
    {0x40000000, "2"},
    {0x40490FDB, "pi rounded"},
    {0x3F490FDB, "pi/4 rounded"},
    {0x41000000, "8"},
    {0x42B17218, "88.72, ln of the largest float"},
    {0x42B17219, "the next above ln of the largest float"},
    {0xC2CFF1B5, "-103.97, ln of the smallest float denormal"},
    {0x4B800000, "2^24"},
    {0x5F000000, "2^63"},
    {0x7F7FFFFF, "the largest float"},
    {0xFF7FFFFF, "minus the largest float"},
    {0x7F800000, "+infinity"},
    {0xFF800000, "-infinity"},
    {0x7FC00000, "a quiet NaN"},
    {0xFFC00000, "a negative quiet NaN, the x87's default NaN"},
    {0x7F800001, "a signalling NaN"},
    {0x7FC00123, "a quiet NaN with a payload"},
    {0x33800000, "2^-24"},
    {0x3FC00000, "1.5"},
};
const int kFloatEdgeCount = sizeof kFloatEdges / sizeof kFloatEdges[0];

// MakeExt takes the sign and exponent word, then the 64-bit significand, whose top bit is the
// integer bit. For 10 the exponent is 0x4002 - 0x3FFF = 3 and the significand 0xA000000000000000
// is 1.25, so 1.25 x 2^3. Because the integer bit is stored, encodings exist that contradict their
// exponent, and the pseudo and unnormal entries are those.
const ExtEdge kExtEdges[] = {
    {MakeExt(0x0000, 0), "+0"},
    {MakeExt(0x8000, 0), "-0"},
    {MakeExt(0x0000, 0x8000000000000000), "a pseudo-denormal (exponent 0, integer bit set)"},
    {MakeExt(0x0000, 1), "the smallest denormal, 2^-16445"},
    {MakeExt(0x0000, 0x7FFFFFFFFFFFFFFF), "the largest denormal"},
    {MakeExt(0x0001, 0x8000000000000000), "the smallest normal, 2^-16382"},
    {MakeExt(0x3FFF, 0x4000000000000000), "an unnormal (integer bit clear) of exponent 0"},
    {MakeExt(0x3FFF, 0x8000000000000000), "1"},
    {MakeExt(0xBFFF, 0x8000000000000000), "-1"},
    {MakeExt(0x3FFF, 0x8000000000000001), "1 + 2^-63, the next above 1"},
    {MakeExt(0x4000, 0x8000000000000000), "2"},
    {MakeExt(0x3FFE, 0x8000000000000000), "0.5"},
    {MakeExt(0x3FFE, 0xFFFFFFFFFFFFFFFF), "1 - 2^-64, the next below 1"},
    {MakeExt(0x7FFE, 0xFFFFFFFFFFFFFFFF), "the largest 80-bit value"},
    {MakeExt(0xFFFE, 0xFFFFFFFFFFFFFFFF), "minus the largest 80-bit value"},
    {MakeExt(0x7FFF, 0x8000000000000000), "+infinity"},
    {MakeExt(0xFFFF, 0x8000000000000000), "-infinity"},
    {MakeExt(0x7FFF, 0), "a pseudo-infinity (integer bit clear)"},
    {MakeExt(0x7FFF, 0xC000000000000000), "a quiet NaN"},
    {MakeExt(0x7FFF, 0x8000000000000001), "a signalling NaN"},
    {MakeExt(0x7FFF, 0x4000000000000000), "a pseudo-NaN (integer bit clear)"},
    {MakeExt(0xFFFF, 0xC000000000000000), "the x87's default NaN"},
    {MakeExt(0x403E, 0x8000000000000000), "2^63"},
    {MakeExt(0x403F, 0x8000000000000000), "2^64"},
    {MakeExt(0x401E, 0x8000000000000000), "2^31"},
    {MakeExt(0x401F, 0x8000000000000000), "2^32"},
    {MakeExt(0xC01E, 0x8000000000000000), "-2^31"},
    {MakeExt(0x43FE, 0xFFFFFFFFFFFFF800), "the largest double"},
    {MakeExt(0x3BCD, 0x8000000000000000), "2^-1074, the smallest double denormal"},
    {MakeExt(0x3C01, 0x8000000000000000), "2^-1022, the smallest normal double"},
    {MakeExt(0x3FFF, 0xC000000000000000), "1.5"},
    {MakeExt(0x4002, 0xA000000000000000), "10"},
    {MakeExt(0x4000, 0xC90FDAA22168C235), "pi rounded to 64 bits"},
    {MakeExt(0x403D, 0xFFFFFFFFFFFFFFFF), "2^63 - 1"},
    {MakeExt(0xC03E, 0x8000000000000000), "-2^63"},
    {MakeExt(0x3F7E, 0x8000000000000000), "2^-129, a float denormal"},
    // Operands that make the rounding of a sum, product or quotient meet an exact tie or a tie broken only
    // by the lowest bits (the sticky bit). With 1, 1 + 2^-63, 1.5 and 1 - 2^-64 above:
    // 1 + 2^-64 is a tie (to even), (1 + 2^-63) + 2^-64 a tie to odd, 1 - 2^-65 a tie below 1,
    // (1 + 2^-63) x 1.5 a tie, (1 + 2^-63) x (1.5 + 2^-63) a tie broken in the product's lowest word,
    // 1 + 2^-64 (1 + 2^-63) a tie broken in the lowest bit, 1 / (1 - 2^-64) a quotient just above a tie.
    {MakeExt(0x3FBF, 0x8000000000000000), "2^-64, half an ulp of 1"},
    {MakeExt(0x3FBF, 0x8000000000000001), "2^-64 (1 + 2^-63), just above half an ulp of 1"},
    {MakeExt(0x3FBE, 0x8000000000000000), "2^-65, half an ulp below 1"},
    {MakeExt(0x3FFF, 0xC000000000000001), "1.5 + 2^-63"},
    // A product whose discarded low half is one half with the tie broken by a bit of the lowest product
    // word only.
    {MakeExt(0x5FA6, 0x97FFFFFFFFFFFFFF), "a product operand: with the next, a tie broken in the lowest word"},
    {MakeExt(0x97FF, 0xFFFFFFFF4D446C50), "a product operand: with the previous, a tie broken in the lowest word"},
};
// GPrintArgs numbers these entries after the doubles: its case kDoubleEdgeCount is entry 0 here.
const int kExtEdgeCount = sizeof kExtEdges / sizeof kExtEdges[0];

int FloatEdgeIndex(const char *meaning) { return IndexOf(kFloatEdges, kFloatEdgeCount, meaning, "kFloatEdges"); }
int ExtEdgeIndex(const char *meaning) { return IndexOf(kExtEdges, kExtEdgeCount, meaning, "kExtEdges"); }
// Returns a position from 0 to 11 in kComplexPartEdges, not an index into kDoubleEdges: "1" gives
// 3 here but 9 from DoubleEdgeIndex. A meaning unknown to the double table already aborts in that
// lookup; the message below is for one that exists there but is not a complex part, such as "0.5".
int ComplexPartIndex(const char *meaning) {
  const int edge = DoubleEdgeIndex(meaning);
  for (int k = 0; k < 12; ++k)
    if (kComplexPartEdges[k] == edge) return k;
  std::fprintf(stderr, "equivalence: \"%s\" is no complex part\n", meaning);
  std::abort();
}

// Numbers at rounding limits, then texts that stop being a number partway. 2.4703282292062327e-324
// lies just below half the smallest denormal and the one ending in 8 just above, so correct
// rounding gives 0 and 4.9e-324. 9007199254740993 is 2^53 + 1, a tie between two doubles. GText
// copies an entry into 256 units without cutting it, so each must stay below 256 characters, and
// in ASCII, since its Edge does not mask the characters as RandomText does.
const char *const kTextEdges[] = {
    "", "0", "-0", "1", "-1", "+1", "1e308", "1.7976931348623157e308", "1.7976931348623159e308",
    "2.2250738585072014e-308", "2.2250738585072011e-308", "4.9e-324", "2.4703282292062327e-324",
    "2.4703282292062328e-324", "1e-400", "1e400", "-1e400", "inf", "-inf", "+infinity", "INF", "InFiNiTy",
    "infin", "nan", "-nan", "NAN", "nan(123)", "0x1p-1074", "0x1.fffffffffffffp1023", "0X1P+3", "0x.8",
    "0x", "  +12.5e-3xyz", "\t\n 42", ".5", "5.", ".", "-.", "e5", "1e", "1e+", "1e-", "1.e5",
    "123456789012345678901234567890", "0.000000000000000000000000000001", "9007199254740993",
    "9007199254740992.5", "1e-4933", "1e4933", "1.18973149535723176502e+4932", "3.64519953188247460253e-4951",
    "00000000000000000000000000000000001", "1e0000000000000000000000000000005", "0.1", "0.3",
    "1e23", "8.589973e9", "2.2250738585072012e-308", "1e-320", "4.4501477170144023e-308", "123.456e-7x",
    "1_000", "- 1", "++1", "1e2147483648", "1e-2147483649", "99999999999999999999e-20"};
const int kTextEdgeCount = sizeof kTextEdges / sizeof kTextEdges[0];

// GIntRange counts the entries within its limits and takes the k-th of those, so one list serves
// all ranges: for -2 to 40 it finds 21, from 0 up to 40 in list order. INT_MIN has no positive
// counterpart in an int, while INT_MIN + 1 negates to INT_MAX, so the pair tests code that takes
// an absolute value.
const int kIntEdges[] = {0, 1, -1, 2, -2, 3, 5, 6, 10, 16, 17, 18, 19, 20, 21, 23, 24, 31, 32, 39, 40, 41,
                         46, 47, 63, 64, 100, 309, 310, 311, 1000, 1074, 1075, 16000, 16001, -16001,
                         -1074, -1075, INT_MAX, INT_MIN, INT_MIN + 1};
const int kIntEdgeCount = sizeof kIntEdges / sizeof kIntEdges[0];

}  // namespace equivalence
