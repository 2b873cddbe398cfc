// numcalc: evaluates any export of the numerics libraries by name, in either build.
//
//   numcalc [-b stk|reg] [-s] [--handler=print|accept[:VALUE]] [--] EXPORT [ARGUMENT...]
//   numcalc --compare [--format=text|tsv|json] EXPORT [ARGUMENT...] (compare.cpp)
//   numcalc -l | --list | -h | --help | --version | --man-page
//
// usage.cpp holds the usage text (--help, its short form) and renders the manual page (--man-page) from it.
// Every export is called through the signature of its row in the export list: each parameter type knows
// how to read its argument and print what it holds afterwards, each result type how to print itself.
// Output: the result as a value and as its bit pattern, every output argument, errno, and the runtime's
// raiser flags; the library's own message line appears on standard error.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#if defined(__GLIBC__)
#include <stdio_ext.h>
#endif
#include <limits.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "compare.h"
#include "numerics_client.h"
#include "numerics_version.h"
#include "usage.h"
#if defined(_WIN32)
#include <windows.h>
#endif

// Readers and printers exist for every type a list signature may use; some wait for their first row.
#pragma GCC diagnostic ignored "-Wunused-function"

namespace {

using numerics_client::Build;
using numerics_client::ExportInfo;

struct UsageError {
  std::string text;
};

[[noreturn]] void Fail(const std::string &text) { throw UsageError{text}; }

// A library that cannot be loaded, or lacks the export: not a usage error, status 1 (numcalc(1)).
struct LoadError {
  std::string text;
};

std::string Hex(unsigned long long v, int digits) {
  char b[40];
  std::snprintf(b, sizeof b, "0x%0*llX", digits, v);
  return b;
}

// ---- reading arguments -----------------------------------------------------------------------------

// Wide text: the argument's bytes widened one by one into 16-bit units, with \uXXXX (four hexadecimal
// digits) for any unit, such as one above 255, and \\ for a backslash.
std::u16string ReadWide(const char *text) {
  std::u16string w;
  for (const char *p = text; *p; ++p) {
    if (*p != '\\') {
      w += static_cast<char16_t>(static_cast<unsigned char>(*p));
    } else if (p[1] == '\\') {
      w += u'\\';
      ++p;
    } else {
      unsigned v = 0;
      bool ok = p[1] == 'u';
      for (int k = 2; ok && k < 6; ++k) {  // stops at the first non-digit, so never reads past the NUL
        const char c = p[k];
        const int d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
        ok = d >= 0;
        v = 16 * v + static_cast<unsigned>(d);
      }
      if (!ok) Fail(std::string("in wide text a backslash begins \\uXXXX or \\\\: '") + text + "'");
      w += static_cast<char16_t>(v);
      p += 5;
    }
  }
  return w;
}

// A number argument without the blanks around it (C's readers skip leading blanks only).
std::string Trimmed(const char *text) {
  const char *blanks = " \t\n\v\f\r";
  const std::string s(text);
  const size_t first = s.find_first_not_of(blanks);
  return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

long long ReadInteger(const char *argument, long long lo, long long hi) {
  const std::string trimmed = Trimmed(argument);
  const char *text = trimmed.c_str();
  errno = 0;
  char *end = nullptr;
  long long v = std::strtoll(text, &end, 0);
  if (end == text || *end != '\0' || errno == ERANGE || v < lo || v > hi)
    Fail(std::string("not an integer in range: '") + argument + "'");
  return v;
}

unsigned long long ReadUnsigned(const char *argument, unsigned long long hi) {
  const std::string trimmed = Trimmed(argument);
  const char *text = trimmed.c_str();
  if (text[0] == '-') return static_cast<unsigned long long>(ReadInteger(text, LLONG_MIN, 0));
  errno = 0;
  char *end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 0);
  if (end == text || *end != '\0' || errno == ERANGE || v > hi)
    Fail(std::string("not an unsigned integer in range: '") + argument + "'");
  return v;
}

// Reads a floating-point number with one of C's readers: the whole argument but its surrounding blanks,
// refused when it overflows its type or underflows to zero (denormal results are kept).
template <class T>
T ReadReal(const char *argument, T (*read)(const char *, char **), const char *type) {
  const std::string trimmed = Trimmed(argument);
  const char *text = trimmed.c_str();
  char *end = nullptr;
  errno = 0;
  const T v = read(text, &end);
  if (end == text || *end != '\0') Fail(std::string("not a number: '") + argument + "'");
  if (errno == ERANGE && (v == 0 || v > 1 || v < -1))
    Fail(std::string("out of range for ") + type + (v == 0 ? " (underflows to zero)" : " (overflows)") + ": '" +
         argument + "'");
  return v;
}

// "x:<hex>" gives a raw bit pattern of at most `digits` hex digits.
bool ReadBits(const char *argument, int digits, unsigned long long *bits) {
  const std::string trimmed = Trimmed(argument);
  const char *text = trimmed.c_str();
  if (std::strncmp(text, "x:", 2) != 0) return false;
  const char *h = text + 2;
  if (*h == '\0' || std::strlen(h) > static_cast<size_t>(digits) || std::strspn(h, "0123456789abcdefABCDEF") != std::strlen(h))
    Fail(std::string("malformed bit pattern: '") + text + "'");
  *bits = std::strtoull(h, nullptr, 16);
  return true;
}

double ReadDouble(const char *text) {
  unsigned long long bits;
  if (ReadBits(text, 16, &bits)) {
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  return ReadReal<double>(text, std::strtod, "a double");
}

float ReadFloat(const char *text) {
  unsigned long long bits;
  if (ReadBits(text, 8, &bits)) {
    uint32_t b = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
  }
  return ReadReal<float>(text, std::strtof, "a float");
}

// An 80-bit value: "x:<sign/exponent hex>:<significand hex>", or a decimal read at the x87's precision.
ExtendedReal ReadExtended(const char *argument) {
  const std::string trimmed = Trimmed(argument);
  const char *text = trimmed.c_str();
  ExtendedReal x{};
  if (std::strncmp(text, "x:", 2) == 0) {
    const char *colon = std::strchr(text + 2, ':');
    if (!colon) Fail(std::string("malformed 80-bit pattern (x:SSSS:SSSSSSSSSSSSSSSS): '") + text + "'");
    std::string se = "x:" + std::string(text + 2, colon), sig = std::string("x:") + (colon + 1);
    unsigned long long e = 0, s = 0;
    ReadBits(se.c_str(), 4, &e);
    ReadBits(sig.c_str(), 16, &s);
    const uint16_t e16 = static_cast<uint16_t>(e);
    std::memcpy(x.bytes, &s, 8);
    std::memcpy(x.bytes + 8, &e16, 2);
    return x;
  }
  const long double v = ReadReal<long double>(text, std::strtold, "an 80-bit value");
  std::memcpy(x.bytes, &v, 10);
  return x;
}

template <class Complex, class Part, Part (*ReadPart)(const char *)>
Complex ReadComplex(const char *text) {
  const char *comma = std::strchr(text, ',');
  if (!comma) Fail(std::string("a complex value is written re,im: '") + text + "'");
  const std::string re(text, comma);
  return Complex{ReadPart(re.c_str()), ReadPart(comma + 1)};
}

// ---- printing --------------------------------------------------------------------------------------

std::string Show(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  char t[64];
  std::snprintf(t, sizeof t, "%.17g", v);
  return std::string(t) + "  [" + Hex(b, 16) + "]";
}

std::string Show(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  char t[64];
  std::snprintf(t, sizeof t, "%.9g", static_cast<double>(v));
  return std::string(t) + "  [" + Hex(b, 8) + "]";
}

std::string Show(const ExtendedReal &x) {
  uint64_t s;
  uint16_t e;
  std::memcpy(&s, x.bytes, 8);
  std::memcpy(&e, x.bytes + 8, 2);
  long double v = 0;
  std::memcpy(&v, x.bytes, 10);
  char t[80];
  std::snprintf(t, sizeof t, "%.21Lg", v);
  return std::string(t) + "  [" + Hex(e, 4) + ":" + Hex(s, 16) + "]";
}

std::string Show(long long v) { return std::to_string(v) + "  [" + Hex(static_cast<unsigned long long>(v), 16) + "]"; }
std::string Show(unsigned long long v) { return std::to_string(v) + "  [" + Hex(v, 16) + "]"; }
std::string Show(int v) { return std::to_string(v) + "  [" + Hex(static_cast<uint32_t>(v), 8) + "]"; }
std::string Show(unsigned v) { return std::to_string(v) + "  [" + Hex(v, 8) + "]"; }
std::string Show(long v) { return Show(static_cast<long long>(v)); }
std::string Show(const ComplexFloat &z) { return "(" + Show(z.re) + ", " + Show(z.im) + ")"; }
std::string Show(const ComplexDouble &z) { return "(" + Show(z.re) + ", " + Show(z.im) + ")"; }
std::string Show(const MathExceptionRecord &r) {
  return "{type " + std::to_string(r.type) + ", name \"" + (r.name ? r.name : "") + "\", first_arg " +
         Show(r.first_arg) + ", second_arg " + Show(r.second_arg) + ", retval " + Show(r.retval) + "}";
}
std::string Show(const char *s) { return s ? "\"" + std::string(s) + "\"" : "(null)"; }
std::string Show(char *s) { return Show(static_cast<const char *>(s)); }
// Wide text (16-bit units) as u"...": printable ASCII as it is, a backslash as \\, every other unit as
// \uXXXX, the form ReadWide reads back.
std::string Show(const char16_t *s) {
  if (!s) return "(null)";
  std::string out = "u\"";
  for (; *s; ++s) {
    if (*s == '\\') {
      out += "\\\\";
    } else if (*s >= 0x20 && *s < 0x7F) {
      out += static_cast<char>(*s);
    } else {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04X", static_cast<unsigned>(*s));
      out += u;
    }
  }
  return out + "\"";
}
std::string Show(char16_t *s) { return Show(static_cast<const char16_t *>(s)); }
// A returned pointer to a value shows the value (the complex intrinsics return their result area).
template <class T>
std::string Show(T *p) {
  return p ? Show(*p) : "(null)";
}

std::string ShowAddress(const void *p) { return Hex(reinterpret_cast<uintptr_t>(p), 2 * sizeof(void *)); }
std::string Show(TextToDoubleConverter f) { return ShowAddress(reinterpret_cast<const void *>(f)); }
std::string Show(EFGFormatter f) { return ShowAddress(reinterpret_cast<const void *>(f)); }
std::string Show(DoubleToExtendedConverter f) { return ShowAddress(reinterpret_cast<const void *>(f)); }

std::string Show(const ConversionControl &c) {
  return "{digits " + std::to_string(c.digits) + ", scale " + std::to_string(c.scale) + ", flags " +
         Hex(static_cast<unsigned>(c.flags), 3) + ", exponent_char " + std::to_string(c.exponent_char) +
         ", exponent_width " + std::to_string(c.exponent_width) + ", sign " + std::to_string(c.sign) +
         ", point_position " + std::to_string(c.point_position) + ", lead_chars " + std::to_string(c.lead_chars) +
         ", lead_zeros " + std::to_string(c.lead_zeros) + ", tail_chars " + std::to_string(c.tail_chars) +
         ", tail_zeros " + std::to_string(c.tail_zeros) + "}";
}

// The text a conversion stands for: lead_chars characters of the buffer, lead_zeros zeros, the next
// tail_chars characters, tail_zeros zeros (runs longer than 40 are shown as a count).
std::string Pieces(const char *buffer, int lead_chars, int lead_zeros, int tail_chars, int tail_zeros) {
  auto zeros = [](int n) { return n > 40 ? "<" + std::to_string(n) + " zeros>" : std::string(n > 0 ? n : 0, '0'); };
  return std::string(buffer, lead_chars > 0 ? lead_chars : 0) + zeros(lead_zeros) +
         std::string(buffer + (lead_chars > 0 ? lead_chars : 0), tail_chars > 0 ? tail_chars : 0) + zeros(tail_zeros);
}

// ---- parameters ------------------------------------------------------------------------------------
// Param<T> holds one parameter: `takes` says whether it reads a command-line argument (outputs read one
// only when every parameter is given), Pass() gives the value to pass, After() what to print afterwards.

enum class Role { In, Out };

template <class T>
struct Value {
  static constexpr Role role = Role::In;
  T v{};
  T Pass() { return v; }
  std::string After() const { return ""; }
};

template <class T>
struct Param;

template <> struct Param<int> : Value<int> { void Read(const char *t) { v = static_cast<int>(ReadInteger(t, INT_MIN, UINT_MAX)); } };
template <> struct Param<unsigned> : Value<unsigned> { void Read(const char *t) { v = static_cast<unsigned>(ReadUnsigned(t, UINT_MAX)); } };
template <> struct Param<long> : Value<long> { void Read(const char *t) { v = static_cast<long>(ReadInteger(t, LONG_MIN, LONG_MAX)); } };
template <> struct Param<long long> : Value<long long> { void Read(const char *t) { v = ReadInteger(t, LLONG_MIN, LLONG_MAX); } };
template <> struct Param<unsigned long long> : Value<unsigned long long> { void Read(const char *t) { v = ReadUnsigned(t, ULLONG_MAX); } };
template <> struct Param<float> : Value<float> { void Read(const char *t) { v = ReadFloat(t); } };
template <> struct Param<double> : Value<double> { void Read(const char *t) { v = ReadDouble(t); } };
template <> struct Param<ExtendedReal> : Value<ExtendedReal> { void Read(const char *t) { v = ReadExtended(t); } };
template <> struct Param<ComplexFloat> : Value<ComplexFloat> { void Read(const char *t) { v = ReadComplex<ComplexFloat, float, ReadFloat>(t); } };
template <> struct Param<ComplexDouble> : Value<ComplexDouble> { void Read(const char *t) { v = ReadComplex<ComplexDouble, double, ReadDouble>(t); } };

template <> struct Param<const char *> : Value<const char *> {
  std::string text;
  void Read(const char *t) { text = t; v = text.c_str(); }
  const char *Pass() { return text.c_str(); }
};

template <> struct Param<const char16_t *> {
  static constexpr Role role = Role::In;
  std::u16string text;
  void Read(const char *t) { text = ReadWide(t); }
  const char16_t *Pass() { return text.c_str(); }
  std::string After() const { return ""; }
};

// Input pointers: the value is read and its address passed.
template <class T>
struct Param<const T *> {
  static constexpr Role role = Role::In;
  Param<T> value;
  void Read(const char *t) { value.Read(t); }
  const T *Pass() { return &value.v; }
  std::string After() const { return ""; }
};

// Output (or in-out) pointers to values: zero unless given; printed afterwards.
template <class T>
struct Param<T *> {
  static constexpr Role role = Role::Out;
  Param<T> value;
  void Read(const char *t) { value.Read(t); }
  T *Pass() { return &value.v; }
  std::string After() const { return Show(value.v); }
};

// Text buffers the function writes into.
template <class Char>
struct Buffer {
  static constexpr Role role = Role::Out;
  Char buf[512] = {};
  void Read(const char *t) {
    size_t i = 0;
    for (; t[i] && i + 1 < 512; ++i) buf[i] = static_cast<Char>(static_cast<unsigned char>(t[i]));
    buf[i] = 0;
  }
  Char *Pass() { return buf; }
  std::string After() const { return Show(buf); }
};
template <> struct Param<char *> : Buffer<char> {};
template <> struct Param<char16_t *> : Buffer<char16_t> {
  void Read(const char *t) {
    const std::u16string w = ReadWide(t);
    const size_t n = std::min(w.size(), sizeof buf / sizeof buf[0] - 1);
    std::copy(w.begin(), w.begin() + static_cast<ptrdiff_t>(n), buf);
    buf[n] = 0;
  }
};

// End positions: printed as an offset into the text argument before them.
template <class Char>
struct EndPointer {
  static constexpr Role role = Role::Out;
  Char *end = nullptr;
  const Char *base = nullptr;
  void Read(const char *) {}
  Char **Pass() { return &end; }
  std::string After() const {
    if (!end) return "(null)";
    return base ? "end at offset " + std::to_string(end - base) : "set";
  }
};
template <> struct Param<char **> : EndPointer<char> {};
template <> struct Param<char16_t **> : EndPointer<char16_t> {};

// The handlers numcalc installs: each prints the record it is offered (flushed, so that it stands before
// the library's message line); "print" then declines, "accept" stores its chosen result (when one was
// given) into retval and accepts: no message, errno untouched, retval returned.
bool accept_has_value = false;
double accept_value = 0;

int PrintingHandler(MathExceptionRecord *r, int answer) {
  std::printf("handler: %s -> %d\n", Show(*r).c_str(), answer);
  std::fflush(stdout);
  return answer;
}
int DecliningHandler(MathExceptionRecord *r) { return PrintingHandler(r, 0); }
int AcceptingHandler(MathExceptionRecord *r) {
  const int answer = PrintingHandler(r, 1);
  if (accept_has_value) r->retval = accept_value;
  return answer;
}

// A handler argument: "default" (null: the library's default), "print" or "accept" as above.
template <> struct Param<MathHandler> : Value<MathHandler> {
  void Read(const char *t) {
    if (!std::strcmp(t, "default") || !std::strcmp(t, "0") || !std::strcmp(t, "null")) v = nullptr;
    else if (!std::strcmp(t, "print")) v = &DecliningHandler;
    else if (!std::strcmp(t, "accept")) v = &AcceptingHandler;
    else Fail(std::string("a handler is default, print or accept: '") + t + "'");
  }
};

// The comma-separated fields of an argument.
std::vector<std::string> Fields(const char *t) {
  std::vector<std::string> f;
  const std::string s(t);
  for (size_t p = 0;;) {
    const size_t comma = s.find(',', p);
    f.push_back(s.substr(p, comma - p));
    if (comma == std::string::npos) break;
    p = comma + 1;
  }
  return f;
}

// A record: "type,first_arg,second_arg,retval" with the name "numcalc".
template <> struct Param<MathExceptionRecord *> {
  static constexpr Role role = Role::In;
  MathExceptionRecord r{1, "numcalc", 0, 0, 0};
  void Read(const char *t) {
    const std::vector<std::string> f = Fields(t);
    if (f.size() != 4) Fail(std::string("a record is type,first_arg,second_arg,retval: '") + t + "'");
    r.type = static_cast<int>(ReadInteger(f[0].c_str(), INT_MIN, INT_MAX));
    r.first_arg = ReadDouble(f[1].c_str());
    r.second_arg = ReadDouble(f[2].c_str());
    r.retval = ReadDouble(f[3].c_str());
  }
  MathExceptionRecord *Pass() { return &r; }
  std::string After() const { return Show(r); }
};

// A ConversionControl: "digits,scale,flags,exponent_char,exponent_width" (flags as C reads an integer,
// exponent_char a character or 0), e.g. 6,1,0x01,e,2 for %e. Printed whole after the call, with the text
// its counts stand for when the buffer follows it.
template <> struct Param<ConversionControl *> {
  static constexpr Role role = Role::In;
  ConversionControl c{};
  const char *buffer = nullptr;
  void Read(const char *t) {
    const std::vector<std::string> f = Fields(t);
    if (f.size() != 5) Fail(std::string("a conversion control is digits,scale,flags,exponent_char,exponent_width: '") + t + "'");
    c.digits = static_cast<int>(ReadInteger(f[0].c_str(), INT_MIN, INT_MAX));
    c.scale = static_cast<int>(ReadInteger(f[1].c_str(), -400, 400));  // the calculator's buffer is 512 bytes
    c.flags = static_cast<int>(ReadInteger(f[2].c_str(), 0, 0x1FF));
    c.exponent_char = f[3].size() == 1 && f[3] != "0" ? static_cast<unsigned char>(f[3][0]) : static_cast<int>(ReadInteger(f[3].c_str(), 0, 255));
    c.exponent_width = static_cast<int>(ReadInteger(f[4].c_str(), INT_MIN, INT_MAX));
  }
  ConversionControl *Pass() { return &c; }
  std::string After() const {
    std::string out = Show(c);
    if (buffer) out += "\n  text: \"" + Pieces(buffer, c.lead_chars, c.lead_zeros, c.tail_chars, c.tail_zeros) + "\"";
    return out;
  }
};

// A printf conversion as C writes it: "%[#+ ][.precision][L](e|E|f|F|g|G)"; prefix_count starts at 0.
// Printed after the call with the text the output buffer and the counts stand for.
template <> struct Param<PrintSpec *> {
  static constexpr Role role = Role::In;
  PrintSpec spec{};
  const char *buffer = nullptr;
  void Read(const char *t) {
    const char *p = t;
    auto bad = [&]() { Fail(std::string("a conversion is %[#+ ][.precision][L](e|E|f|F|g|G): '") + t + "'"); };
    if (*p++ != '%') bad();
    spec.precision = -1;
    for (;; ++p) {
      if (*p == '#') spec.flag_bits |= PRINT_ALT;
      else if (*p == ' ') spec.flag_bits |= PRINT_SPACE;
      else if (*p == '+') spec.flag_bits |= PRINT_PLUS;
      else break;
    }
    if (*p == '.') {
      char *end = nullptr;
      errno = 0;
      const long v = std::strtol(p + 1, &end, 10);
      if (end == p + 1 || v < 0 || v > INT_MAX || errno) bad();
      spec.precision = static_cast<int>(v);
      p = end;
    }
    if (*p == 'L') {
      spec.modifier_bits |= PRINT_LONG_DOUBLE;
      ++p;
    }
    if (!*p || !std::strchr("eEfFgG", *p) || p[1]) bad();
    spec.conversion = static_cast<unsigned char>(*p);
  }
  PrintSpec *Pass() { return &spec; }
  std::string After() const {
    std::string out = "{flag_bits " + Hex(spec.flag_bits, 2) + ", modifier_bits " + Hex(spec.modifier_bits, 2) +
                      ", precision " + std::to_string(spec.precision) + ", prefix_count " + std::to_string(spec.prefix_count) +
                      ", lead_chars " + std::to_string(spec.lead_chars) + ", lead_zeros " + std::to_string(spec.lead_zeros) +
                      ", tail_chars " + std::to_string(spec.tail_chars) + ", tail_zeros " + std::to_string(spec.tail_zeros) +
                      ", conversion '" + static_cast<char>(spec.conversion) + "', pad_char " +
                      (spec.pad_char ? "'" + std::string(1, static_cast<char>(spec.pad_char)) + "'" : std::string("0")) + "}";
    if (buffer)
      out += "\n  text: \"" + std::string(buffer, spec.prefix_count > 0 ? spec.prefix_count : 0) +
             Pieces(buffer + 1, spec.lead_chars, spec.lead_zeros, spec.tail_chars, spec.tail_zeros) + "\"";
    return out;
  }
};

// The printf argument list holding one value: a double as C reads it, or an 80-bit value (x:SSSS:<16 hex>,
// or a decimal with the suffix L) in a 12-byte slot. Printed after the call: how far the pointer moved.
template <> struct Param<PrintArgPointer *> {
  static constexpr Role role = Role::In;
  alignas(16) unsigned char slots[16] = {};
  PrintArgPointer p = slots;
  void Read(const char *argument) {
    const std::string trimmed = Trimmed(argument);
    const char *t = trimmed.c_str();
    const size_t n = std::strlen(t);
    if ((std::strncmp(t, "x:", 2) == 0 && std::strchr(t + 2, ':')) || (n > 1 && t[n - 1] == 'L')) {
      const std::string text = t[n - 1] == 'L' ? std::string(t, n - 1) : std::string(t);
      const ExtendedReal x = ReadExtended(text.c_str());
      std::memcpy(slots, x.bytes, 10);
    } else {
      const double d = ReadDouble(t);
      std::memcpy(slots, &d, 8);
    }
  }
  PrintArgPointer *Pass() { return &p; }
  std::string After() const { return "argument pointer advanced by " + std::to_string(p - slots) + " bytes"; }
};

// ---- calling ---------------------------------------------------------------------------------------

std::string Count(size_t n, const char *noun) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); }

struct Call {
  const numerics_client::LoadedLibrary &lib;
  const ExportInfo &info;
  std::vector<const char *> args;
};

// For a wrong number of arguments: a short option after the export is one of the export's arguments,
// as only long options are read there.
std::string ShortOptionNote(const std::vector<const char *> &args) {
  for (const char *a : args)
    if (a[0] == '-' && a[1] && std::strchr("bshl", a[1]) && !a[2])
      return std::string(" (after the export, options are written long: '") + a + "' was taken as an argument)";
  return "";
}

template <class Sig>
struct Thunk;

template <class R, class... A>
struct Thunk<R(A...)> {
  template <size_t... I>
  static void Run(const Call &call, std::index_sequence<I...>) {
    std::tuple<Param<std::remove_cv_t<A>>...> params;
    constexpr size_t total = sizeof...(A);
    constexpr size_t inputs = ((Param<std::remove_cv_t<A>>::role == Role::In ? 1 : 0) + ... + 0);
    const bool all = call.args.size() == total;
    if (!all && call.args.size() != inputs)
      Fail(std::string(call.info.name) + " takes " + Count(inputs, "argument") +
           (inputs == total ? "" : " (or " + std::to_string(total) + " with the outputs)") + ": " +
           call.info.signature + ShortOptionNote(call.args));
    size_t next = 0;
    auto read = [&](auto &p) {
      if (std::remove_reference_t<decltype(p)>::role == Role::In || all) p.Read(call.args[next++]);
    };
    (read(std::get<I>(params)), ...);
    (void)read;
    LinkEndPointers(params);

    numerics_client::Function<R(A...)> fn(call.lib.Address(call.info.name),
                                          numerics_client::UsesRegparm(call.lib.build(), call.info));
    std::fflush(stdout);  // so that the library's message line stands where the call happened
    // errno is read as the call leaves it, before numcalc's own flushes and writes can change it (a
    // flush of a closed standard error sets EBADF).
    int error = 0;
    errno = 0;
    if constexpr (std::is_void_v<R>) {
      fn(std::get<I>(params).Pass()...);
      error = errno;
      std::fflush(stderr);
    } else {
      R result = fn(std::get<I>(params).Pass()...);
      error = errno;
      std::fflush(stderr);
      std::printf("result: %s\n", Show(result).c_str());
    }
    size_t index = 0;
    auto after = [&](auto &p) {
      ++index;
      if (std::remove_reference_t<decltype(p)>::role == Role::Out)
        std::printf("argument %zu: %s\n", index, p.After().c_str());
      else if (std::string shown = p.After(); !shown.empty())
        std::printf("argument %zu: %s\n", index, shown.c_str());
    };
    (after(std::get<I>(params)), ...);
    (void)after;
    std::printf("errno: %s\n", error == 0 ? "0" : error == EDOM ? "EDOM" : error == ERANGE ? "ERANGE" : std::to_string(error).c_str());
  }

  // An end pointer reports its offset into the nearest text argument before it; a ConversionControl or
  // PrintSpec shows the text of the output buffer beside it.
  template <class Tuple>
  static void LinkEndPointers(Tuple &params) {
    const char *text = nullptr;
    const char16_t *wide = nullptr;
    const char *buffer = nullptr;                  // the latest output buffer (before a PrintSpec)
    const char **record = nullptr;                 // a ConversionControl's buffer link (the buffer follows it)
    auto link = [&](auto &p) {
      using P = std::remove_reference_t<decltype(p)>;
      if constexpr (std::is_same_v<P, Param<const char *>>) text = p.Pass();
      else if constexpr (std::is_same_v<P, Param<const char16_t *>>) wide = p.Pass();
      else if constexpr (std::is_same_v<P, Param<char **>>) p.base = text;
      else if constexpr (std::is_same_v<P, Param<ConversionControl *>>) record = &p.buffer;
      else if constexpr (std::is_same_v<P, Param<char *>>) {
        if (record) *record = p.Pass();
        buffer = p.Pass();
      } else if constexpr (std::is_same_v<P, Param<PrintSpec *>>) p.buffer = buffer;
      else if constexpr (std::is_same_v<P, Param<char16_t **>>) p.base = wide;
    };
    std::apply([&](auto &...p) { (link(p), ...); }, params);
  }

  static void Invoke(const Call &call) { Run(call, std::index_sequence_for<A...>{}); }
};

template <class T>
void ShowData(const Call &call) {
  if (!call.args.empty()) Fail(std::string(call.info.name) + " is data and takes no arguments");
  std::printf("value: %s\n", Show(*static_cast<const T *>(call.lib.Address(call.info.name))).c_str());
}

struct Entry {
  const char *name;
  void (*invoke)(const Call &);
};

const Entry kEntries[] = {
#define NUMERICS_FUNCTION(name, family, type, text) {name, &Thunk<type>::Invoke},
#define NUMERICS_DATA(name, family, type, text) {name, &ShowData<type>},
#include "export_table.inc"
#undef NUMERICS_FUNCTION
#undef NUMERICS_DATA
};

// Why a write to standard output failed: errno, and on Win32 the system's error code as well, which
// msvcrt does not always turn into an errno (a write to a full device leaves errno 0).
struct WriteFailure {
  int error = 0;
  unsigned long system = 0;
  bool failed = false;

  void Take() {
    error = errno;
#if defined(_WIN32)
    system = GetLastError();
#endif
    failed = true;
  }
  std::string Reason() const {
    if (error) return std::strerror(error);
#if defined(_WIN32)
    if (system) return numerics_client::SystemMessage(system);
#endif
    return "";
  }
};

// The reason the first write of a text failed (a text longer than the stream's buffer fails while it
// is written, and leaves nothing for the final flush to fail on); none while none did.
WriteFailure text_write_failure;

void Put(const std::string &text) {
#if defined(_WIN32)
  SetLastError(0);
#endif
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && !text_write_failure.failed)
    text_write_failure.Take();
}

void Help() { Put(numcalc_usage::PlainText()); }

// Every export with its signature, one a line.
void List() {
  std::string text;
  char line[256];
  for (const ExportInfo &e : numerics_client::AllExports()) {
    std::snprintf(line, sizeof line, "%-16s %s\n", e.name, e.signature);
    text += line;
  }
  Put(text);
}

// The export a command-line name stands for: the list name, the numerics_reg spelling of a C-level
// function (sin_) or special value (___d_infinity), which sets *reg_name, or the header's spelling of an
// intrinsic (IF_DSIN for IF@DSIN).
const ExportInfo *ResolveName(const std::string &name, bool *reg_name) {
  *reg_name = false;
  if (const ExportInfo *info = numerics_client::FindExport(name)) return info;
  if (const ExportInfo *info = numerics_client::FindBySymbol(Build::Reg, name)) return *reg_name = true, info;
  if (name.rfind("IF_", 0) == 0) return numerics_client::FindExport("IF@" + name.substr(3));
  return nullptr;
}

#if defined(_WIN32)
// The DLLs stand in the program's own folder (bin/), in the build tree and once installed.
std::string LibraryDir() {
  char exe[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  if (n == 0 || n >= sizeof exe) return ".";
  std::string dir(exe, n);
  const size_t slash = dir.find_last_of("\\/");
  return slash == std::string::npos ? "." : dir.substr(0, slash);
}
#else
// The libraries stand beside the program's bin/ folder: lib/ in the build tree, the platform's library
// folder (NUMCALC_INSTALL_LIBDIR, relative to the prefix) once installed.
std::string LibraryDir() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "../lib";
  exe[n] = '\0';
  std::string prefix(exe);
  prefix.erase(prefix.rfind('/'));
  prefix += "/..";
  const std::string installed = prefix + "/" NUMCALC_INSTALL_LIBDIR;
  const std::string probe = installed + "/" + numerics_client::LibraryFileName(Build::Stk);
  return access(probe.c_str(), F_OK) == 0 ? installed : prefix + "/lib";
}
#endif

}  // namespace

// The command line: options (getopt_long, stopping at the export's name so that its arguments may begin
// with a dash), then the export and its arguments.
struct Options {
  bool build_given = false;
  Build build = Build::Stk;
  bool soft = false;
  MathHandler handler = nullptr;
  int first = 0;  // index of the export's name
  std::vector<const char *> args;  // the export's arguments
};

enum : int { kHandlerOption = 256, kVersionOption, kManPageOption, kCompareOption };

const option kLongOptions[] = {
    {"build", required_argument, nullptr, 'b'},         {"soft", no_argument, nullptr, 's'},
    {"handler", required_argument, nullptr, kHandlerOption}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersionOption},  {"man-page", no_argument, nullptr, kManPageOption},
    {"list", no_argument, nullptr, 'l'},              {"compare", no_argument, nullptr, kCompareOption},
    {nullptr, 0, nullptr, 0}};

// The name of an option as the user wrote it, for messages.
std::string OptionName(int value) {
  for (const option &o : kLongOptions)
    if (o.name && o.val == value) return std::string("--") + o.name;
  return std::string("-") + static_cast<char>(value);
}

// Returns false when the command is done (help, version, man page printed).
bool ParseOptions(int argc, char **argv, Options *o) {
  opterr = 0;  // numcalc words its own messages
  optind = 0;  // a fresh scan (ParseCommandLine scans the options after the export as a second list)
  for (;;) {
    const int c = getopt_long(argc, argv, "+:b:shl", kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'b':
        o->build_given = true;
        if (!std::strcmp(optarg, "stk")) o->build = Build::Stk;
        else if (!std::strcmp(optarg, "reg")) o->build = Build::Reg;
        else Fail(std::string("--build takes stk or reg, not '") + optarg + "'");
        break;
      case 's':
        o->soft = true;
        break;
      case kHandlerOption: {
        const std::string h = optarg;
        if (h == "print") {
          o->handler = &DecliningHandler;
        } else if (h == "accept" || h.rfind("accept:", 0) == 0) {
          o->handler = &AcceptingHandler;
          accept_has_value = h != "accept";
          if (accept_has_value) accept_value = ReadDouble(h.c_str() + 7);
        } else {
          Fail("--handler takes print, accept or accept:VALUE, not '" + h + "'");
        }
        break;
      }
      case 'h':
        Help();
        return false;
      case 'l':
        List();
        return false;
      case kVersionOption:
        Put(numcalc_usage::VersionText());
        return false;
      case kManPageOption:
        Put(numcalc_usage::ManPage());
        return false;
      case ':':  // what the user wrote: -b or --build
        // A BSD-derived getopt_long (mingw-w64's) returns ':' also for a value given to an option that
        // takes none; glibc's returns '?' for that, handled below.
        if (std::strchr(argv[optind - 1], '=') == nullptr || optopt == 'b' || optopt == kHandlerOption)
          Fail(std::string("option ") + argv[optind - 1] + " needs a value: " +
               (optopt == 'b' ? "stk or reg" : "print, accept or accept:VALUE"));
        [[fallthrough]];
      default: {  // '?': unknown or ambiguous, or a value given to an option that takes none
        const std::string given = argv[optind - 1][1] != '-' && optopt ? std::string("-") + static_cast<char>(optopt)
                                                                         : std::string(argv[optind - 1]);
        if (given.rfind("--", 0) == 0 && given.find('=') != std::string::npos && optopt)
          Fail("option " + OptionName(optopt) + " takes no value: '" + given + "'");
        Fail("unknown or ambiguous option '" + given + "' (see --help)");
      }
    }
  }
  o->first = optind;
  return true;
}

// What an argument after the export is: one of the export's, or a long option ("--soft", "--build=reg",
// or a beginning of one, as getopt_long takes it) that may take the next argument as its value.
enum class After { Argument, Option, OptionAndValue };

After Classify(const char *arg) {
  if (std::strncmp(arg, "--", 2) != 0 || !std::isalpha(static_cast<unsigned char>(arg[2]))) return After::Argument;
  if (std::strchr(arg, '=')) return After::Option;
  const std::string name(arg + 2);
  int matches = 0;
  bool value = false;
  for (const option &o : kLongOptions) {
    if (!o.name || std::strncmp(o.name, name.c_str(), name.size()) != 0) continue;
    if (o.name == name) return o.has_arg == required_argument ? After::OptionAndValue : After::Option;
    ++matches;
    value = o.has_arg == required_argument;
  }
  return matches == 1 && value ? After::OptionAndValue : After::Option;  // unknown or ambiguous: refused later
}

// The command line: options, the export, its arguments, and long options after the export, which
// ParseOptions reads as if they came first. After the export, an argument that does not begin with "--"
// and a letter is the export's (negative numbers, text), and "--", there or before the export, ends the
// options.
bool ParseCommandLine(int argc, char **argv, Options *o) {
  if (!ParseOptions(argc, argv, o)) return false;
  if (o->first >= argc) Fail("missing operand\nTry 'numcalc --help' for more information.");
  std::vector<char *> late{argv[0]};
  const bool ended = !std::strcmp(argv[o->first - 1], "--");  // "--" before the export ended the options
  for (int i = o->first + 1; i < argc; ++i) {
    if (ended || !std::strcmp(argv[i], "--")) {
      o->args.insert(o->args.end(), argv + i + (ended ? 0 : 1), argv + argc);
      break;
    }
    const After kind = Classify(argv[i]);
    if (kind == After::Argument) {
      o->args.push_back(argv[i]);
      continue;
    }
    late.push_back(argv[i]);
    if (kind == After::OptionAndValue && i + 1 < argc) late.push_back(argv[++i]);
  }
  if (late.size() == 1) return true;
  const int first = o->first;
  late.push_back(nullptr);
  const bool go_on = ParseOptions(static_cast<int>(late.size()) - 1, late.data(), o);
  o->first = first;
  return go_on;
}

// --compare, as written or as a unique beginning of it ("--comp"), wherever it stands before "--": the
// command line without it, or false when it is not there. The value of an option that takes one is
// skipped ("--build --compare" gives --build a value).
bool TakeCompare(int argc, char **argv, std::vector<char *> *rest) {
  int at = 0;
  for (int i = 1; i < argc && !at; ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if (a == "-b") {
      ++i;
      continue;
    }
    if (a.rfind("--", 0) != 0 || a.size() < 3 || a.find('=') != std::string::npos) continue;
    const std::string name = a.substr(2);
    int matches = 0;
    bool compare = false, value = false;
    for (const option &o : kLongOptions) {
      if (!o.name || std::strncmp(o.name, name.c_str(), name.size()) != 0) continue;
      ++matches;
      compare = !std::strcmp(o.name, "compare");
      value = o.has_arg == required_argument;
      if (o.name == name) {
        matches = 1;
        break;
      }
    }
    if (matches == 1 && compare) at = i;
    else if (matches == 1 && value) ++i;
  }
  if (!at) return false;
  for (int i = 1; i < argc; ++i)
    if (i != at) rest->push_back(argv[i]);
  return true;
}

int Numcalc(int argc, char **argv) {
  std::vector<char *> compare;
  if (TakeCompare(argc, argv, &compare))
    return numcalc_compare::Run(static_cast<int>(compare.size()), compare.data(), LibraryDir());
  try {
    Options opt;
    if (!ParseCommandLine(argc, argv, &opt)) return 0;
    bool reg_name = false;
    const ExportInfo *info = ResolveName(argv[opt.first], &reg_name);
    if (!info) Fail(std::string("unknown export '") + argv[opt.first] + "' (see --help)");
    if (reg_name && opt.build_given && opt.build == Build::Stk)
      Fail(std::string(argv[opt.first]) + " is the numerics_reg name of " + info->name + ": drop --build=stk, or call " +
           info->name);
    const Build build = reg_name ? Build::Reg : opt.build;

    static const numerics_client::LoadedLibrary lib(build, LibraryDir());
    if (!lib.handle()) throw LoadError{"cannot load " + lib.path() + ": " + lib.error()};
    if (!lib.Address(info->name)) throw LoadError{std::string(info->name) + " is not exported by " + lib.path()};
    if (opt.soft) *static_cast<unsigned char *>(lib.RuntimeSymbol("__real87")) = 0;
    if (opt.handler) {
      const ExportInfo *set = numerics_client::FindExport("_set_matherr");
      numerics_client::Function<void(MathHandler)>(lib.Address(set->name), numerics_client::UsesRegparm(build, *set))(
          opt.handler);
    }
    auto clear = reinterpret_cast<void (*)()>(lib.RuntimeSymbol("cruntime_clear_raised"));
    auto raised = reinterpret_cast<unsigned (*)()>(lib.RuntimeSymbol("cruntime_raised"));
    if (clear) clear();

    Call call{lib, *info, opt.args};
    for (const Entry &e : kEntries)
      if (!std::strcmp(e.name, info->name)) e.invoke(call);

    const unsigned flags = raised ? raised() : 0;
    std::printf("raised:%s%s%s%s\n", flags == 0 ? " none" : "", flags & 1 ? " invalid" : "", flags & 2 ? " divzero" : "",
                flags & 4 ? " overflow" : "");
    return 0;
  } catch (const UsageError &e) {
    std::fprintf(stderr, "numcalc: %s\n", e.text.c_str());
    return 2;
  } catch (const LoadError &e) {
    std::fprintf(stderr, "numcalc: %s\n", e.text.c_str());
    return 1;
  }
}

// What numcalc prints is its result, so standard output that could not be written (a full disk,
// /dev/full) is an error: "numcalc: write error: <reason>", status 1. A standard output closed from the
// start is one only when something was to be written to it.
int main(int argc, char **argv) {
  const int status = Numcalc(argc, argv);
  const bool failed_before = std::ferror(stdout) != 0;
  // A write that failed on the way (msvcrt writes at once to a character device such as /dev/full)
  // left its reason in errno, which nothing numcalc does after it resets.
  if (failed_before && !text_write_failure.failed) text_write_failure.Take();
#if defined(__GLIBC__)
  const bool pending = __fpending(stdout) != 0;
#else
  const bool pending = true;  // the C runtime cannot say whether bytes were waiting: a failed close counts
#endif
  errno = 0;
#if defined(_WIN32)
  SetLastError(0);
#endif
  WriteFailure close;
  const bool failed_now = std::fclose(stdout) != 0 && (pending || errno != EBADF);
  if (failed_now) close.Take();
  if (!failed_before && !failed_now) return status;
  const std::string reason = (failed_now && !close.Reason().empty() ? close : text_write_failure).Reason();
  std::fprintf(stderr, "numcalc: write error%s%s\n", reason.empty() ? "" : ": ", reason.c_str());
  return 1;
}
