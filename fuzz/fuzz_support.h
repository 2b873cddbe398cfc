// What the numerics fuzz targets share: the library loaded as a client loads it (the stack-convention
// build; on x86_64 both builds are the same code under two names), its exports by list name, a reader
// over the fuzzer's bytes, and the check that stops a run with a message.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numerics_client.h"
#include "numerics_types.h"

namespace fuzz {

inline const numerics_client::LoadedLibrary &Library() {
  static const numerics_client::LoadedLibrary lib(numerics_client::Build::Stk, NUMERICS_LIB_DIR);
  if (!lib.handle()) {
    std::fprintf(stderr, "cannot load %s: %s\n", lib.path().c_str(), lib.error().c_str());
    std::abort();
  }
  return lib;
}

template <class Sig>
numerics_client::Function<Sig> Fn(const char *name) {
  void *address = Library().Address(name);
  if (!address) {
    std::fprintf(stderr, "export %s not found\n", name);
    std::abort();
  }
  return numerics_client::Function<Sig>(address, false);
}

// Stops the run (a finding) with the message when the property does not hold.
__attribute__((format(printf, 2, 3))) inline void Check(bool holds, const char *format, ...) {
  if (holds) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

// Takes values off the front of the fuzzer's bytes; past the end they read as zero bytes.
class Input {
 public:
  Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
  template <class T>
  T Take() {
    T v{};
    unsigned char bytes[sizeof(T)] = {};
    const size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
    std::memcpy(bytes, data_, n);
    data_ += n;
    size_ -= n;
    std::memcpy(&v, bytes, sizeof(T));
    return v;
  }
  // An int that is mostly small (a precision or count a program would use) and now and then any value.
  int Count() {
    const uint8_t kind = Take<uint8_t>();
    if (kind < 0xE0) return static_cast<int8_t>(Take<uint8_t>());
    if (kind < 0xF0) return static_cast<int16_t>(Take<uint16_t>());
    return Take<int32_t>();
  }

 private:
  const uint8_t *data_;
  size_t size_;
};

inline uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, 8);
  return b;
}
inline uint64_t Significand(const ExtendedReal &x) {
  uint64_t s;
  std::memcpy(&s, x.bytes, 8);
  return s;
}
inline unsigned SignExponent(const ExtendedReal &x) { return x.bytes[8] | x.bytes[9] << 8; }
inline std::string Text(const ExtendedReal &x) {
  char t[32];
  std::snprintf(t, sizeof t, "%04X:%016llX", SignExponent(x), static_cast<unsigned long long>(Significand(x)));
  return t;
}

// The text a buffer and its four counts stand for.
inline std::string Pieces(const char *buffer, int lead_chars, int lead_zeros, int tail_chars, int tail_zeros) {
  return std::string(buffer, static_cast<size_t>(lead_chars)) + std::string(static_cast<size_t>(lead_zeros), '0') +
         std::string(buffer + lead_chars, static_cast<size_t>(tail_chars)) +
         std::string(static_cast<size_t>(tail_zeros), '0');
}

}  // namespace fuzz
