// What the numerics fuzz targets share: the library loaded as a client loads it (the stack-convention
// build; on x86_64 both builds are the same code under two names), its exports by list name, a reader
// over the fuzzer's bytes, and the check that stops a run with a message.
#pragma once

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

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

// The replay digest: when a replay driver (fuzz/replay_main.cpp) runs a target over a corpus, what every
// library call shows its caller feeds one digest per input, so that two builds of the library (x86_64 and
// i386) can be compared on the same inputs. Off under libFuzzer.
struct Digest {
  bool on = false;
  bool trace = false;  // also each recorded piece in hexadecimal, on trace_file (standard error if null)
  uint64_t hash = 0xcbf29ce484222325ull;
  FILE *trace_file = nullptr;
  std::string *first = nullptr;  // when set, receives the first recorded piece
};
inline Digest &CurrentDigest() {
  static Digest d;
  return d;
}
inline void Record(const void *p, size_t n) {
  Digest &d = CurrentDigest();
  if (!d.on) return;
  const unsigned char *b = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < n; ++i) d.hash = (d.hash ^ b[i]) * 0x100000001b3ull;
  if (d.first) {
    d.first->assign(static_cast<const char *>(p), n);
    d.first = nullptr;
  }
  if (d.trace) {
    FILE *out = d.trace_file ? d.trace_file : stderr;
    for (size_t i = 0; i < n; ++i) std::fprintf(out, "%02x", b[i]);
    std::fputc('\n', out);
  }
}
template <class T>
void Record(const T &v) {
  Record(&v, sizeof v);
}

template <class T>
constexpr bool kCharType = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char16_t>;

// A looked-up export that records its results into the replay digest: the returned value (a returned text
// up to its NUL), what it wrote through each pointer to a value or a buffer (a buffer up to its NUL), an
// end position as its offset into the call's text, and errno after the call. Addresses themselves are
// never recorded.
template <class Sig>
class Recorded;
template <class R, class... A>
class Recorded<R(A...)> {
 public:
  explicit Recorded(void *address) : fn_(address, false) {}
  R operator()(A... args) const {
    if constexpr (std::is_void_v<R>) {
      fn_(args...);
      const int error = errno;
      RecordArguments(args...);
      Record(error);
      errno = error;
    } else {
      R r = fn_(args...);
      if (CurrentDigest().on) {
        const int error = errno;
        if constexpr (std::is_pointer_v<R>) {
          if constexpr (kCharType<std::remove_pointer_t<R>>) RecordText(r);
        } else {
          Record(r);
        }
        RecordArguments(args...);
        Record(error);
        errno = error;
      }
      return r;
    }
  }

 private:
  template <class C>
  static void RecordText(const C *p) {
    size_t n = 0;
    while (p && n < 4096 && p[n]) ++n;
    Record(p, n * sizeof(C));
  }
  static void RecordArguments(A... args) {
    if (!CurrentDigest().on) return;
    const void *text = nullptr;
    size_t unit = 1;
    (
        [&](auto a) {
          using T = decltype(a);
          if constexpr (std::is_pointer_v<T>) {
            using V = std::remove_pointer_t<T>;
            if constexpr (std::is_const_v<V> && kCharType<std::remove_const_t<V>>) {
              if (!text) text = a, unit = sizeof(V);
            } else if constexpr (std::is_pointer_v<V> && kCharType<std::remove_pointer_t<V>>) {
              const int64_t offset =
                  *a ? (reinterpret_cast<const char *>(*a) - static_cast<const char *>(text)) / static_cast<int64_t>(unit)
                     : -1;
              Record(offset);
            } else if constexpr (kCharType<V>) {
              RecordText(a);
            } else if constexpr (!std::is_const_v<V> && !std::is_pointer_v<V> && !std::is_function_v<V>) {
              Record(a, sizeof(V));
            }
          }
        }(args),
        ...);
  }
  numerics_client::Function<R(A...)> fn_;
};

template <class Sig>
Recorded<Sig> Fn(const char *name) {
  void *address = Library().Address(name);
  if (!address) {
    std::fprintf(stderr, "export %s not found\n", name);
    std::abort();
  }
  return Recorded<Sig>(address);
}

// Stops the run (a finding) with the message when the property does not hold. (On Win32 the programs use
// the toolchain's C99 printf, which knows %zu and %td.)
#if defined(_WIN32)
__attribute__((format(gnu_printf, 2, 3)))
#else
__attribute__((format(printf, 2, 3)))
#endif
inline void Check(bool holds, const char *format, ...) {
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
