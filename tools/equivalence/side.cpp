// One side of an equivalence run: one build of the library called on every selected export with
// deterministic inputs, every observable effect of each call recorded.
//
// Per call the side records: the result's bits, errno, the text written to standard error, every record the
// error handler received, the output arguments and buffers with the guard bytes around them (and the
// runtime's conversion buffer where the export returns into it), where a returned pointer points, the x87
// control word and stack top after the call and the exceptions the runtime's raisers recorded. Each input
// is called in four configurations: the x87 and the software path (the runtime's __real87 written 1 and 0)
// times an accepting and a declining handler.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <type_traits>
#include <utility>

#include "equivalence.h"
#include "numerics_client.h"
#include "numerics_types.h"

namespace equivalence {
namespace {

using numerics_client::Build;
using numerics_client::ExportInfo;
using numerics_client::Function;
using numerics_client::LoadedLibrary;

// ---- deterministic numbers ----

struct Rng {
  // Moves by a fixed step on each Next() and takes nothing from the output, so the whole sequence
  // follows from the seed. That is what gives both side processes the same arguments.
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed) {}
  uint64_t Next() {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  int64_t Range(int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  // Takes one number from the sequence whatever the percentage. Chance(20) holds for the
  // remainders 0 to 19.
  bool Chance(int percent) { return static_cast<int>(Next() % 100) < percent; }
};

// FNV-1a over the bytes: xor first, then multiply. It depends on the text alone, unlike std::hash,
// whose values are left to the library, so an export's inputs can be repeated from its name and
// the seed.
uint64_t HashText(const std::string &text) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

// ---- what a call is recorded as ----

// Fields are hashed in digest mode and written as label=hex text in record mode; the same calls produce
// both, so two digests differ exactly when some field's text differs.
class Recorder {
 public:
  // The mode is fixed for the recorder's life: text mode only fills text_, digest mode only
  // changes hash_.
  explicit Recorder(bool text) : text_mode_(text) {}
  void Bytes(const char *label, const void *data, size_t size) {
    const unsigned char *p = static_cast<const unsigned char *>(data);
    if (text_mode_) {
      Label(label);
      static const char digits[] = "0123456789ABCDEF";
      for (size_t i = 0; i < size; ++i) {
        text_ += digits[p[i] >> 4];
        text_ += digits[p[i] & 15];
      }
      return;
    }
    // The length goes in first, so that two bytes and the same two bytes followed by a zero hash
    // differently although their padded words are equal.
    Mix(size);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      Mix(w);
    }
    // The remaining 0 to 7 bytes, padded with zeros, are mixed even when none are left. Twelve
    // bytes give three steps: the size 12, one full word, then a word holding the last four bytes.
    uint64_t w = 0;
    std::memcpy(&w, p + i, size - i);
    Mix(w);
  }
  // A value shown in hexadecimal; its bytes are hashed.
  template <class T>
  void Value(const char *label, const T &value) {
    static_assert(sizeof(T) <= 8, "wider values are recorded as bytes");
    if (text_mode_) {
      Label(label);
      uint64_t v = 0;
      // Copied into the low end of a zeroed word, so a narrow value prints without stray upper
      // bytes. An int of -1 shows as FFFFFFFF, not as sixteen digits.
      std::memcpy(&v, &value, sizeof(T) < 8 ? sizeof(T) : 8);
      char buf[24];
      std::snprintf(buf, sizeof buf, "%" PRIX64, v);
      text_ += buf;
      return;
    }
    Bytes(label, &value, sizeof(T));
  }
  // Text with the bytes outside printable ASCII escaped.
  void Text(const char *label, const std::string &value) {
    if (text_mode_) {
      Label(label);
      text_ += '"';
      for (unsigned char c : value) {
        // Quote and backslash are escaped as well, so a closing quote or an \x sequence in the
        // output cannot be confused with recorded text. Tabs and newlines must not appear raw,
        // because a record is one line with tab-separated fields.
        if (c >= 32 && c < 127 && c != '\\' && c != '"') {
          text_ += static_cast<char>(c);
        } else {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          text_ += buf;
        }
      }
      text_ += '"';
      return;
    }
    Bytes(label, value.data(), value.size());
  }
  bool text_mode() const { return text_mode_; }
  // Moves the text out, so take it once, after the last field has been recorded.
  std::string TakeText() { return std::move(text_); }
  uint64_t digest() const { return hash_; }

 private:
  void Label(const char *label) {
    if (!text_.empty()) text_ += ' ';
    text_ += label;
    text_ += '=';
  }
  // Each of the three steps can be undone, so two hashes that differ stay different for as long as
  // the words that follow are the same. The order of the words counts too, so fields must be
  // recorded in the same order on both sides.
  void Mix(uint64_t w) {
    hash_ ^= w;
    hash_ *= 0x9E3779B97F4A7C15ull;
    hash_ ^= hash_ >> 29;
  }
  bool text_mode_;
  uint64_t hash_ = 0x243F6A8885A308D3ull;
  std::string text_;
};

// ---- the state around a call ----

// Memory an output argument or a returned pointer may point into, so that pointers are recorded as
// "region + offset" (the same in both builds) rather than as addresses.
struct Region {
  // Not owned: the memory belongs to a generator or to the runtime and has to stay in place until
  // the call's pointers have been recorded.
  const void *base;
  size_t size;
  const char *name;
};

// Lives for one call in one configuration. Generators add their regions in Prepare, Observe adds
// the conversion buffer, and the pointers are turned into text afterwards.
struct CallState {
  std::vector<Region> regions;
  void Add(const void *base, size_t size, const char *name) { regions.push_back({base, size, name}); }
  // "text+3", "null", "sym:__cnvs2d+0", or "other".
  std::string Where(const void *p) const {
    if (!p) return "null";
    for (const Region &r : regions) {
      const char *b = static_cast<const char *>(r.base);
      const char *q = static_cast<const char *>(p);
      // The end itself counts as inside, since a pointer one past the last byte is a legal end
      // pointer. The first region that matches wins. For the text "1.5x" with scanning stopped at
      // the x, the result is "text+3".
      if (q >= b && q <= b + r.size) return std::string(r.name) + "+" + std::to_string(q - b);
    }
    Dl_info info;
    // Outside every region the nearest exported symbol names the address. Load addresses differ
    // from process to process, while the name and offset can be compared.
    if (dladdr(p, &info) && info.dli_sname)
      return std::string("sym:") + info.dli_sname + "+" +
             std::to_string(static_cast<const char *>(p) - static_cast<const char *>(info.dli_saddr));
    return "other";
  }
};

// Guarded storage: kGuard bytes of a fixed pattern on each side of the payload; the whole is recorded.
constexpr size_t kGuard = 16;
// Differs from the fill byte, so in a dump the guards can be told from payload bytes that were not
// written.
constexpr unsigned char kGuardByte = 0xA5;
// What an unwritten payload byte holds. It is a fixed value so that output the call leaves alone
// looks the same on both sides.
constexpr unsigned char kFillByte = 0x5A;

// Holds one argument's memory between two guards. Reset has to run before each call, since the
// four configurations use the same storage and would otherwise see what the previous call wrote.
template <size_t N>
struct Guarded {
  // The guard is 16 bytes long, so the payload behind it keeps the 16-byte alignment of the whole
  // array.
  alignas(16) unsigned char bytes[kGuard + N + kGuard];
  // Lays down the guards, then the fill, then the payload, each over the one before. With a null
  // payload the area stays filled, which is how outputs start. The size must not exceed N.
  void Reset(const void *payload, size_t size) {
    std::memset(bytes, kGuardByte, sizeof bytes);
    std::memset(bytes + kGuard, kFillByte, N);
    if (payload) std::memcpy(bytes + kGuard, payload, size);
  }
  unsigned char *payload() { return bytes + kGuard; }
  const unsigned char *payload() const { return bytes + kGuard; }
  // The payload's bytes; the guards only when the call wrote to them.
  void Record(Recorder &rec, const char *label) const {
    rec.Bytes(label, payload(), N);
    RecordGuards(rec);
  }
  // The payload as a value of type T.
  template <class T>
  void RecordAs(Recorder &rec, const char *label) const;
  // A character buffer: the payload up to its last byte that is not the fill pattern, as text.
  void RecordText(Recorder &rec, const char *label) const {
    // Cutting the untouched tail keeps records short, while the terminator and anything written
    // after it stay visible. A call that writes "1.5" and its zero into a large buffer is recorded
    // as "1.5\x00".
    size_t n = N;
    while (n > 0 && payload()[n - 1] == kFillByte) --n;
    rec.Text(label, std::string(reinterpret_cast<const char *>(payload()), n));
    RecordGuards(rec);
  }
  void RecordGuards(Recorder &rec) const {
    bool intact = true;
    // Looks at both guards together. An intact pair adds no field, so the guards cost nothing in
    // an ordinary record, and one changed byte adds both guards in full.
    for (size_t i = 0; i < kGuard; ++i) intact &= bytes[i] == kGuardByte && bytes[kGuard + N + i] == kGuardByte;
    if (!intact) {
      rec.Bytes("guard.before", bytes, kGuard);
      rec.Bytes("guard.after", bytes + kGuard + N, kGuard);
    }
  }
};

// ---- input values ----

// What the generators of one input share: the last values drawn, so that a second operand can be drawn
// near the first (close exponents, cancellation), where the interesting cases of two-operand work lie.
struct InputContext {
  // Set by the first generator that notes an operand. The context is new for each input, so
  // nothing carries over from one input to the next, and an input can be rebuilt from its index
  // alone.
  bool have_double = false, have_ext = false;
  bool long_double = false;  // _EFG_Format's argument is an 80-bit value
  double last_double = 0;
  ExtendedReal last_ext{};
  // Valid only between a GExtSig and the GExtSE that directly follows it; the next GExtSig
  // overwrites it.
  ExtendedReal pending_ext{};  // the value whose significand a GExtSig drew, for the GExtSE after it
};

// These helpers copy bits with memcpy because a conversion would change the value and a pointer
// cast would break the aliasing rules.
uint64_t DoubleBits(double x) { uint64_t b; std::memcpy(&b, &x, 8); return b; }
double FromBits(uint64_t b) { double x; std::memcpy(&x, &b, 8); return x; }
float FloatFromBits(uint32_t b) { float x; std::memcpy(&x, &b, 4); return x; }

// The x87 memory layout: eight bytes of significand, least significant first, then the word with
// the sign and the biased exponent. MakeExt(0x3FFF, 0x8000000000000000) is 1.0, and 0xBFFF in its
// place gives -1.0.
ExtendedReal MakeExt(uint16_t se, uint64_t sig) {
  ExtendedReal x;
  std::memcpy(x.bytes, &sig, 8);
  std::memcpy(x.bytes + 8, &se, 2);
  return x;
}
uint64_t ExtSig(const ExtendedReal &x) { uint64_t s; std::memcpy(&s, x.bytes, 8); return s; }
uint16_t ExtSE(const ExtendedReal &x) { uint16_t s; std::memcpy(&s, x.bytes + 8, 2); return s; }

// Values are shown as numbers (bit patterns most significant first), an 80-bit value as its sign/exponent
// word and significand, a complex value as its two parts.
void RecordExt(Recorder &rec, const char *label, const ExtendedReal &x) {
  rec.Value(label, ExtSE(x));
  rec.Value(label, ExtSig(x));
}

template <class T>
void RecordValue(Recorder &rec, const char *label, const T &v) {
  // Types wider than eight bytes have to be split up here, because Value refuses them at compile
  // time. Both parts of a complex value carry the same label, real part first.
  if constexpr (std::is_same_v<T, ExtendedReal>) {
    RecordExt(rec, label, v);
  } else if constexpr (std::is_same_v<T, ComplexDouble> || std::is_same_v<T, ComplexFloat>) {
    rec.Value(label, v.re);
    rec.Value(label, v.im);
  } else {
    rec.Value(label, v);
  }
}

template <size_t N>
template <class T>
void Guarded<N>::RecordAs(Recorder &rec, const char *label) const {
  static_assert(sizeof(T) <= N);
  // Copied out rather than read through a cast pointer, as the payload is an array of bytes.
  T v;
  std::memcpy(&v, payload(), sizeof v);
  RecordValue(rec, label, v);
  RecordGuards(rec);
}

// Positions in this table matter: GComplex picks entries by index, and an edge input's index
// selects from it. Adding or moving an entry changes which inputs later indexes stand for.
const uint64_t kDoubleEdges[] = {
    0x0000000000000000, 0x8000000000000000, 0x0000000000000001, 0x8000000000000001, 0x000FFFFFFFFFFFFF,
    0x0010000000000000, 0x8010000000000000, 0x3FE0000000000000, 0xBFE0000000000000, 0x3FF0000000000000,
    0xBFF0000000000000, 0x3FF0000000000001, 0x3FEFFFFFFFFFFFFF, 0x4000000000000000, 0xC000000000000000,
    0x4008000000000000, 0x4024000000000000, 0x3FB999999999999A, 0x3FE921FB54442D18, 0x3FF921FB54442D18,
    0x400921FB54442D18, 0x401921FB54442D18, 0x4020000000000000, 0xC020000000000000, 0x401FFFFFFFFFFFFF,
    0x4059000000000000, 0x40862E42FEFA39EF, 0x40862E42FEFA39F0, 0xC0874910D52D3051, 0xC086232BDD7ABCD2,
    0x4202A05F20000000, 0x43E0000000000000, 0x43F0000000000000, 0x44B52D02C7E14AF6, 0x7E37E43C8800759C,
    0x7FEFFFFFFFFFFFFF, 0xFFEFFFFFFFFFFFFF, 0x7FF0000000000000, 0xFFF0000000000000, 0x7FF8000000000000,
    0xFFF8000000000000, 0x7FF0000000000001, 0x7FF8000000000123, 0x3CC0000000000000, 0x3E30000000000000,
    0x01A56E1FC2F8F359, 0x3FE8000000000000, 0x3FF8000000000000, 0x4050000000000000, 0xC050000000000000,
    0x41E0000000000000, 0x41DFFFFFFFC00000, 0x4330000000000000, 0x4340000000000001, 0xFE37E43C8800759C,
    0x00000000FFFFFFFF, 0x3FF0000080000000};
constexpr int kDoubleEdgeCount = sizeof kDoubleEdges / sizeof kDoubleEdges[0];

// Two numbers are drawn up front and shared out: bit 0 of the first is the sign, the bits above it
// choose the class of value, and the second supplies the mantissa. The classes run from table
// entries and raw bits to exponents in ever wider ranges.
double RandomDouble(Rng &rng, InputContext &ctx) {
  const uint64_t r = rng.Next();
  const uint64_t mantissa = rng.Next() & 0x000FFFFFFFFFFFFFull;
  const uint64_t sign = (r & 1) ? 0x8000000000000000ull : 0;
  const int pick = static_cast<int>((r >> 1) % 100);
  int exponent;  // unbiased
  if (pick < 10) return FromBits(kDoubleEdges[(r >> 8) % kDoubleEdgeCount]);
  // Raw bits reach each class of encoding, including infinities, NaNs and subnormals, which the
  // exponent ranges below do not produce.
  if (pick < 25) return FromBits(rng.Next());
  // Without an earlier operand this case falls through to the next one, so a first operand is
  // drawn from the middle range instead.
  if (pick < 35 && ctx.have_double) {
    // Near the previous operand: its exponent shifted a little.
    const int e = static_cast<int>((DoubleBits(ctx.last_double) >> 52) & 0x7FF);
    exponent = e - 1023 + static_cast<int>(rng.Range(-60, 60));
    // A shift that leaves the normal range falls back to exponent 0. After 1.0 (exponent 0) a
    // shift of 5 gives 5, a value in [32, 64); after the largest double (1023) the same shift
    // gives 1028, and 0 is used.
    if (exponent < -1022 || exponent > 1023) exponent = 0;
  } else if (pick < 75) {
    exponent = static_cast<int>(rng.Range(-8, 12));
  } else if (pick < 90) {
    exponent = static_cast<int>(rng.Range(-64, 64));
  } else {
    exponent = static_cast<int>(rng.Range(-1022, 1023));
  }
  // The exponent is between -1022 and 1023 here, so the biased field is between 1 and 2046 and the
  // result is a finite normal number.
  return FromBits(sign | (static_cast<uint64_t>(exponent + 1023) << 52) | mantissa);
}

const ExtendedReal kExtEdges[] = {
    MakeExt(0x0000, 0), MakeExt(0x8000, 0), MakeExt(0x0000, 0x8000000000000000), MakeExt(0x0000, 1),
    MakeExt(0x0000, 0x7FFFFFFFFFFFFFFF), MakeExt(0x0001, 0x8000000000000000), MakeExt(0x3FFF, 0x4000000000000000),
    MakeExt(0x3FFF, 0x8000000000000000), MakeExt(0xBFFF, 0x8000000000000000), MakeExt(0x3FFF, 0x8000000000000001),
    MakeExt(0x4000, 0x8000000000000000), MakeExt(0x3FFE, 0x8000000000000000), MakeExt(0x3FFE, 0xFFFFFFFFFFFFFFFF),
    MakeExt(0x7FFE, 0xFFFFFFFFFFFFFFFF), MakeExt(0xFFFE, 0xFFFFFFFFFFFFFFFF), MakeExt(0x7FFF, 0x8000000000000000),
    MakeExt(0xFFFF, 0x8000000000000000), MakeExt(0x7FFF, 0), MakeExt(0x7FFF, 0xC000000000000000),
    MakeExt(0x7FFF, 0x8000000000000001), MakeExt(0x7FFF, 0x4000000000000000), MakeExt(0xFFFF, 0xC000000000000000),
    MakeExt(0x403E, 0x8000000000000000), MakeExt(0x403F, 0x8000000000000000), MakeExt(0x401E, 0x8000000000000000),
    MakeExt(0x401F, 0x8000000000000000), MakeExt(0xC01E, 0x8000000000000000), MakeExt(0x43FE, 0xFFFFFFFFFFFFF800),
    MakeExt(0x3BCD, 0x8000000000000000), MakeExt(0x3C01, 0x8000000000000000), MakeExt(0x3FFF, 0xC000000000000000),
    MakeExt(0x4002, 0xA000000000000000), MakeExt(0x4000, 0xC90FDAA22168C235), MakeExt(0x403D, 0xFFFFFFFFFFFFFFFF),
    MakeExt(0xC03E, 0x8000000000000000), MakeExt(0x3F7E, 0x8000000000000000)};
constexpr int kExtEdgeCount = sizeof kExtEdges / sizeof kExtEdges[0];

// Follows the plan of RandomDouble, but the exponent stays biased and the significand's top bit is
// explicit, so it has to be set by hand near the end.
ExtendedReal RandomExt(Rng &rng, InputContext &ctx) {
  const uint64_t r = rng.Next();
  uint64_t sig = rng.Next();
  const uint16_t sign = (r & 1) ? 0x8000 : 0;
  const int pick = static_cast<int>((r >> 1) % 100);
  int exponent;  // biased
  if (pick < 8) return kExtEdges[(r >> 8) % kExtEdgeCount];
  // Sign, exponent and significand all raw. The top significand bit may disagree with the
  // exponent, which gives the encodings that x87 arithmetic does not itself produce.
  if (pick < 18) return MakeExt(static_cast<uint16_t>(r >> 32), sig);
  if (pick < 45 && ctx.have_ext) {
    const int e = ExtSE(ctx.last_ext) & 0x7FFF;
    if (pick < 30) {
      // Cancellation: the previous value with the sign flipped and a few low bits changed.
      const uint64_t low = sig & ((1ull << rng.Range(0, 20)) - 1);
      return MakeExt(static_cast<uint16_t>(ExtSE(ctx.last_ext) ^ (rng.Chance(80) ? 0x8000 : 0)),
                     ExtSig(ctx.last_ext) ^ low);
    }
    // 70 is more than the 64 bits of the significand, so the gaps cover operands that overlap as
    // well as ones too far apart to overlap at all.
    exponent = e + static_cast<int>(rng.Range(-70, 70));
    // A shift past either end of the normal range falls back to the exponent of 1.0.
    if (exponent < 1 || exponent > 0x7FFE) exponent = 0x3FFF;
  } else if (pick < 80) {
    exponent = 0x3FFF + static_cast<int>(rng.Range(-70, 70));
  } else if (pick < 90) {
    exponent = static_cast<int>(rng.Range(0, 0x7FFF));
  } else {
    // The two ends of the range: zero, subnormals and the smallest normals, or the largest
    // normals, infinities and NaNs.
    exponent = rng.Chance(50) ? static_cast<int>(rng.Range(0, 3)) : static_cast<int>(rng.Range(0x7FFB, 0x7FFF));
  }
  // A normal number needs its top significand bit set. At exponent 0 the bit is forced only half
  // the time, so that subnormals with a clear top bit are drawn too.
  if (exponent != 0 || rng.Chance(50)) sig |= 0x8000000000000000ull;
  // The shift stops at 63, because a shift by 64 is undefined. At 63 only the top bit is left, a
  // power of two when it is set.
  if (rng.Chance(20)) sig &= ~((1ull << rng.Range(0, 63)) - 1);  // trailing zeros: exact cases
  return MakeExt(static_cast<uint16_t>(sign | exponent), sig);
}

// A generator supplies one argument: `P` is the parameter type, Edges()/Edge(k) the fixed cases, Random the
// rest; Prepare runs before each call (resetting outputs), Record after it, Describe names the input.

struct GDouble {
  using P = double;
  // Kept from Edge or Random through all four configurations, so each of them is called with the
  // same bits.
  double v;
  static int Edges() { return kDoubleEdgeCount; }
  void Edge(int k, InputContext &ctx) { v = FromBits(kDoubleEdges[k]); Note(ctx); }
  void Random(Rng &rng, InputContext &ctx) { v = RandomDouble(rng, ctx); Note(ctx); }
  // Makes this operand the one a later RandomDouble may draw near, so the order of the generators
  // in a kind decides which operand follows which.
  void Note(InputContext &ctx) { ctx.have_double = true; ctx.last_double = v; }
  void Prepare(CallState &) {}
  P Arg() { return v; }
  void Record(Recorder &) const {}
  void Describe(Recorder &rec) const { rec.Value("d", v); }
};

const uint32_t kFloatEdges[] = {0x00000000, 0x80000000, 0x00000001, 0x007FFFFF, 0x00800000, 0x3F000000,
                                0x3F800000, 0xBF800000, 0x3F800001, 0x40000000, 0x40490FDB, 0x3F490FDB,
                                0x41000000, 0x42B17218, 0x42B17219, 0xC2CFF1B5, 0x4B800000, 0x5F000000,
                                0x7F7FFFFF, 0xFF7FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00000,
                                0x7F800001, 0x7FC00123, 0x33800000, 0x3FC00000};
constexpr int kFloatEdgeCount = sizeof kFloatEdges / sizeof kFloatEdges[0];

struct GFloat {
  using P = float;
  float v;
  static int Edges() { return kFloatEdgeCount; }
  // Does not touch the context, so a float leaves nothing for a later operand to be drawn near.
  void Edge(int k, InputContext &) { v = FloatFromBits(kFloatEdges[k]); }
  void Random(Rng &rng, InputContext &ctx) {
    const int pick = static_cast<int>(rng.Range(0, 99));
    if (pick < 10) {
      v = FloatFromBits(kFloatEdges[rng.Range(0, kFloatEdgeCount - 1)]);
    } else if (pick < 25) {
      v = FloatFromBits(static_cast<uint32_t>(rng.Next()));
    } else {
      // A double in the usual ranges, rounded to float (the tool's own rounding, the same in both sides).
      double d = RandomDouble(rng, ctx);
      // NaN and values beyond the float range become 1.5 before the cast, since converting an
      // out-of-range double is undefined. Infinities and NaNs still come from the edge table and
      // the raw bits above.
      if (!(d == d) || d > 3e38 || d < -3e38) d = 1.5;
      v = static_cast<float>(d);
    }
  }
  void Prepare(CallState &) {}
  P Arg() { return v; }
  void Record(Recorder &) const {}
  void Describe(Recorder &rec) const { rec.Value("f", v); }
};

template <int kLo, int kHi>
struct GIntRange {  // an int mostly in [kLo, kHi]: counts, orders, exponents
  using P = int;
  int v;
  static constexpr int kEdges[] = {0, 1, -1, 2, -2, 3, 5, 6, 10, 16, 17, 18, 19, 20, 21, 23, 24, 31, 32, 39, 40, 41,
                                   46, 47, 63, 64, 100, 309, 310, 311, 1000, 1074, 1075, 16000, 16001, -16001,
                                   -1074, -1075, INT_MAX, INT_MIN, INT_MIN + 1};
  // Counts only the edges inside the range, and Edge skips the others in the same way. The two
  // filters must agree, or Edge could be asked for an entry it does not find and leave v
  // unchanged.
  static int Edges() {
    int n = 0;
    for (int e : kEdges) n += e >= kLo && e <= kHi;
    return n;
  }
  void Edge(int k, InputContext &) {
    // Counts k down over the entries in range. For GPolyCount, k = 4 passes 0, 1, -1 and 2 and
    // stores -2. After the match k is negative and cannot reach 0 again.
    for (int e : kEdges)
      if (e >= kLo && e <= kHi && k-- == 0) v = e;
  }
  void Random(Rng &rng, InputContext &) {
    const int pick = static_cast<int>(rng.Range(0, 99));
    // The narrow and middle bands are clipped to the template's range, so a draw cannot leave it.
    // GPolyCount draws from [-2, 40] in all three bands.
    const int lo = kLo > -40 ? kLo : -40, hi = kHi < 40 ? kHi : 40;
    if (pick < 60) v = static_cast<int>(rng.Range(lo, hi));
    else if (pick < 80) v = static_cast<int>(rng.Range(kLo > -400 ? kLo : -400, kHi < 400 ? kHi : 400));
    else v = static_cast<int>(rng.Range(kLo, kHi));
  }
  void Prepare(CallState &) {}
  P Arg() { return v; }
  void Record(Recorder &) const {}
  void Describe(Recorder &rec) const { rec.Value("i", static_cast<uint32_t>(v)); }
};
using GInt = GIntRange<INT_MIN, INT_MAX>;
using GCount = GIntRange<-1100, 1100>;   // digit counts of the conversions
using GOrder = GIntRange<-1100, 1100>;   // Bessel orders (the recurrences run |n| steps)
using GPolyCount = GIntRange<-2, 40>;    // degrees of _EvalPoly within its coefficient array

struct GUnsigned {
  using P = unsigned;
  unsigned v;
  static int Edges() { return 6; }
  void Edge(int k, InputContext &) { static const unsigned e[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF}; v = e[k]; }
  void Random(Rng &rng, InputContext &) { v = static_cast<unsigned>(rng.Next() >> rng.Range(0, 31)); }
  void Prepare(CallState &) {}
  P Arg() { return v; }
  void Record(Recorder &) const {}
  void Describe(Recorder &rec) const { rec.Value("u", v); }
};

template <class T>
struct GInt64 {  // long long, unsigned long long
  using P = T;
  T v;
  static int Edges() { return 12; }
  void Edge(int k, InputContext &) {
    static const uint64_t e[] = {0, 1, 0xFFFFFFFFFFFFFFFF, 0x8000000000000000, 0x7FFFFFFFFFFFFFFF, 0x20000000000001,
                                 0x100000000, 0xFFFFFFFF00000000, 0xFFFFFFFF, 0x80000000, 0xFFFFFFFF80000000, 10};
    v = static_cast<T>(e[k]);
  }
  void Random(Rng &rng, InputContext &) {
    // The random shift spreads the values over all magnitudes, where plain 64-bit draws would
    // nearly all be huge.
    uint64_t b = rng.Next() >> rng.Range(0, 63);
    // Negation modulo 2^64: 5 becomes 0xFFFFFFFFFFFFFFFB, which is -5 when T is signed and a value
    // near the top of the range when it is not.
    if (rng.Chance(40)) b = ~b + 1;
    v = static_cast<T>(b);
  }
  void Prepare(CallState &) {}
  P Arg() { return v; }
  void Record(Recorder &) const {}
  void Describe(Recorder &rec) const { rec.Value("q", v); }
};

struct GTime {
  using P = time_t;
  time_t v;
  static int Edges() { return 6; }
  void Edge(int k, InputContext &) {
    // Includes both ends of the signed 32-bit range: 0x7FFFFFFF, and the sign-extended
    // 0xFFFFFFFF80000000, which is -2147483648.
    static const int64_t e[] = {0, 1, -1, 0x7FFFFFFF, static_cast<int64_t>(0xFFFFFFFF80000000ull), 1700000000};
    v = static_cast<time_t>(e[k]);
  }
  void Random(Rng &rng, InputContext &) { v = static_cast<time_t>(rng.Next()); }
  void Prepare(CallState &) {}
  P Arg() { return v; }
  void Record(Recorder &) const {}
  void Describe(Recorder &rec) const { rec.Value("t", v); }
};

struct GCode {  // a MathErrorCode: function index, kind bits, substitute bits
  using P = int;
  int v;
  static int Edges() { return 8; }
  void Edge(int k, InputContext &) {
    static const int e[] = {0x2041, 0x8104, 0x108A, 0x2410, 0x0211, 0x4047, 0x0815, 0};
    v = e[k];
  }
  void Random(Rng &rng, InputContext &) {
    // Bits 0 to 4 take the function, bits 6 to 11 the kind and bits 12 to 15 the substitute.
    // Function 1 with kind 0x40 and substitute 0x2000 gives 0x2041, the first edge. Kind and
    // substitute usually have a single bit set, and otherwise any combination, none included.
    const int func = static_cast<int>(rng.Range(0, 31));
    const int kind = rng.Chance(70) ? (0x40 << rng.Range(0, 5)) : static_cast<int>(rng.Next() & 0xFC0);
    const int value = rng.Chance(60) ? (0x1000 << rng.Range(0, 3)) : static_cast<int>(rng.Next() & 0xF000);
    v = func | kind | value;
    // Now and then the whole code is random, which also sets bits that the three fields leave
    // clear.
    if (rng.Chance(5)) v = static_cast<int>(rng.Next());
  }
  void Prepare(CallState &) {}
  P Arg() { return v; }
  void Record(Recorder &) const {}
  void Describe(Recorder &rec) const { rec.Value("code", static_cast<uint32_t>(v)); }
};

struct GExt {
  using P = ExtendedReal;
  ExtendedReal v;
  static int Edges() { return kExtEdgeCount; }
  void Edge(int k, InputContext &ctx) { v = kExtEdges[k]; Note(ctx); }
  void Random(Rng &rng, InputContext &ctx) { v = RandomExt(rng, ctx); Note(ctx); }
  void Note(InputContext &ctx) { ctx.have_ext = true; ctx.last_ext = v; }
  void Prepare(CallState &) {}
  P Arg() { return v; }
  void Record(Recorder &) const {}
  void Describe(Recorder &rec) const { RecordExt(rec, "x", v); }
};

// The value-level 80-bit entries take an operand as its significand and its sign/exponent word: a GExtSig
// draws the operand, the GExtSE after it supplies its word (with random upper bits now and then, which the
// entries ignore).
struct GExtSig {
  using P = unsigned long long;
  unsigned long long v;
  static int Edges() { return kExtEdgeCount; }
  void Edge(int k, InputContext &ctx) { Take(kExtEdges[k], ctx); }
  void Random(Rng &rng, InputContext &ctx) { Take(RandomExt(rng, ctx), ctx); }
  void Take(const ExtendedReal &x, InputContext &ctx) {
    v = ExtSig(x);
    // Hands the whole operand to the GExtSE that comes next in the kind's argument list. Drawing
    // the two separately would lose the cases where exponent and significand belong together.
    ctx.pending_ext = x;
    ctx.have_ext = true;
    ctx.last_ext = x;
  }
  void Prepare(CallState &) {}
  P Arg() { return v; }
  void Record(Recorder &) const {}
  void Describe(Recorder &rec) const { rec.Value("sig", v); }
};

struct GExtSE {
  using P = unsigned;
  unsigned v;
  // A single edge, because the word is already settled by the significand's generator. Two
  // operands then give 36 * 36 edge combinations rather than more.
  static int Edges() { return 1; }
  // Relies on the generators running from left to right, so that pending_ext still holds this
  // operand.
  void Edge(int, InputContext &ctx) { v = ExtSE(ctx.pending_ext); }
  void Random(Rng &rng, InputContext &ctx) {
    v = ExtSE(ctx.pending_ext) | (rng.Chance(25) ? static_cast<unsigned>(rng.Next()) & 0xFFFF0000u : 0u);
  }
  void Prepare(CallState &) {}
  P Arg() { return v; }
  void Record(Recorder &) const {}
  void Describe(Recorder &rec) const { rec.Value("se", v); }
};

template <class C, class Part>
struct GComplex {
  using P = C;
  C v;
  // Twelve values for each part, in every combination: 12 * 12.
  static int Edges() { return 144; }
  void Edge(int k, InputContext &ctx) {
    // Edge 25 has real index 25 % 12 = 1, which is -0.0, and imaginary index 25 / 12 = 2, the
    // smallest subnormal. The list has to follow any reordering of kDoubleEdges.
    static const int pick[12] = {0, 1, 2, 9, 10, 14, 18, 35, 37, 38, 39, 41};  // indexes into the double edges
    v.re = static_cast<Part>(FromBits(kDoubleEdges[pick[k % 12]]));
    v.im = static_cast<Part>(FromBits(kDoubleEdges[pick[k / 12]]));
    (void)ctx;
  }
  void Random(Rng &rng, InputContext &ctx) {
    v.re = Narrow(RandomDouble(rng, ctx));
    v.im = Narrow(RandomDouble(rng, ctx));
  }
  static Part Narrow(double d) {
    // Only the float form is limited, because casting a double outside the float range is
    // undefined. A NaN passes through; an infinity becomes 2.5 like any other value that is too
    // large.
    if (std::is_same_v<Part, float> && d == d && (d > 3e38 || d < -3e38)) d = 2.5;
    return static_cast<Part>(d);
  }
  void Prepare(CallState &) {}
  P Arg() { return v; }
  void Record(Recorder &) const {}
  void Describe(Recorder &rec) const { RecordValue(rec, "z", v); }
};
using GComplexD = GComplex<ComplexDouble, double>;
using GComplexF = GComplex<ComplexFloat, float>;

// A pointer to an input value (recorded after the call, so that a write through it shows).
template <class G>
struct GConstPtr {
  using P = const typename G::P *;
  // The drawn value stays here while the call works on the copy in slot, so Describe still shows
  // the original input after a write through the pointer.
  G value;
  Guarded<sizeof(typename G::P)> slot;
  static int Edges() { return G::Edges(); }
  void Edge(int k, InputContext &ctx) { value.Edge(k, ctx); }
  void Random(Rng &rng, InputContext &ctx) { value.Random(rng, ctx); }
  void Prepare(CallState &) {
    // Copied in again before each configuration, so a call that changed its input does not affect
    // the next one.
    typename G::P v = value.Arg();
    slot.Reset(&v, sizeof v);
  }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const { slot.template RecordAs<typename G::P>(rec, "in"); }
  void Describe(Recorder &rec) const { value.Describe(rec); }
};

// A pointer to a value the call reads and replaces (__sqrt).
template <class G>
struct GInOut : GConstPtr<G> {
  using P = typename G::P *;
  // Hides the const version in the base. The generators are used by their static type, so no
  // virtual call is needed for this one to be picked.
  P Arg() { return reinterpret_cast<P>(this->slot.payload()); }
  void Record(Recorder &rec) const { this->slot.template RecordAs<typename G::P>(rec, "inout"); }
};

// A pointer to an output (filled with a fixed pattern before the call).
template <class T>
struct GOut {
  using P = T *;
  Guarded<sizeof(T)> slot;
  static int Edges() { return 1; }
  void Edge(int, InputContext &) {}
  void Random(Rng &, InputContext &) {}
  void Prepare(CallState &state) {
    // The fill pattern makes an output the call never stored show up as 5A bytes instead of
    // whatever the previous call left there.
    slot.Reset(nullptr, 0);
    // Registered so that a pointer the call returns into this output is recorded as "out+0" rather
    // than as an address.
    state.Add(slot.payload(), sizeof(T), "out");
  }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const { slot.template RecordAs<T>(rec, "out"); }
  void Describe(Recorder &) const {}
};

// A complex result area: recorded, and the returned pointer should point at it.
template <class C>
struct GResultArea : GOut<C> {
  // Repeats the base version under another region name, so that a returned pointer to the result
  // area reads as "area+0".
  void Prepare(CallState &state) {
    this->slot.Reset(nullptr, 0);
    state.Add(this->slot.payload(), sizeof(C), "area");
  }
};

// A caller's character buffer of N units (gcvt, __LDcvt, _wgcvt).
template <class W, size_t N>
struct GBuffer {
  using P = W *;
  Guarded<N * sizeof(W)> slot;
  static int Edges() { return 1; }
  void Edge(int, InputContext &) {}
  void Random(Rng &, InputContext &) {}
  void Prepare(CallState &state) {
    slot.Reset(nullptr, 0);
    // The size is in bytes, as are the offsets in recorded pointers: the third wchar_t of a buffer
    // is at "buf+8" where wchar_t has four bytes.
    state.Add(slot.payload(), N * sizeof(W), "buf");
  }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const {
    // Narrow text is written readably with its unwritten tail cut off. Wider units are recorded as
    // raw bytes, the whole buffer included.
    if constexpr (sizeof(W) == 1) slot.RecordText(rec, "buf");
    else slot.Record(rec, "buf");
  }
  void Describe(Recorder &) const {}
};

// ---- text inputs ----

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
constexpr int kTextEdgeCount = sizeof kTextEdges / sizeof kTextEdges[0];

// A text drawn as 16-bit code units, so that the same input can be given as char, wchar_t or char16_t.
std::vector<uint32_t> RandomText(Rng &rng, InputContext &ctx, bool wide) {
  std::string s;
  const int pick = static_cast<int>(rng.Range(0, 99));
  // Appends n digits to s; a count of zero or less appends nothing.
  auto digits = [&](int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng.Range(0, 9));
  };
  if (pick < 10) {
    s = kTextEdges[rng.Range(0, kTextEdgeCount - 1)];
  } else if (pick < 35) {
    // A double printed with 17 significant digits (or fewer): the common text of conversions.
    char buf[64];
    double d = RandomDouble(rng, ctx);
    // From 1 to 21 significant digits: 17 are enough to name a double exactly, fewer give a
    // neighbouring value, and more give digits beyond what a reader needs to tell doubles apart.
    std::snprintf(buf, sizeof buf, "%.*g", static_cast<int>(rng.Range(1, 21)), d);
    s = buf;
  } else if (pick < 40) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", RandomDouble(rng, ctx));
    s = buf;
  } else {
    // The remaining texts are put together from optional parts: a blank, a sign, leading digits,
    // the integer part, a fraction, an exponent and a trailing character. Each may be missing, so
    // incomplete numbers such as "e5" or "." come up as well.
    if (rng.Chance(10)) s += rng.Chance(50) ? " " : "\t";
    if (rng.Chance(30)) s += rng.Chance(50) ? '-' : '+';
    if (rng.Chance(10)) digits(static_cast<int>(rng.Range(1, 30)) * (rng.Chance(50) ? 0 : 1)), s += "000";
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
  // A char may be signed, and converting a negative one to uint32_t would fill the upper bits.
  for (uint32_t &u : units) u &= 0xFF;
  if (wide && rng.Chance(15)) {
    // A unit above 255 somewhere: it belongs to no character class.
    static const uint32_t odd[] = {0x100, 0x130, 0x660, 0x2009, 0x3000, 0xFF10, 0xFFFF, 0x1030, 0x0A30};
    // Any position will do, the front and the end included, so the odd unit may stop the scan
    // before, inside or after the number.
    units.insert(units.begin() + static_cast<long>(rng.Range(0, static_cast<int64_t>(units.size()))),
                 odd[rng.Range(0, 8)]);
  }
  return units;
}

// A NUL-terminated text of W units.
template <class W>
struct GText {
  using P = const W *;
  // Counted in units with the terminator: Random cuts a text to 255 units so that the zero always
  // fits.
  static constexpr size_t kUnits = 256;
  std::vector<uint32_t> units;
  Guarded<kUnits * sizeof(W)> slot;
  static int Edges() { return kTextEdgeCount; }
  void Edge(int k, InputContext &) { units.assign(kTextEdges[k], kTextEdges[k] + std::strlen(kTextEdges[k])); }
  void Random(Rng &rng, InputContext &ctx) {
    // Units above 255 are asked for only when W is wider than a byte, since a char could not hold
    // them.
    units = RandomText(rng, ctx, sizeof(W) > 1);
    if (units.size() > kUnits - 1) units.resize(kUnits - 1);
  }
  void Prepare(CallState &state) {
    // The bytes after the terminator keep the fill pattern. They are the same on both sides, so a
    // read past the end meets the same data in each.
    slot.Reset(nullptr, 0);
    W *p = reinterpret_cast<W *>(slot.payload());
    for (size_t i = 0; i < units.size(); ++i) p[i] = static_cast<W>(units[i]);
    p[units.size()] = 0;
    state.Add(slot.payload(), kUnits * sizeof(W), "text");
  }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const {
    if constexpr (sizeof(W) == 1) slot.RecordText(rec, "text");
    else slot.Record(rec, "text");
  }
  void Describe(Recorder &rec) const {
    std::string s;
    for (uint32_t u : units) {
      // Units up to 255 go through Text's own escaping, and larger ones are spelled out, so the
      // described input stays plain ASCII on one line.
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
struct GEnd {
  using P = W **;
  W *slot;
  const CallState *state = nullptr;
  static int Edges() { return 1; }
  void Edge(int, InputContext &) {}
  void Random(Rng &, InputContext &) {}
  void Prepare(CallState &s) {
    // Not null, so that a call which stores a null end pointer can be told from one that stores
    // nothing.
    slot = reinterpret_cast<W *>(static_cast<uintptr_t>(0x5A5A5A5A));
    // Kept for Record, which needs the text's region. The CallState belongs to a single
    // configuration, so this pointer is renewed for each call and must not be used after the
    // iteration ends.
    state = &s;
  }
  P Arg() { return &slot; }
  // The position rather than the address, for example "text+3" after "1.5" has been read from
  // "1.5x". It depends on the text generator having added its region.
  void Record(Recorder &rec) const { rec.Text("end", state->Where(slot)); }
  void Describe(Recorder &) const {}
};

// ---- structured inputs ----

struct GControl {  // __LDcvt's ConversionControl
  using P = ConversionControl *;
  ConversionControl value;
  Guarded<sizeof(ConversionControl)> slot;
  static int Edges() { return 1; }
  void Edge(int, InputContext &) { value = {6, 1, CVT_E, 'e', 2, 0, 0, 0, 0, 0, 0}; }
  void Random(Rng &rng, InputContext &) {
    // Sets the fields that Random does not assign to a fixed pattern, so both sides hand over the
    // same bytes.
    std::memset(&value, 0x33, sizeof value);
    value.digits = rng.Chance(85) ? static_cast<int>(rng.Range(-3, 50)) : static_cast<int>(rng.Range(-2000, 2000));
    value.scale = rng.Chance(85) ? static_cast<int>(rng.Range(-5, 25)) : static_cast<int>(rng.Range(-400, 400));
    static const int styles[] = {CVT_E, CVT_F, CVT_G, CVT_E | CVT_DIGITS_ONLY, CVT_F | CVT_DIGITS_ONLY,
                                 CVT_G | CVT_DIGITS_ONLY, CVT_G | CVT_MORE_DIGITS, 0};
    // Mostly a known style with some of bits 4 to 7 added, otherwise nine arbitrary bits, which
    // also gives combinations of styles that the list does not contain.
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
    // Recorded field by field, inputs and outputs alike, so a difference in a record names its
    // field. The guards follow, since a write beyond the structure would not show in any field.
    const int fields[] = {c.digits, c.scale, c.flags, c.exponent_char, c.exponent_width, c.sign, c.point_position,
                          c.lead_chars, c.lead_zeros, c.tail_chars, c.tail_zeros};
    static const char *const names[] = {"digits", "scale", "flags", "exponent_char", "exponent_width", "sign",
                                        "point_position", "lead_chars", "lead_zeros", "tail_chars", "tail_zeros"};
    for (int i = 0; i < 11; ++i) rec.Value(names[i], static_cast<uint32_t>(fields[i]));
    slot.RecordGuards(rec);
  }
  void Describe(Recorder &rec) const { rec.Bytes("control", &value, 20); }
};

const char *const kRecordNames[] = {"sin", "log", "exp", "pow", "sqrt", "atan2", "yn", "", "a-rather-long-name"};

struct GRecord {  // a MathExceptionRecord for _matherr and the handlers
  using P = MathExceptionRecord *;
  MathExceptionRecord value;
  // The position of the name in kRecordNames. Edges use only the first seven entries; random
  // records also use the empty name and the long one.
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
    // The pointer is cleared in a copy and its text recorded separately. The rest of the block,
    // guards and padding included, is still compared byte for byte.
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

struct GCoefficients {  // _EvalPoly's coefficients, highest degree first
  using P = const double *;
  // More than the largest degree that GPolyCount draws, 40, which needs 41 coefficients.
  static constexpr int kCount = 48;
  double values[kCount];
  Guarded<sizeof values> slot;
  static int Edges() { return 1; }
  void Edge(int, InputContext &) {
    for (int i = 0; i < kCount; ++i) values[i] = 1.0 / (i + 1);
  }
  void Random(Rng &rng, InputContext &ctx) {
    // Dividing by 1024 lowers the exponents by ten, which leaves the sums more room before they
    // overflow. One coefficient in ten is raw bits, so infinities and NaNs still occur.
    for (double &v : values) v = rng.Chance(90) ? RandomDouble(rng, ctx) / 1024 : FromBits(rng.Next());
  }
  void Prepare(CallState &) { slot.Reset(values, sizeof values); }
  P Arg() { return reinterpret_cast<P>(slot.payload()); }
  void Record(Recorder &rec) const { slot.Record(rec, "coefficients"); }
  // Shows the first four coefficients only, to keep the line short. The others follow from the
  // seed and the input's index.
  void Describe(Recorder &rec) const { rec.Bytes("c", values, 32); }
};

// _EFG_Format's argument pointer: the address of the next argument, a double (8 bytes) or an 80-bit value in
// a 12-byte slot; the PrintSpec generator after it marks the long double in its modifier bits.
struct GPrintArgs {
  using P = PrintArgPointer *;
  unsigned char area[16];
  // A copy of the context's flag, because Describe runs without the context and has to know which
  // type the area holds.
  bool long_double;
  PrintArgPointer pointer;
  Guarded<16> slot;
  static int Edges() { return kDoubleEdgeCount + kExtEdgeCount; }
  void Edge(int k, InputContext &ctx) {
    std::memset(area, 0x33, sizeof area);
    // Edges below kDoubleEdgeCount are doubles and the rest are 80-bit values. The flag goes into
    // the context first, because the GPrintSpec after this generator reads it.
    ctx.long_double = long_double = k >= kDoubleEdgeCount;
    if (ctx.long_double) std::memcpy(area, &kExtEdges[k - kDoubleEdgeCount], 10);
    else std::memcpy(area, &kDoubleEdges[k], 8);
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
    // Set again before each call, as the callee moves the pointer forward past the argument it has
    // read.
    pointer = slot.payload();
    state.Add(slot.payload(), sizeof area, "args");
  }
  P Arg() { return &pointer; }
  void Record(Recorder &rec) const {
    slot.Record(rec, "args");
    // How far the call moved the pointer, in bytes. This shows whether it stepped over the
    // argument by the right amount, which the formatted text would not reveal.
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

struct GPrintSpec {
  using P = PrintSpec *;
  PrintSpec value;
  Guarded<sizeof(PrintSpec)> slot;
  static int Edges() { return 6; }
  void Edge(int k, InputContext &ctx) {
    // Fill takes the long double mark from the context, so this generator has to come after
    // GPrintArgs in the kind. With the order reversed, the specification would not match the
    // argument.
    Fill(ctx);
    value.conversion = static_cast<unsigned char>("eEfFgG"[k]);
  }
  void Random(Rng &rng, InputContext &ctx) {
    Fill(ctx);
    value.conversion = static_cast<unsigned char>(rng.Chance(97) ? "eEfFgG"[rng.Range(0, 5)] : "aAxd%"[rng.Range(0, 4)]);
    value.flag_bits = static_cast<unsigned char>(rng.Chance(80) ? rng.Range(0, 7) : rng.Range(0, 255));
    // The mask keeps bit 0 as Fill left it while the other modifier bits may be set at random.
    if (rng.Chance(10)) value.modifier_bits |= static_cast<unsigned char>(rng.Range(0, 255) & 0xFE);
    const int pick = static_cast<int>(rng.Range(0, 99));
    // A quarter of the inputs leave the precision at -1, 60 in 100 take 0 to 25, and the rest 26
    // to 400.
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
    // The named fields come first to make a difference readable. The raw bytes after them also
    // catch changes in fields that are not listed here.
    rec.Value("spec.prefix_count", static_cast<uint32_t>(p.prefix_count));
    rec.Value("spec.lead_chars", static_cast<uint32_t>(p.lead_chars));
    rec.Value("spec.lead_zeros", static_cast<uint32_t>(p.lead_zeros));
    rec.Value("spec.tail_chars", static_cast<uint32_t>(p.tail_chars));
    rec.Value("spec.tail_zeros", static_cast<uint32_t>(p.tail_zeros));
    rec.Value("spec.pad_char", p.pad_char);
    slot.Record(rec, "spec");  // every byte, the runtime's own included
  }
  void Describe(Recorder &rec) const {
    rec.Text("conversion", std::string(1, static_cast<char>(value.conversion)));
    rec.Value("flags", value.flag_bits);
    rec.Value("modifier", value.modifier_bits);
    rec.Value("precision", static_cast<uint32_t>(value.precision));
    rec.Value("prefix", static_cast<uint32_t>(value.prefix_count));
  }
};

// ---- results ----

template <class R>
void RecordResult(Recorder &rec, const CallState &state, const R &r) {
  if constexpr (std::is_pointer_v<R>) {
    // The position inside a known region or the symbol's name, as the address itself would differ
    // between two processes even for equal behaviour.
    rec.Text("result", state.Where(reinterpret_cast<const void *>(r)));
  } else {
    RecordValue(rec, "result", r);
  }
}

// ---- the library under test ----

struct HandlerRecord {
  MathExceptionRecord record;
  std::string name;
};
// Global because a handler receives nothing but the record and has no other way to reach the side.
// Observe empties it before each call and reads it afterwards.
std::vector<HandlerRecord> g_handler_records;
// A fixed, unusual value, so a result taken from the handler stands out in a record.
constexpr double kAcceptedRetval = -1234.5;

int AcceptingHandler(MathExceptionRecord *r) {
  // Copied before retval is replaced, so what is compared is what the library passed in. The name
  // is kept as text because the pointer need not stay valid after the handler returns.
  g_handler_records.push_back({*r, r->name ? r->name : "(null)"});
  r->retval = kAcceptedRetval;
  return 1;
}

int DecliningHandler(MathExceptionRecord *r) {
  g_handler_records.push_back({*r, r->name ? r->name : "(null)"});
  // Leaves retval alone, so the record goes back as the library made it and the library's path for
  // an unhandled error runs.
  return 0;
}

uint16_t ControlWord() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
uint16_t StatusWord() {
  uint16_t sw;
  // The form without a wait, which reads the word without first raising a pending exception. The
  // same goes for the control word above.
  __asm__ volatile("fnstsw %0" : "=m"(sw));
  return sw;
}
// Clears the exception flags before loading the word: a flag left pending could trap as soon as a
// control word unmasks it. Flags meant for the call must therefore be set after this, not before.
void SetControlWord(uint16_t cw) { __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(cw)); }
// Sets the x87 exception flags (bits 0-5 of the status word) as a caller may leave them pending; the
// control words used mask every exception, so nothing traps.
void SetExceptionFlags(uint16_t flags) {
  // There is no instruction that sets the flags directly, so the environment is stored, changed
  // and loaded again. It takes 28 bytes in the 32-bit format, with the status word at offset 4.
  unsigned char env[28];
  __asm__ volatile("fnstenv %0" : "=m"(env));
  uint16_t sw;
  std::memcpy(&sw, env + 4, 2);
  // Replaces the six flags and keeps the rest of the word, the stack top among it. Loading the
  // environment also brings back the control word, because fnstenv saves it before masking
  // exceptions.
  sw = static_cast<uint16_t>((sw & ~0x3F) | (flags & 0x3F));
  std::memcpy(env + 4, &sw, 2);
  __asm__ volatile("fldenv %0" : : "m"(env));
}

// The x87 state a call starts in: a control word, and exception flags left pending.
struct X87Input {
  // Extended precision, rounding to nearest, all exceptions masked: the state used for edge cases
  // and for most random inputs.
  uint16_t cw = 0x037F;
  uint16_t flags = 0;
};

// x87 control words a call may meet: the default, 53- and 24-bit precision, each directed rounding.
const uint16_t kControlWords[] = {0x037F, 0x027F, 0x007F, 0x077F, 0x0B7F, 0x0F7F, 0x033F};

// The configurations each input is called in.
struct Config {
  // Appears in the record lines, so the driver's output shows which of the four calls differed.
  const char *name;
  unsigned char real87;
  MathHandler handler;
};
// The order is part of the digest, since all four calls of an input go into the same recorder one
// after another.
const Config kConfigs[] = {{"x87/accept", 1, &AcceptingHandler},
                           {"x87/decline", 1, &DecliningHandler},
                           {"soft/accept", 0, &AcceptingHandler},
                           {"soft/decline", 0, &DecliningHandler}};

// Connects the loaded library and its runtime to the kinds. Start has to succeed before Observe is
// called, because until then the pointers into the runtime are null.
class Side {
 public:
  Side(const SideOptions &options, LoadedLibrary &lib) : options_(options), lib_(lib) {}
  bool Start(std::string &error);

  const SideOptions &options() const { return options_; }
  LoadedLibrary &lib() const { return lib_; }

  // Everything around one call: before it (configuration, errno, control word, runtime flags, standard
  // error emptied), the call, and after it the observations that do not belong to the arguments.
  template <class F>
  void Observe(const Config &config, X87Input x87, bool fill_cvt, CallState &state, Recorder &rec, F &&call) {
    *real87_ = config.real87;
    // Installed again for each call, as consecutive configurations use different handlers. It
    // comes before errno and the x87 state are set, so nothing it does to them reaches the
    // observed call.
    set_handler_(config.handler);
    g_handler_records.clear();
    clear_raised_();
    // Only for exports that return text in this buffer. Without the fill, the digits of an earlier
    // conversion would appear behind the new ones.
    if (fill_cvt) std::memset(cvt_buffer_, kFillByte, 512);
    state.Add(cvt_buffer_, 512, "cvt");
    errno = 0;
    SetControlWord(x87.cw);
    // Must follow SetControlWord, which clears the flags.
    if (x87.flags) SetExceptionFlags(x87.flags);
    call();
    // Read first, because the library and system calls further down may change errno.
    const int error = errno;
    // Both x87 words are taken before anything else can run floating-point code and disturb them.
    const uint16_t cw_after = ControlWord();
    const uint16_t sw_after = StatusWord();
    const unsigned raised = raised_();
    // Returns to the default state before the tool does its own arithmetic. A control word changed
    // by the call, or directed rounding, would otherwise affect the inputs drawn next.
    SetControlWord(0x037F);
    rec.Value("errno", error);
    rec.Value("cw", cw_after);
    // Bits 11 to 13 hold the stack top. A call that leaves one value behind moves it from 0 to 7,
    // recorded as 3800.
    rec.Value("top", static_cast<uint16_t>(sw_after & 0x3800));
    // The six exception flags and the stack fault bit. They are left out by default, as a build
    // may raise different flags on the way to the same result.
    if (options_.status_word) rec.Value("flags", static_cast<uint16_t>(sw_after & 0x7F));
    rec.Value("raised", raised);
    rec.Text("stderr", TakeStderr());
    // One group for each handler call, in the order of the calls, so an extra, missing or
    // reordered report changes the record.
    for (const HandlerRecord &h : g_handler_records) {
      rec.Value("handler.type", h.record.type);
      rec.Value("handler.first", h.record.first_arg);
      rec.Value("handler.second", h.record.second_arg);
      rec.Value("handler.retval", h.record.retval);
      rec.Text("handler.name", h.name);
    }
    if (fill_cvt) {
      // The 512 bytes filled before the call, cut back to the last one that was written.
      size_t n = 512;
      while (n > 0 && static_cast<unsigned char>(cvt_buffer_[n - 1]) == kFillByte) --n;
      rec.Text("cvt", std::string(cvt_buffer_, n));
    }
  }

 private:
  std::string TakeStderr() {
    std::fflush(stderr);
    // Descriptor 2 is an anonymous file that is emptied after each call, so the current position
    // is the number of bytes this call wrote.
    const off_t size = lseek(2, 0, SEEK_CUR);
    if (size <= 0) return std::string();
    std::string text(static_cast<size_t>(size), '\0');
    // pread reads from the start without moving the position. A failed or short read leaves a
    // fixed text in the record instead of stopping the run.
    if (pread(2, text.data(), text.size(), 0) != size) text = "(unreadable)";
    // Both steps are needed: truncating alone would leave the position behind, and the next write
    // would start after a gap of zeros. If either fails, later records would contain this call's
    // text, so the side stops.
    if (ftruncate(2, 0) != 0 || lseek(2, 0, SEEK_SET) != 0) std::abort();
    return text;
  }

  const SideOptions &options_;
  LoadedLibrary &lib_;
  unsigned char *real87_ = nullptr;
  char *cvt_buffer_ = nullptr;
  Function<void(MathHandler)> set_handler_{nullptr, false};
  unsigned (*raised_)() = nullptr;
  void (*clear_raised_)() = nullptr;
};

// Looks up the runtime's controls, then checks where the runtime came from. It has to run before
// the first Observe; on failure the reason is in error and the side must not be used.
bool Side::Start(std::string &error) {
  real87_ = static_cast<unsigned char *>(lib_.RuntimeSymbol("__real87"));
  auto cvt = reinterpret_cast<char *(*)()>(lib_.RuntimeSymbol("__CVTBuffer"));
  raised_ = reinterpret_cast<unsigned (*)()>(lib_.RuntimeSymbol("cruntime_raised"));
  clear_raised_ = reinterpret_cast<void (*)()>(lib_.RuntimeSymbol("cruntime_clear_raised"));
  const ExportInfo *set = numerics_client::FindExport("_set_matherr");
  void *set_address = set ? lib_.Address(*set) : nullptr;
  if (!real87_ || !cvt || !raised_ || !clear_raised_ || !set_address) {
    error = "the library or its runtime lacks __real87, __CVTBuffer, cruntime_raised or _set_matherr";
    return false;
  }
  // The setter follows the calling convention of the loaded build, as the exports do, so the flag
  // is worked out per build instead of being fixed.
  set_handler_ = Function<void(MathHandler)>(set_address, numerics_client::UsesRegparm(lib_.build(), *set));
  cvt_buffer_ = cvt();
  // The runtime must be the one next to the library: a side runs its own build's runtime.
  Dl_info info;
  // The address of __real87 lies inside whichever runtime the loader picked, so it leads to that
  // file's path.
  if (!dladdr(real87_, &info) || !info.dli_fname) {
    error = "cannot locate the runtime";
    return false;
  }
  const std::string runtime = info.dli_fname;
  const std::string dir = runtime.substr(0, runtime.rfind('/'));
  char want[PATH_MAX], got[PATH_MAX];
  // Both folders are resolved first, since the same place can be written in several ways:
  // /x/bin/../lib and /x/lib have to compare equal.
  if (!realpath(options_.lib_dir.c_str(), want) || !realpath(dir.c_str(), got) || std::strcmp(want, got) != 0) {
    error = "the runtime was loaded from " + runtime + ", not from " + options_.lib_dir +
            " (LD_LIBRARY_PATH or a preloaded runtime?)";
    return false;
  }
  return true;
}

// ---- kinds: one per signature ----

class Kind {
 public:
  // Kinds are held through a pointer to this base, so the destructor has to be virtual.
  virtual ~Kind() = default;
  // Runs every input of the export at `address` through every configuration; false when stopped early.
  virtual void Run(Side &side, const ExportInfo &info, void *address, Recorder &digest, long &calls) = 0;
};

// Empties both recorders, so it comes last for a call. The line is built as a whole and written
// once. Tabs separate its fields, and " | " stands between the input and the observation.
void WriteRecord(long index, const Config &config, Recorder &input, Recorder &observed) {
  std::string line = "R\t" + std::to_string(index) + "\t" + config.name + "\t" + input.TakeText() + " | " +
                     observed.TakeText() + "\n";
  fwrite(line.data(), 1, line.size(), stdout);
}

// The kind of a function export R(G::P...).
template <class R, class... G>
class FunctionKind : public Kind {
 public:
  // The flag is for exports whose result is text in the runtime's conversion buffer; Observe then
  // fills that buffer and records it.
  explicit FunctionKind(bool fill_cvt = false) : fill_cvt_(fill_cvt) {}

  void Run(Side &side, const ExportInfo &info, void *address, Recorder &digest, long &calls) override {
    const SideOptions &o = side.options();
    // The parameter types come from the generators, so a kind's generator list is also the
    // signature it calls with. The flag selects the register or stack convention for this export
    // and build.
    Function<R(typename G::P...)> fn(address, numerics_client::UsesRegparm(side.lib().build(), info));
    // Lives through the whole run, so the addresses that generators hand out stay put. Values left
    // from the previous input are replaced by Edge or Random, and outputs by Prepare.
    std::tuple<G...> args;
    long edge_count = 1;
    // The product of all edge counts: two doubles give 57 * 57 = 3249 combinations, and outputs
    // count as one.
    std::apply([&](auto &...g) { ((edge_count *= g.Edges()), ...); }, args);
    // Caps the cross product. Two complex operands would give 144 * 144 = 20736; the cap stops at
    // index 4095, where the second operand has only reached its edge 28.
    if (edge_count > 4096) edge_count = 4096;
    // Mixing in the name gives each export its own inputs, which do not depend on which other
    // exports are selected.
    const uint64_t export_seed = o.seed ^ HashText(info.name);
    // Input indexes: the edge cases 0 .. edge_count - 1, then the random inputs; each input's numbers come
    // from its index alone, so that any range of inputs can run on its own.
    const long begin = o.first == 0 ? 0 : edge_count + o.first, end = edge_count + o.first + o.inputs;
    for (long index = begin; index < end; ++index) {
      // A new generator for each index, so an input does not depend on how many numbers the one
      // before it used.
      Rng rng(export_seed + static_cast<uint64_t>(index) * 0xD1B54A32D192ED03ull);
      InputContext ctx;
      X87Input x87;
      if (index < edge_count) {
        long rest = index;
        // Reads the index as a number with one digit per argument, the first changing fastest.
        // Index 60 for two doubles gives edges 60 % 57 = 3 and 60 / 57 = 1.
        std::apply([&](auto &...g) { ((g.Edge(static_cast<int>(rest % g.Edges()), ctx), rest /= g.Edges()), ...); },
                   args);
      } else {
        // The comma fold runs the generators from left to right. Those that use an earlier operand
        // through ctx depend on that order.
        std::apply([&](auto &...g) { (g.Random(rng, ctx), ...); }, args);
        // Starts at 1 because entry 0 is the default that x87 already holds.
        if (rng.Chance(20)) x87.cw = kControlWords[rng.Range(1, 6)];
        if (rng.Chance(20)) x87.flags = static_cast<uint16_t>(rng.Range(1, 0x3F));
      }
      for (const Config &config : kConfigs) {
        // New for each call, so regions do not pile up and pointers are matched against this
        // call's memory only.
        CallState state;
        Recorder text(true);
        // In record mode everything goes to the text and the digest is left as it was passed in,
        // so the calls are to be compared by their R lines.
        Recorder &rec = o.records ? text : digest;
        // Runs before each of the four calls, because the one before may have written to any
        // argument.
        std::apply([&](auto &...g) { (g.Prepare(state), ...); }, args);
        if constexpr (std::is_void_v<R>) {
          side.Observe(config, x87, fill_cvt_, state, rec, [&] { std::apply([&](auto &...g) { fn(g.Arg()...); }, args); });
        } else {
          // Recorded after Observe returns, since Observe reads errno and the x87 state at once
          // and the result does not change. A returned pointer needs the regions collected in
          // state.
          R result{};
          side.Observe(config, x87, fill_cvt_, state, rec,
                       [&] { result = std::apply([&](auto &...g) { return fn(g.Arg()...); }, args); });
          RecordResult(rec, state, result);
        }
        std::apply([&](auto &...g) { (g.Record(rec), ...); }, args);
        // One for each configuration: double(double) with 57 edges and 1000 random inputs makes
        // 1057 * 4 = 4228 calls.
        ++calls;
        if (o.records) {
          Recorder input(true);
          // Uses the values kept by the generators rather than the memory the call worked on, so
          // the input shows as it was before the call.
          std::apply([&](auto &...g) { (g.Describe(input), ...); }, args);
          input.Value("cw", x87.cw);
          if (x87.flags) input.Value("flags", x87.flags);
          WriteRecord(index, config, input, text);
        }
      }
    }
  }

 private:
  bool fill_cvt_;
};

// Shortens the table below: the result type, then one generator for each parameter in order.
template <class R, class... G>
std::unique_ptr<Kind> Fn(bool fill_cvt = false) {
  return std::make_unique<FunctionKind<R, G...>>(fill_cvt);
}

// Declared ahead of its definition because AddWideKinds needs it. The values are factories, so
// each export gets a kind of its own.
std::map<std::string, std::function<std::unique_ptr<Kind>()>> &KindTable();

// Registers the same signatures for each wide character type, with the type's name put into the
// key. The name must be spelled as the export list spells it, or the lookup in RunSide fails.
template <class W>
void AddWideKinds(const std::string &w) {
  auto &t = KindTable();
  t["double(const " + w + "*)"] = [] { return Fn<double, GText<W>>(); };
  t["double(const " + w + "*, " + w + "**)"] = [] { return Fn<double, GText<W>, GEnd<W>>(); };
  t["TextScanStatus(const " + w + "*, ExtendedReal*, " + w + "**)"] = [] {
    return Fn<int, GText<W>, GOut<ExtendedReal>, GEnd<W>>();
  };
  t[w + "*(double, int, int*, int*)"] = [] { return Fn<W *, GDouble, GCount, GOut<int>, GOut<int>>(true); };
  t[w + "*(double, int, " + w + "*)"] = [] { return Fn<W *, GDouble, GCount, GBuffer<W, 400>>(); };
}

std::map<std::string, std::function<std::unique_ptr<Kind>()>> &KindTable() {
  // A local static, built on first use, so it does not depend on the order in which globals are
  // set up.
  static std::map<std::string, std::function<std::unique_ptr<Kind>()>> table;
  return table;
}

// The keys are compared as plain text with the signature column, spaces included. A signature
// without an entry is reported as not compared and is not an error.
void BuildKindTable() {
  auto &t = KindTable();
  using GExtIn = GConstPtr<GExt>;
  using CD = ComplexDouble;
  using CF = ComplexFloat;
  t["double(double)"] = [] { return Fn<double, GDouble>(); };
  t["float(float)"] = [] { return Fn<float, GFloat>(); };
  t["double(double, double)"] = [] { return Fn<double, GDouble, GDouble>(); };
  t["float(float, float)"] = [] { return Fn<float, GFloat, GFloat>(); };
  t["int(double)"] = [] { return Fn<int, GDouble>(); };
  t["int(float)"] = [] { return Fn<int, GFloat>(); };
  t["int(ExtendedReal)"] = [] { return Fn<int, GExt>(); };
  t["double(double, int)"] = [] { return Fn<double, GDouble, GInt>(); };
  t["float(float, int)"] = [] { return Fn<float, GFloat, GInt>(); };
  // GOrder instead of GInt keeps the order within 1100 either way, since the running time grows
  // with it.
  t["double(int, double)"] = [] { return Fn<double, GOrder, GDouble>(); };
  t["int(int, int)"] = [] { return Fn<int, GInt, GInt>(); };
  t["double(time_t, time_t)"] = [] { return Fn<double, GTime, GTime>(); };
  t["double(double, int*)"] = [] { return Fn<double, GDouble, GOut<int>>(); };
  t["double(double, double*)"] = [] { return Fn<double, GDouble, GOut<double>>(); };
  // The degree comes from GPolyCount so that the call stays within the coefficient array.
  t["double(double, const double*, int)"] = [] { return Fn<double, GDouble, GCoefficients, GPolyCount>(); };
  t["double(ComplexDouble)"] = [] { return Fn<double, GComplexD>(); };
  // The true turns on the recording of the conversion buffer, as these exports return a pointer
  // into it. The wide versions do the same.
  t["char*(double, int, int*, int*)"] = [] { return Fn<char *, GDouble, GCount, GOut<int>, GOut<int>>(true); };
  t["char*(double, int, char*)"] = [] { return Fn<char *, GDouble, GCount, GBuffer<char, 400>>(); };
  // The input is wrapped in GConstPtr because the export takes its address, which also shows
  // whether the call wrote to it.
  t["int(const double*, float*)"] = [] { return Fn<int, GConstPtr<GDouble>, GOut<float>>(); };
  // Error reporting.
  t["double(MathErrorCode, const double*, const double*)"] = [] {
    return Fn<double, GCode, GConstPtr<GDouble>, GConstPtr<GDouble>>();
  };
  t["double(MathErrorCode, const double*)"] = [] { return Fn<double, GCode, GConstPtr<GDouble>>(); };
  t["double(MathExceptionRecord*)"] = [] { return Fn<double, GRecord>(); };
  t["int(MathExceptionRecord*)"] = [] { return Fn<int, GRecord>(); };
  t["ComplexDouble(MathErrorCode, const ComplexDouble*, const ComplexDouble*)"] = [] {
    return Fn<CD, GCode, GConstPtr<GComplexD>, GConstPtr<GComplexD>>();
  };
  t["ComplexDouble(MathErrorCode, const ComplexDouble*)"] = [] { return Fn<CD, GCode, GConstPtr<GComplexD>>(); };
  t["ComplexFloat(MathErrorCode, const ComplexFloat*, const ComplexFloat*)"] = [] {
    return Fn<CF, GCode, GConstPtr<GComplexF>, GConstPtr<GComplexF>>();
  };
  t["ComplexFloat(MathErrorCode, const ComplexFloat*)"] = [] { return Fn<CF, GCode, GConstPtr<GComplexF>>(); };
  // Complex intrinsics: the result area first.
  t["ComplexDouble*(ComplexDouble*, ComplexDouble, ComplexDouble)"] = [] {
    // The area is an ordinary first argument here and the pointer to it comes back as the result,
    // so the kind records both the value and where the pointer leads.
    return Fn<CD *, GResultArea<CD>, GComplexD, GComplexD>();
  };
  t["ComplexDouble*(ComplexDouble*, ComplexDouble)"] = [] { return Fn<CD *, GResultArea<CD>, GComplexD>(); };
  t["ComplexDouble*(ComplexDouble*, ComplexDouble, int)"] = [] { return Fn<CD *, GResultArea<CD>, GComplexD, GInt>(); };
  t["ComplexFloat*(ComplexFloat*, ComplexFloat, ComplexFloat)"] = [] {
    return Fn<CF *, GResultArea<CF>, GComplexF, GComplexF>();
  };
  t["ComplexFloat*(ComplexFloat*, ComplexFloat, int)"] = [] { return Fn<CF *, GResultArea<CF>, GComplexF, GInt>(); };
  // 80-bit arithmetic and conversions.
  t["void(const ExtendedReal*, const ExtendedReal*, ExtendedReal*)"] = [] {
    return Fn<void, GExtIn, GExtIn, GOut<ExtendedReal>>();
  };
  t["void(const ExtendedReal*, ExtendedReal, ExtendedReal*)"] = [] { return Fn<void, GExtIn, GExt, GOut<ExtendedReal>>(); };
  t["int(const ExtendedReal*, const ExtendedReal*)"] = [] { return Fn<int, GExtIn, GExtIn>(); };
  t["ExtendedReal(unsigned long long, unsigned, unsigned long long, unsigned)"] = [] {
    // Each GExtSE must directly follow its GExtSig, which leaves the operand for it in the
    // context.
    return Fn<ExtendedReal, GExtSig, GExtSE, GExtSig, GExtSE>();
  };
  t["void(int, ExtendedReal*)"] = [] { return Fn<void, GInt, GOut<ExtendedReal>>(); };
  t["void(unsigned, ExtendedReal*)"] = [] { return Fn<void, GUnsigned, GOut<ExtendedReal>>(); };
  t["void(const long long*, ExtendedReal*)"] = [] { return Fn<void, GConstPtr<GInt64<long long>>, GOut<ExtendedReal>>(); };
  t["void(const unsigned long long*, ExtendedReal*)"] = [] {
    return Fn<void, GConstPtr<GInt64<unsigned long long>>, GOut<ExtendedReal>>();
  };
  t["void(const double*, ExtendedReal*)"] = [] { return Fn<void, GConstPtr<GDouble>, GOut<ExtendedReal>>(); };
  t["void(const float*, ExtendedReal*)"] = [] { return Fn<void, GConstPtr<GFloat>, GOut<ExtendedReal>>(); };
  t["int(const ExtendedReal*)"] = [] { return Fn<int, GExtIn>(); };
  t["unsigned(const ExtendedReal*)"] = [] { return Fn<unsigned, GExtIn>(); };
  t["void(const ExtendedReal*, long long*)"] = [] { return Fn<void, GExtIn, GOut<long long>>(); };
  t["void(const ExtendedReal*, double*)"] = [] { return Fn<void, GExtIn, GOut<double>>(); };
  t["void(const ExtendedReal*, float*)"] = [] { return Fn<void, GExtIn, GOut<float>>(); };
  // One argument serves as input and output. It is recorded after the call, and its original value
  // is still there for the description.
  t["void(ExtendedReal*)"] = [] { return Fn<void, GInOut<GExt>>(); };
  // Decimal text.
  t["void(const ExtendedReal*, ConversionControl*, char*)"] = [] { return Fn<void, GExtIn, GControl, GBuffer<char, 512>>(); };
  t["TextScanStatus(const char*, ExtendedReal*, char**)"] = [] {
    return Fn<int, GText<char>, GOut<ExtendedReal>, GEnd<char>>();
  };
  t["double(const char*, char**)"] = [] { return Fn<double, GText<char>, GEnd<char>>(); };
  t["double(const char*)"] = [] { return Fn<double, GText<char>>(); };
  t["void(const char*, double*)"] = [] { return Fn<void, GText<char>, GOut<double>>(); };
  t["void(const double*, ExtendedReal*)"] = [] { return Fn<void, GConstPtr<GDouble>, GOut<ExtendedReal>>(); };
  // Address getters: the returned address is recorded as the symbol it names.
  t["TextToDoubleConverter()"] = [] { return Fn<void *>(); };
  // A void pointer stands in for the function pointer type, because the result is only looked up
  // by address and not called.
  t["EFGFormatter()"] = [] { return Fn<void *>(); };
  t["DoubleToExtendedConverter()"] = [] { return Fn<void *>(); };
  // The status word readers: their input is the x87 state the call starts in.
  t["unsigned(void)"] = [] { return Fn<unsigned>(); };
  // The argument area comes before the specification, which takes the long double mark from it.
  t["char*(char*, PrintArgPointer*, PrintSpec*)"] = [] { return Fn<char *, GBuffer<char, 128>, GPrintArgs, GPrintSpec>(); };
  AddWideKinds<wchar_t>("wchar_t");
  AddWideKinds<char16_t>("char16_t");
}

// Exports that are not called, with the reason.
const char *NotCalled(const ExportInfo &info) {
  // Calling this one would replace the handler that Observe has just installed, and the calls'
  // reports would be lost.
  if (std::strcmp(info.signature, "void(MathHandler)") == 0)
    return "installs the error handler: the tool installs its own handlers around every call";
  return nullptr;
}

// ---- the export list of the build's revision ----

struct ExportList {
  // The rows keep pointers into these strings. A deque does not move its elements when it grows at
  // the end; a vector would, and short strings hold their characters inside the object.
  std::deque<std::string> strings;
  std::vector<ExportInfo> rows;
};

// Reads tab-separated lines: blank ones and those that start with # are skipped, and the first one
// left is taken as the column names. A list without that line would lose its first export.
bool ReadExportList(const std::string &path, ExportList &list, std::string &error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    if (header) {  // the column names
      header = false;
      continue;
    }
    // Rows with too few columns are passed over without an error, since columns 0, 2 and 3 are
    // read below.
    if (fields.size() < 4) continue;
    // Stores a copy that lives as long as the list and returns its characters, because fields is
    // gone after this iteration.
    auto keep = [&](const std::string &s) { list.strings.push_back(s); return list.strings.back().c_str(); };
    const char *family = keep(fields[2]);
    // Column 1 is not used. The last member is set for the family "special" alone.
    list.rows.push_back({keep(fields[0]), family, keep(fields[3]), fields[2] == "special"});
  }
  return true;
}

// Data exports: their bytes.
void RecordData(const ExportInfo &info, const void *address, Recorder &rec) {
  // A float takes four bytes and any other signature is read as eight.
  const size_t size = std::strcmp(info.signature, "float") == 0 ? 4 : 8;
  rec.Bytes("value", address, size);
}

}  // namespace

// Prepares the process, loads the library and writes one E or S line for each selected export.
// Failures during the preparation go through an F line and status 2; an export that cannot be
// compared costs only itself.
int RunSide(const SideOptions &options) {
  // Standard error becomes an anonymous file: what the library writes there is read back after each call.
  // The side's own complaints go to the original standard error.
  const int own_stderr = dup(2);
  const int capture = memfd_create("equivalence-stderr", 0);
  if (own_stderr < 0 || capture < 0 || dup2(capture, 2) < 0) {
    std::printf("F\tcannot redirect standard error\n");
    return 2;
  }
  // Descriptor 2 keeps the file open, so this extra handle is no longer needed.
  close(capture);
  // Without buffering, text reaches the file during the call that wrote it and is not counted
  // towards a later one.
  setvbuf(stderr, nullptr, _IONBF, 0);
  // Reports twice: the F line on standard output for whoever reads the side's lines, and a message
  // with folder and build on the original standard error.
  auto fail = [&](const std::string &why) {
    std::printf("F\t%s\n", why.c_str());
    std::fflush(stdout);
    dprintf(own_stderr, "equivalence side (%s, %s): %s\n", options.lib_dir.c_str(), options.build.c_str(), why.c_str());
    return 2;
  };

  ExportList list;
  std::string error;
  if (!options.exports.empty()) {
    if (!ReadExportList(options.exports, list, error)) return fail(error);
  } else {
    list.rows = numerics_client::AllExports();
  }
  if (options.build != "stk" && options.build != "reg") return fail("the build is stk or reg");
  // Declared before side, which holds a reference to it, so it is destroyed after it.
  LoadedLibrary lib(options.build == "stk" ? Build::Stk : Build::Reg, options.lib_dir);
  if (!lib.handle()) return fail("cannot load " + lib.path() + ": " + lib.error());
  Side side(options, lib);
  // Ends the run before any export is called if the runtime is incomplete or comes from another
  // folder; the results would not belong to the build that was asked for.
  if (!side.Start(error)) return fail(error);
  BuildKindTable();

  // A name that the list does not have would otherwise vanish without a word, as the loop below
  // only visits listed exports. The signature is unknown, so a dash takes its place.
  for (const std::string &name : options.only) {
    bool found = false;
    for (const ExportInfo &e : list.rows) found |= name == e.name;
    if (!found) std::printf("S\t%s\t-\tnot in this revision's export list\n", name.c_str());
  }
  for (const ExportInfo &info : list.rows) {
    if (!options.only.empty()) {
      bool selected = false;
      for (const std::string &name : options.only) selected |= name == info.name;
      if (!selected) continue;
    }
    void *address = lib.Address(info);
    // A missing symbol is reported for this export and the others still run, because the two
    // revisions may export different names.
    if (!address) {
      std::printf("S\t%s\t%s\tnot found in %s\n", info.name, info.signature, lib.path().c_str());
      continue;
    }
    Recorder digest(false);
    long calls = 0;
    // Data exports have no signature to call. Their bytes are recorded once, and the count is 1 so
    // that the E line has the same form.
    if (info.data) {
      RecordData(info, address, digest);
      calls = 1;
    } else if (const char *why = NotCalled(info)) {
      std::printf("S\t%s\t%s\t%s\n", info.name, info.signature, why);
      continue;
    } else {
      // Looked up by the signature text from the list of this build's revision, so a changed
      // signature gets different generators, or none.
      auto it = KindTable().find(info.signature);
      if (it == KindTable().end()) {
        std::printf("S\t%s\t%s\tno input kind for this signature\n", info.name, info.signature);
        continue;
      }
      it->second()->Run(side, info, address, digest, calls);
    }
    // Sixteen digits with leading zeros, so equal digests are also equal as text.
    std::printf("E\t%s\t%s\t%ld\t%016" PRIX64 "\n", info.name, info.signature, calls, digest.digest());
    // Flushed for each export, so that a crash in a later one does not lose the results already
    // finished.
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace equivalence
