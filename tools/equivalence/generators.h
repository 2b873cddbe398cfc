// The generators: one per kind of argument, each supplying one argument of a call. `P` is the parameter
// type; Edges()/Edge(k) give the fixed cases and Random the rest; Prepare runs before each call (resetting
// outputs), Record after it, Describe names the input. GBase gives the members a generator may leave out.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "edges.h"
#include "numerics_types.h"
#include "recorder.h"

namespace equivalence {

// What the generators of one input share: the last values drawn, so that a second operand can be drawn
// near the first (close exponents, cancellation), where the interesting cases of two-operand work lie.
struct InputContext {
  bool have_double = false, have_ext = false;
  bool long_double = false;  // _EFG_Format's argument is an 80-bit value
  double last_double = 0;
  ExtendedReal last_ext{};
  ExtendedReal pending_ext{};  // the value whose significand a GExtSig drew, for the GExtSE after it
};

inline double RandomDouble(Rng &rng, InputContext &ctx) {
  const uint64_t r = rng.Next();
  const uint64_t mantissa = rng.Next() & 0x000FFFFFFFFFFFFFull;
  const uint64_t sign = (r & 1) ? 0x8000000000000000ull : 0;
  const int pick = static_cast<int>((r >> 1) % 100);
  int exponent;  // unbiased
  if (pick < 10) return FromBits(kDoubleEdges[(r >> 8) % kDoubleEdgeCount].bits);
  if (pick < 25) return FromBits(rng.Next());
  if (pick < 35 && ctx.have_double) {
    // Near the previous operand: its exponent shifted a little.
    const int e = static_cast<int>((DoubleBits(ctx.last_double) >> 52) & 0x7FF);
    exponent = e - 1023 + static_cast<int>(rng.Range(-60, 60));
    if (exponent < -1022 || exponent > 1023) exponent = 0;
  } else if (pick < 75) {
    exponent = static_cast<int>(rng.Range(-8, 12));
  } else if (pick < 90) {
    exponent = static_cast<int>(rng.Range(-64, 64));
  } else {
    exponent = static_cast<int>(rng.Range(-1022, 1023));
  }
  return FromBits(sign | (static_cast<uint64_t>(exponent + 1023) << 52) | mantissa);
}

inline ExtendedReal RandomExt(Rng &rng, InputContext &ctx) {
  const uint64_t r = rng.Next();
  uint64_t sig = rng.Next();
  const uint16_t sign = (r & 1) ? 0x8000 : 0;
  const int pick = static_cast<int>((r >> 1) % 100);
  int exponent;  // biased
  if (pick < 8) return kExtEdges[(r >> 8) % kExtEdgeCount].value;
  if (pick < 18) return MakeExt(static_cast<uint16_t>(r >> 32), sig);
  if (pick < 45 && ctx.have_ext) {
    const int e = ExtSE(ctx.last_ext) & 0x7FFF;
    if (pick < 30) {
      // Cancellation: the previous value with the sign flipped and a few low bits changed.
      const uint64_t low = sig & ((1ull << rng.Range(0, 20)) - 1);
      return MakeExt(static_cast<uint16_t>(ExtSE(ctx.last_ext) ^ (rng.Chance(80) ? 0x8000 : 0)),
                     ExtSig(ctx.last_ext) ^ low);
    }
    exponent = e + static_cast<int>(rng.Range(-70, 70));
    if (exponent < 1 || exponent > 0x7FFE) exponent = 0x3FFF;
  } else if (pick < 80) {
    exponent = 0x3FFF + static_cast<int>(rng.Range(-70, 70));
  } else if (pick < 90) {
    exponent = static_cast<int>(rng.Range(0, 0x7FFF));
  } else {
    exponent = rng.Chance(50) ? static_cast<int>(rng.Range(0, 3)) : static_cast<int>(rng.Range(0x7FFB, 0x7FFF));
  }
  if (exponent != 0 || rng.Chance(50)) sig |= 0x8000000000000000ull;
  if (rng.Chance(20)) sig &= ~((1ull << rng.Range(0, 63)) - 1);  // trailing zeros: exact cases
  return MakeExt(static_cast<uint16_t>(sign | exponent), sig);
}

// The members a generator may leave out: one edge case, nothing random, nothing to prepare or record.
struct GBase {
  static int Edges() { return 1; }
  void Edge(int, InputContext &) {}
  void Random(Rng &, InputContext &) {}
  void Prepare(CallState &) {}
  void Record(Recorder &) const {}
  void Describe(Recorder &) const {}
  // True when the argument's value (a complex value's imaginary part) is an infinity.
  bool LastPartInfinite() const { return false; }
};

// The edge cases a generator's argument takes while another argument's edge cases are swept: the
// generator's RepresentativeEdges(), or its first four.
template <class G>
std::vector<int> Representatives() {
  if constexpr (requires { typename G::Inner; }) {
    return Representatives<typename G::Inner>();
  } else if constexpr (requires { G::RepresentativeEdges(); }) {
    return G::RepresentativeEdges();
  } else {
    std::vector<int> r;
    for (int k = 0; k < G::Edges() && k < 4; ++k) r.push_back(k);
    return r;
  }
}

struct GDouble : GBase {
  static std::vector<int> RepresentativeEdges() {
    return {DoubleEdgeIndex("1"), DoubleEdgeIndex("+0"), DoubleEdgeIndex("+infinity"), DoubleEdgeIndex("a quiet NaN")};
  }
  using P = double;
  double v;
  static int Edges() { return kDoubleEdgeCount; }
  void Edge(int k, InputContext &ctx) { v = FromBits(kDoubleEdges[k].bits); Note(ctx); }
  void Random(Rng &rng, InputContext &ctx) { v = RandomDouble(rng, ctx); Note(ctx); }
  void Note(InputContext &ctx) { ctx.have_double = true; ctx.last_double = v; }
  P Arg() { return v; }
  void Describe(Recorder &rec) const { rec.Value("d", v); }
  bool LastPartInfinite() const { return std::isinf(v); }
};

struct GFloat : GBase {
  static std::vector<int> RepresentativeEdges() {
    return {FloatEdgeIndex("1"), FloatEdgeIndex("+0"), FloatEdgeIndex("+infinity"), FloatEdgeIndex("a quiet NaN")};
  }
  using P = float;
  float v;
  static int Edges() { return kFloatEdgeCount; }
  void Edge(int k, InputContext &) { v = FloatFromBits(kFloatEdges[k].bits); }
  void Random(Rng &rng, InputContext &ctx) {
    const int pick = static_cast<int>(rng.Range(0, 99));
    if (pick < 10) {
      v = FloatFromBits(kFloatEdges[rng.Range(0, kFloatEdgeCount - 1)].bits);
    } else if (pick < 25) {
      v = FloatFromBits(static_cast<uint32_t>(rng.Next()));
    } else {
      // A double in the usual ranges, rounded to float (the tool's own rounding, the same in both sides).
      double d = RandomDouble(rng, ctx);
      if (!(d == d) || d > 3e38 || d < -3e38) d = 1.5;
      v = static_cast<float>(d);
    }
  }
  P Arg() { return v; }
  void Describe(Recorder &rec) const { rec.Value("f", v); }
  bool LastPartInfinite() const { return std::isinf(v); }
};

template <int kLo, int kHi>
struct GIntRange : GBase {  // an int mostly in [kLo, kHi]: counts, orders, exponents
  using P = int;
  int v;
  static int Edges() {
    int n = 0;
    for (int e : std::span(kIntEdges, kIntEdgeCount)) n += e >= kLo && e <= kHi;
    return n;
  }
  void Edge(int k, InputContext &) {
    for (int e : std::span(kIntEdges, kIntEdgeCount))
      if (e >= kLo && e <= kHi && k-- == 0) v = e;
  }
  void Random(Rng &rng, InputContext &) {
    const int pick = static_cast<int>(rng.Range(0, 99));
    const int lo = kLo > -40 ? kLo : -40, hi = kHi < 40 ? kHi : 40;
    if (pick < 60) v = static_cast<int>(rng.Range(lo, hi));
    else if (pick < 80) v = static_cast<int>(rng.Range(kLo > -400 ? kLo : -400, kHi < 400 ? kHi : 400));
    else v = static_cast<int>(rng.Range(kLo, kHi));
  }
  P Arg() { return v; }
  void Describe(Recorder &rec) const { rec.Value("i", static_cast<uint32_t>(v)); }
};
using GInt = GIntRange<INT_MIN, INT_MAX>;
using GCount = GIntRange<-1100, 1100>;   // digit counts of the conversions
using GOrder = GIntRange<-1100, 1100>;   // Bessel orders (the recurrences run |n| steps)
using GPolyCount = GIntRange<-2, 40>;    // degrees of _EvalPoly within its coefficient array

struct GUnsigned : GBase {
  using P = unsigned;
  unsigned v;
  static int Edges() { return 6; }
  void Edge(int k, InputContext &) { static const unsigned e[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF}; v = e[k]; }
  void Random(Rng &rng, InputContext &) { v = static_cast<unsigned>(rng.Next() >> rng.Range(0, 31)); }
  P Arg() { return v; }
  void Describe(Recorder &rec) const { rec.Value("u", v); }
};

template <class T>
struct GInt64 : GBase {  // long long, unsigned long long
  using P = T;
  T v;
  static int Edges() { return 12; }
  void Edge(int k, InputContext &) {
    static const uint64_t e[] = {0, 1, 0xFFFFFFFFFFFFFFFF, 0x8000000000000000, 0x7FFFFFFFFFFFFFFF, 0x20000000000001,
                                 0x100000000, 0xFFFFFFFF00000000, 0xFFFFFFFF, 0x80000000, 0xFFFFFFFF80000000, 10};
    v = static_cast<T>(e[k]);
  }
  void Random(Rng &rng, InputContext &) {
    uint64_t b = rng.Next() >> rng.Range(0, 63);
    if (rng.Chance(40)) b = ~b + 1;
    v = static_cast<T>(b);
  }
  P Arg() { return v; }
  void Describe(Recorder &rec) const { rec.Value("q", v); }
};

struct GTime : GBase {
  using P = time_t;
  time_t v;
  static int Edges() { return 6; }
  void Edge(int k, InputContext &) {
    static const int64_t e[] = {0, 1, -1, 0x7FFFFFFF, static_cast<int64_t>(0xFFFFFFFF80000000ull), 1700000000};
    v = static_cast<time_t>(e[k]);
  }
  void Random(Rng &rng, InputContext &) { v = static_cast<time_t>(rng.Next()); }
  P Arg() { return v; }
  void Describe(Recorder &rec) const { rec.Value("t", v); }
};

struct GCode : GBase {  // a MathErrorCode: function index, kind bits, substitute bits
  using P = int;
  int v;
  static int Edges() { return 8; }
  void Edge(int k, InputContext &) {
    static const int e[] = {0x2041, 0x8104, 0x108A, 0x2410, 0x0211, 0x4047, 0x0815, 0};
    v = e[k];
  }
  void Random(Rng &rng, InputContext &) {
    const int func = static_cast<int>(rng.Range(0, 31));
    const int kind = rng.Chance(70) ? (0x40 << rng.Range(0, 5)) : static_cast<int>(rng.Next() & 0xFC0);
    const int value = rng.Chance(60) ? (0x1000 << rng.Range(0, 3)) : static_cast<int>(rng.Next() & 0xF000);
    v = func | kind | value;
    if (rng.Chance(5)) v = static_cast<int>(rng.Next());
  }
  P Arg() { return v; }
  void Describe(Recorder &rec) const { rec.Value("code", static_cast<uint32_t>(v)); }
};

struct GExt : GBase {
  static std::vector<int> RepresentativeEdges() {
    return {ExtEdgeIndex("1"), ExtEdgeIndex("+0"), ExtEdgeIndex("+infinity"), ExtEdgeIndex("a quiet NaN")};
  }
  using P = ExtendedReal;
  ExtendedReal v;
  static int Edges() { return kExtEdgeCount; }
  void Edge(int k, InputContext &ctx) { v = kExtEdges[k].value; Note(ctx); }
  void Random(Rng &rng, InputContext &ctx) { v = RandomExt(rng, ctx); Note(ctx); }
  void Note(InputContext &ctx) { ctx.have_ext = true; ctx.last_ext = v; }
  P Arg() { return v; }
  void Describe(Recorder &rec) const { RecordExt(rec, "x", v); }
  bool LastPartInfinite() const { return (ExtSE(v) & 0x7FFF) == 0x7FFF && (ExtSig(v) << 1) == 0; }
};

// The value-level 80-bit entries take an operand as its significand and its sign/exponent word: a GExtSig
// draws the operand, the GExtSE after it supplies its word (with random upper bits now and then, which the
// entries ignore).
struct GExtSig : GBase {
  static std::vector<int> RepresentativeEdges() {
    return {ExtEdgeIndex("1"), ExtEdgeIndex("+0"), ExtEdgeIndex("+infinity"), ExtEdgeIndex("a quiet NaN")};
  }
  using P = unsigned long long;
  unsigned long long v;
  static int Edges() { return kExtEdgeCount; }
  void Edge(int k, InputContext &ctx) { Take(kExtEdges[k].value, ctx); }
  void Random(Rng &rng, InputContext &ctx) { Take(RandomExt(rng, ctx), ctx); }
  void Take(const ExtendedReal &x, InputContext &ctx) {
    v = ExtSig(x);
    ctx.pending_ext = x;
    ctx.have_ext = true;
    ctx.last_ext = x;
  }
  P Arg() { return v; }
  void Describe(Recorder &rec) const { rec.Value("sig", v); }
};

struct GExtSE : GBase {
  using P = unsigned;
  unsigned v;
  void Edge(int, InputContext &ctx) { v = ExtSE(ctx.pending_ext); }
  void Random(Rng &rng, InputContext &ctx) {
    v = ExtSE(ctx.pending_ext) | (rng.Chance(25) ? static_cast<unsigned>(rng.Next()) & 0xFFFF0000u : 0u);
  }
  P Arg() { return v; }
  void Describe(Recorder &rec) const { rec.Value("se", v); }
};

template <class C, class Part>
struct GComplex : GBase {
  // 1, 0, 1 + infinity i, NaN + i (real part k % 12, imaginary part k / 12 of kComplexPartEdges)
  static std::vector<int> RepresentativeEdges() {
    auto edge = [](const char *re, const char *im) { return ComplexPartIndex(re) + 12 * ComplexPartIndex(im); };
    return {edge("1", "+0"), edge("+0", "+0"), edge("1", "+infinity"), edge("a quiet NaN", "1")};
  }
  using P = C;
  C v;
  static int Edges() { return 144; }
  void Edge(int k, InputContext &) {
    v.re = static_cast<Part>(FromBits(kDoubleEdges[kComplexPartEdges[k % 12]].bits));
    v.im = static_cast<Part>(FromBits(kDoubleEdges[kComplexPartEdges[k / 12]].bits));
  }
  void Random(Rng &rng, InputContext &ctx) {
    v.re = Narrow(RandomDouble(rng, ctx));
    v.im = Narrow(RandomDouble(rng, ctx));
  }
  static Part Narrow(double d) {
    if (std::is_same_v<Part, float> && d == d && (d > 3e38 || d < -3e38)) d = 2.5;
    return static_cast<Part>(d);
  }
  P Arg() { return v; }
  void Describe(Recorder &rec) const { RecordValue(rec, "z", v); }
  bool LastPartInfinite() const { return std::isinf(v.im); }
};
using GComplexD = GComplex<ComplexDouble, double>;
using GComplexF = GComplex<ComplexFloat, float>;

// A pointer to an input value (recorded after the call, so that a write through it shows).
template <class G>
struct GConstPtr : GBase {
  using Inner = G;
  using P = const typename G::P *;
  G value;
  Guarded<sizeof(typename G::P)> slot;
  static int Edges() { return G::Edges(); }
  void Edge(int k, InputContext &ctx) { value.Edge(k, ctx); }
  void Random(Rng &rng, InputContext &ctx) { value.Random(rng, ctx); }
  void Prepare(CallState &) {
    typename G::P v = value.Arg();
    slot.Reset(&v, sizeof v);
  }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const { RecordPayloadAs<typename G::P>(rec, "in", slot); }
  void Describe(Recorder &rec) const { value.Describe(rec); }
  bool LastPartInfinite() const { return value.LastPartInfinite(); }
};

// A pointer to a value the call reads and replaces (__sqrt).
template <class G>
struct GInOut : GConstPtr<G> {
  using P = typename G::P *;
  P Arg() { return reinterpret_cast<P>(this->slot.payload()); }
  void Record(Recorder &rec) const { RecordPayloadAs<typename G::P>(rec, "inout", this->slot); }
};

// A pointer to an output (filled with a fixed pattern before the call).
template <class T>
struct GOut : GBase {
  using P = T *;
  Guarded<sizeof(T)> slot;
  void Prepare(CallState &state) {
    slot.Reset(nullptr, 0);
    state.Add(slot.payload(), sizeof(T), "out");
  }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const { RecordPayloadAs<T>(rec, "out", slot); }
};

// A complex result area: recorded, and the returned pointer should point at it.
template <class C>
struct GResultArea : GOut<C> {
  void Prepare(CallState &state) {
    this->slot.Reset(nullptr, 0);
    state.Add(this->slot.payload(), sizeof(C), "area");
  }
};

// A caller's character buffer of N units (gcvt, __LDcvt, _wgcvt).
template <class W, size_t N>
struct GBuffer : GBase {
  using P = W *;
  Guarded<N * sizeof(W)> slot;
  void Prepare(CallState &state) {
    slot.Reset(nullptr, 0);
    state.Add(slot.payload(), N * sizeof(W), "buf");
  }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const {
    if constexpr (sizeof(W) == 1) RecordPayloadText(rec, "buf", slot);
    else RecordPayload(rec, "buf", slot);
  }
};

// ---- text inputs ----

// A text drawn as 16-bit code units, so that the same input can be given as char, wchar_t or char16_t.
inline std::vector<uint32_t> RandomText(Rng &rng, InputContext &ctx, bool wide) {
  std::string s;
  const int pick = static_cast<int>(rng.Range(0, 99));
  auto digits = [&](int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng.Range(0, 9));
  };
  if (pick < 10) {
    s = kTextEdges[rng.Range(0, kTextEdgeCount - 1)];
  } else if (pick < 35) {
    // A double printed with 17 significant digits (or fewer): the common text of conversions.
    char buf[64];
    double d = RandomDouble(rng, ctx);
    std::snprintf(buf, sizeof buf, "%.*g", static_cast<int>(rng.Range(1, 21)), d);
    s = buf;
  } else if (pick < 40) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", RandomDouble(rng, ctx));
    s = buf;
  } else {
    if (rng.Chance(10)) s += rng.Chance(50) ? " " : "\t";
    if (rng.Chance(30)) s += rng.Chance(50) ? '-' : '+';
    if (rng.Chance(10)) s += std::string(static_cast<size_t>(rng.Range(1, 30)), '0');  // leading zeros
    digits(static_cast<int>(rng.Range(0, rng.Chance(80) ? 19 : 45)));
    if (rng.Chance(60)) {
      s += '.';
      digits(static_cast<int>(rng.Range(0, rng.Chance(80) ? 19 : 45)));
    }
    if (rng.Chance(60)) {
      s += rng.Chance(50) ? 'e' : 'E';
      if (rng.Chance(60)) s += rng.Chance(50) ? '-' : '+';
      const int width = rng.Chance(80) ? static_cast<int>(rng.Range(1, 3)) : static_cast<int>(rng.Range(0, 6));
      digits(width);
    }
    if (rng.Chance(10)) s += static_cast<char>(rng.Range(33, 126));
  }
  std::vector<uint32_t> units(s.begin(), s.end());
  for (uint32_t &u : units) u &= 0xFF;
  if (wide && rng.Chance(15)) {
    // A unit above 255 somewhere: it belongs to no character class.
    static const uint32_t odd[] = {0x100, 0x130, 0x660, 0x2009, 0x3000, 0xFF10, 0xFFFF, 0x1030, 0x0A30};
    units.insert(units.begin() + static_cast<long>(rng.Range(0, static_cast<int64_t>(units.size()))),
                 odd[rng.Range(0, 8)]);
  }
  return units;
}

// A NUL-terminated text of W units.
template <class W>
struct GText : GBase {
  using P = const W *;
  static constexpr size_t kUnits = 256;
  std::vector<uint32_t> units;
  Guarded<kUnits * sizeof(W)> slot;
  static int Edges() { return kTextEdgeCount; }
  void Edge(int k, InputContext &) { units.assign(kTextEdges[k], kTextEdges[k] + std::strlen(kTextEdges[k])); }
  void Random(Rng &rng, InputContext &ctx) {
    units = RandomText(rng, ctx, sizeof(W) > 1);
    if (units.size() > kUnits - 1) units.resize(kUnits - 1);
  }
  void Prepare(CallState &state) {
    slot.Reset(nullptr, 0);
    W *p = reinterpret_cast<W *>(slot.payload());
    for (size_t i = 0; i < units.size(); ++i) p[i] = static_cast<W>(units[i]);
    p[units.size()] = 0;
    state.Add(slot.payload(), kUnits * sizeof(W), "text");
  }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const {
    if constexpr (sizeof(W) == 1) RecordPayloadText(rec, "text", slot);
    else RecordPayload(rec, "text", slot);
  }
  void Describe(Recorder &rec) const {
    std::string s;
    for (uint32_t u : units) {
      if (u < 256) {
        s += static_cast<char>(u);
      } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(u & 0xFFFF));
        s += buf;
      }
    }
    rec.Text("s", s);
  }
};

// An end pointer the call stores (recorded as a position in the text).
template <class W>
struct GEnd : GBase {
  using P = W **;
  W *slot;
  const CallState *state = nullptr;
  void Prepare(CallState &s) {
    slot = reinterpret_cast<W *>(static_cast<uintptr_t>(0x5A5A5A5A));
    state = &s;
  }
  P Arg() { return &slot; }
  void Record(Recorder &rec) const { rec.Text("end", state->Where(slot)); }
};

// ---- structured inputs ----

struct GControl : GBase {  // __LDcvt's ConversionControl
  using P = ConversionControl *;
  ConversionControl value;
  Guarded<sizeof(ConversionControl)> slot;
  void Edge(int, InputContext &) { value = {6, 1, CVT_E, 'e', 2, 0, 0, 0, 0, 0, 0}; }
  void Random(Rng &rng, InputContext &) {
    std::memset(&value, 0x33, sizeof value);
    value.digits = rng.Chance(85) ? static_cast<int>(rng.Range(-3, 50)) : static_cast<int>(rng.Range(-2000, 2000));
    value.scale = rng.Chance(85) ? static_cast<int>(rng.Range(-5, 25)) : static_cast<int>(rng.Range(-400, 400));
    static const int styles[] = {CVT_E, CVT_F, CVT_G, CVT_E | CVT_DIGITS_ONLY, CVT_F | CVT_DIGITS_ONLY,
                                 CVT_G | CVT_DIGITS_ONLY, CVT_G | CVT_MORE_DIGITS, 0};
    value.flags = rng.Chance(70) ? styles[rng.Range(0, 7)] | static_cast<int>(rng.Next() & 0xF0)
                                 : static_cast<int>(rng.Next() & 0x1FF);
    static const int letters[] = {'e', 'E', 'G', 'F', 0, 'x'};
    value.exponent_char = letters[rng.Range(0, 5)];
    value.exponent_width = rng.Chance(90) ? static_cast<int>(rng.Range(0, 5)) : static_cast<int>(rng.Range(-3, 40));
  }
  void Prepare(CallState &) { slot.Reset(&value, sizeof value); }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const {
    ConversionControl c;
    std::memcpy(&c, slot.payload(), sizeof c);
    const int fields[] = {c.digits, c.scale, c.flags, c.exponent_char, c.exponent_width, c.sign, c.point_position,
                          c.lead_chars, c.lead_zeros, c.tail_chars, c.tail_zeros};
    static const char *const names[] = {"digits", "scale", "flags", "exponent_char", "exponent_width", "sign",
                                        "point_position", "lead_chars", "lead_zeros", "tail_chars", "tail_zeros"};
    for (int i = 0; i < 11; ++i) rec.Value(names[i], static_cast<uint32_t>(fields[i]));
    RecordGuards(rec, slot);
  }
  void Describe(Recorder &rec) const { rec.Bytes("control", &value, 20); }
};

inline const char *const kRecordNames[] = {"sin", "log", "exp", "pow", "sqrt", "atan2", "yn", "", "a-rather-long-name"};

struct GRecord : GBase {  // a MathExceptionRecord for _matherr and the handlers
  using P = MathExceptionRecord *;
  MathExceptionRecord value;
  int name_index;
  Guarded<sizeof(MathExceptionRecord)> slot;
  static int Edges() { return 8; }
  void Edge(int k, InputContext &) {
    std::memset(&value, 0, sizeof value);  // the padding too: the record's bytes are compared
    value.type = k;
    value.name = kRecordNames[k % 7];
    value.first_arg = 2.0;
    value.second_arg = 3.0;
    value.retval = 0.5;
    name_index = k % 7;
  }
  void Random(Rng &rng, InputContext &ctx) {
    std::memset(&value, 0, sizeof value);
    value.type = rng.Chance(90) ? static_cast<int>(rng.Range(1, 6)) : static_cast<int>(rng.Next());
    name_index = static_cast<int>(rng.Range(0, 8));
    value.name = kRecordNames[name_index];
    value.first_arg = RandomDouble(rng, ctx);
    value.second_arg = RandomDouble(rng, ctx);
    value.retval = RandomDouble(rng, ctx);
  }
  void Prepare(CallState &) { slot.Reset(&value, sizeof value); }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const {
    MathExceptionRecord r;
    std::memcpy(&r, slot.payload(), sizeof r);
    // The name pointer as the name it points to (addresses differ between builds).
    const char *name = r.name;
    r.name = nullptr;
    unsigned char copy[sizeof slot.bytes];
    std::memcpy(copy, slot.bytes, sizeof copy);
    std::memcpy(copy + kGuard, &r, sizeof r);
    rec.Bytes("record", copy, sizeof copy);
    rec.Text("record.name", name ? name : "(null)");
  }
  void Describe(Recorder &rec) const {
    rec.Value("type", static_cast<uint32_t>(value.type));
    rec.Text("name", value.name);
    rec.Value("first", value.first_arg);
    rec.Value("second", value.second_arg);
    rec.Value("retval", value.retval);
  }
};

struct GCoefficients : GBase {  // _EvalPoly's coefficients, highest degree first
  using P = const double *;
  static constexpr int kCount = 48;
  double values[kCount];
  Guarded<sizeof values> slot;
  void Edge(int, InputContext &) {
    for (int i = 0; i < kCount; ++i) values[i] = 1.0 / (i + 1);
  }
  void Random(Rng &rng, InputContext &ctx) {
    for (double &v : values) v = rng.Chance(90) ? RandomDouble(rng, ctx) / 1024 : FromBits(rng.Next());
  }
  void Prepare(CallState &) { slot.Reset(values, sizeof values); }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const { RecordPayload(rec, "coefficients", slot); }
  void Describe(Recorder &rec) const { rec.Bytes("c", values, 32); }
};

// _EFG_Format's argument pointer: the address of the next argument, a double (8 bytes) or an 80-bit value in
// a 12-byte slot; the PrintSpec generator after it marks the long double in its modifier bits.
struct GPrintArgs : GBase {
  using P = PrintArgPointer *;
  unsigned char area[16];
  bool long_double;
  PrintArgPointer pointer;
  Guarded<16> slot;
  static int Edges() { return kDoubleEdgeCount + kExtEdgeCount; }
  void Edge(int k, InputContext &ctx) {
    std::memset(area, 0x33, sizeof area);
    ctx.long_double = long_double = k >= kDoubleEdgeCount;
    if (ctx.long_double) std::memcpy(area, &kExtEdges[k - kDoubleEdgeCount].value, 10);
    else std::memcpy(area, &kDoubleEdges[k].bits, 8);
  }
  void Random(Rng &rng, InputContext &ctx) {
    std::memset(area, 0x33, sizeof area);
    ctx.long_double = long_double = rng.Chance(30);
    if (ctx.long_double) {
      const ExtendedReal x = RandomExt(rng, ctx);
      std::memcpy(area, &x, 10);
    } else {
      const double d = RandomDouble(rng, ctx);
      std::memcpy(area, &d, 8);
    }
  }
  void Prepare(CallState &state) {
    slot.Reset(area, sizeof area);
    pointer = slot.payload();
    state.Add(slot.payload(), sizeof area, "args");
  }
  P Arg() { return &pointer; }
  void Record(Recorder &rec) const {
    RecordPayload(rec, "args", slot);
    rec.Value("args.advance", static_cast<int64_t>(pointer - slot.payload()));
  }
  void Describe(Recorder &rec) const {
    if (long_double) {
      ExtendedReal x;
      std::memcpy(&x, area, 10);
      RecordExt(rec, "arg", x);
    } else {
      double d;
      std::memcpy(&d, area, 8);
      rec.Value("arg", d);
    }
  }
};

struct GPrintSpec : GBase {
  using P = PrintSpec *;
  PrintSpec value;
  Guarded<sizeof(PrintSpec)> slot;
  static int Edges() { return 6; }
  void Edge(int k, InputContext &ctx) {
    Fill(ctx);
    value.conversion = static_cast<unsigned char>("eEfFgG"[k]);
  }
  void Random(Rng &rng, InputContext &ctx) {
    Fill(ctx);
    value.conversion = static_cast<unsigned char>(rng.Chance(97) ? "eEfFgG"[rng.Range(0, 5)] : "aAxd%"[rng.Range(0, 4)]);
    value.flag_bits = static_cast<unsigned char>(rng.Chance(80) ? rng.Range(0, 7) : rng.Range(0, 255));
    if (rng.Chance(10)) value.modifier_bits |= static_cast<unsigned char>(rng.Range(0, 255) & 0xFE);
    const int pick = static_cast<int>(rng.Range(0, 99));
    value.precision = pick < 25 ? -1 : pick < 85 ? static_cast<int>(rng.Range(0, 25)) : static_cast<int>(rng.Range(26, 400));
    value.prefix_count = rng.Chance(70) ? 0 : static_cast<int>(rng.Range(1, 3));
  }
  void Fill(InputContext &ctx) {
    std::memset(&value, 0x33, sizeof value);
    value.flag_bits = 0;
    value.modifier_bits = ctx.long_double ? PRINT_LONG_DOUBLE : 0;
    value.precision = -1;
    value.prefix_count = 0;
  }
  void Prepare(CallState &) { slot.Reset(&value, sizeof value); }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const {
    PrintSpec p;
    std::memcpy(&p, slot.payload(), sizeof p);
    rec.Value("spec.prefix_count", static_cast<uint32_t>(p.prefix_count));
    rec.Value("spec.lead_chars", static_cast<uint32_t>(p.lead_chars));
    rec.Value("spec.lead_zeros", static_cast<uint32_t>(p.lead_zeros));
    rec.Value("spec.tail_chars", static_cast<uint32_t>(p.tail_chars));
    rec.Value("spec.tail_zeros", static_cast<uint32_t>(p.tail_zeros));
    rec.Value("spec.pad_char", p.pad_char);
    RecordPayload(rec, "spec", slot);  // every byte, the runtime's own included
  }
  void Describe(Recorder &rec) const {
    rec.Text("conversion", std::string(1, static_cast<char>(value.conversion)));
    rec.Value("flags", value.flag_bits);
    rec.Value("modifier", value.modifier_bits);
    rec.Value("precision", static_cast<uint32_t>(value.precision));
    rec.Value("prefix", static_cast<uint32_t>(value.prefix_count));
  }
};

}  // namespace equivalence
