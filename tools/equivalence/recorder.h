// What a call is recorded as: deterministic numbers for the inputs, the recorder that hashes or writes
// every observed field, and the call state that turns pointers into positions.
#pragma once

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "numerics_types.h"
#include "observation.h"

namespace equivalence {

// ---- deterministic numbers ----

struct Rng {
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
  bool Chance(int percent) { return static_cast<int>(Next() % 100) < percent; }
};

inline uint64_t HashText(const std::string &text) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

// ---- the recorder ----

// Fields are hashed in digest mode and written as label=hex text in record mode; the same calls produce
// both, so two digests differ exactly when some field's text differs.
class Recorder {
 public:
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
    Mix(size);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      Mix(w);
    }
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
  std::string TakeText() { return std::move(text_); }
  uint64_t digest() const { return hash_; }

 private:
  void Label(const char *label) {
    if (!text_.empty()) text_ += ' ';
    text_ += label;
    text_ += '=';
  }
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
  const void *base;
  size_t size;
  const char *name;
};

// Names the symbol at an address outside the regions ("sym:<name>+<offset>"), or "" for none. A program
// may install its own (the conformance checker names the exports of the builds it loaded, on every
// platform); by default dladdr names it where there is one.
using SymbolNamer = std::string (*)(const void *);
inline SymbolNamer &CurrentSymbolNamer() {
  static SymbolNamer namer = nullptr;
  return namer;
}

struct CallState {
  std::vector<Region> regions;
  void Add(const void *base, size_t size, const char *name) { regions.push_back({base, size, name}); }
  // "text+3", "null", "sym:__cnvs2d+0", or "other".
  std::string Where(const void *p) const {
    if (!p) return "null";
    for (const Region &r : regions) {
      const char *b = static_cast<const char *>(r.base);
      const char *q = static_cast<const char *>(p);
      if (q >= b && q <= b + r.size) return std::string(r.name) + "+" + std::to_string(q - b);
    }
    if (SymbolNamer namer = CurrentSymbolNamer()) {
      std::string name = namer(p);
      return name.empty() ? "other" : name;
    }
#if !defined(_WIN32)
    Dl_info info;
    if (dladdr(p, &info) && info.dli_sname)
      return std::string("sym:") + info.dli_sname + "+" +
             std::to_string(static_cast<const char *>(p) - static_cast<const char *>(info.dli_saddr));
#endif
    return "other";
  }
};

// ---- values ----

inline uint64_t DoubleBits(double x) { uint64_t b; std::memcpy(&b, &x, 8); return b; }
inline double FromBits(uint64_t b) { double x; std::memcpy(&x, &b, 8); return x; }
inline float FloatFromBits(uint32_t b) { float x; std::memcpy(&x, &b, 4); return x; }

constexpr ExtendedReal MakeExt(uint16_t se, uint64_t sig) {
  ExtendedReal x{};
  for (int i = 0; i < 8; ++i) x.bytes[i] = static_cast<unsigned char>(sig >> (8 * i));
  x.bytes[8] = static_cast<unsigned char>(se);
  x.bytes[9] = static_cast<unsigned char>(se >> 8);
  return x;
}
inline uint64_t ExtSig(const ExtendedReal &x) { uint64_t s; std::memcpy(&s, x.bytes, 8); return s; }
inline uint16_t ExtSE(const ExtendedReal &x) { uint16_t s; std::memcpy(&s, x.bytes + 8, 2); return s; }

// Values are shown as numbers (bit patterns most significant first), an 80-bit value as its sign/exponent
// word and significand, a complex value as its two parts.
inline void RecordExt(Recorder &rec, const char *label, const ExtendedReal &x) {
  rec.Value(label, ExtSE(x));
  rec.Value(label, ExtSig(x));
}

template <class T>
void RecordValue(Recorder &rec, const char *label, const T &v) {
  if constexpr (std::is_same_v<T, ExtendedReal>) {
    RecordExt(rec, label, v);
  } else if constexpr (std::is_same_v<T, ComplexDouble> || std::is_same_v<T, ComplexFloat>) {
    rec.Value(label, v.re);
    rec.Value(label, v.im);
  } else {
    rec.Value(label, v);
  }
}

// ---- guarded storage, recorded ----

using numerics_client::Guarded;
using numerics_client::kFillByte;
using numerics_client::kGuard;

// The guards only when the call wrote to them.
template <size_t N>
void RecordGuards(Recorder &rec, const Guarded<N> &g) {
  if (!g.GuardsIntact()) {
    rec.Bytes("guard.before", g.bytes, kGuard);
    rec.Bytes("guard.after", g.bytes + kGuard + N, kGuard);
  }
}
// The payload's bytes, then the guards.
template <size_t N>
void RecordPayload(Recorder &rec, const char *label, const Guarded<N> &g) {
  rec.Bytes(label, g.payload(), N);
  RecordGuards(rec, g);
}
// The payload as a value of type T.
template <class T, size_t N>
void RecordPayloadAs(Recorder &rec, const char *label, const Guarded<N> &g) {
  static_assert(sizeof(T) <= N);
  T v;
  std::memcpy(&v, g.payload(), sizeof v);
  RecordValue(rec, label, v);
  RecordGuards(rec, g);
}
// A character buffer: the payload up to its last byte that is not the fill pattern, as text.
template <size_t N>
void RecordPayloadText(Recorder &rec, const char *label, const Guarded<N> &g) {
  rec.Text(label, std::string(reinterpret_cast<const char *>(g.payload()), g.Written()));
  RecordGuards(rec, g);
}

}  // namespace equivalence
