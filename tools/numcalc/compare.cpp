// numcalc --compare: calls one export in numerics_stk and numerics_reg, each on its x87 and its software
// path (one row per build where the export has one path), and beside them the host C library's function
// of the same meaning. Every row shows the result in hex and as the shortest decimal that reads back to
// it, its error in ulps against the correctly rounded value (MPFR at 200 bits, through the accuracy
// report's code), errno, the library's report line, the handler record (--handler) and the x87 status
// flags the call raised. With --range the same rows are measured over seeded draws: the largest error of
// each row, where it occurs, how often the rows differ, and the error plotted against the argument.
//
// Both builds are loaded into this one process; each has its own runtime, so the path is chosen per build
// through that runtime's __real87.
#include "compare.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "numerics_client.h"
#include "outcome.h"
#include "plot.h"
#include "usage.h"
#include "sampling.h"
#ifdef NUMCALC_HAVE_MPFR
#include <mpfr.h>

#include "ulp_error.h"
#endif

namespace numcalc_compare {
namespace {

using numerics_client::Build;
using numerics_client::ExportInfo;
using numerics_client::Function;
using numerics_client::LoadedLibrary;

#if defined(_WIN32)
// kHost and kMpfr are plain constants tested with ordinary if and ?:, so the messages and columns
// that depend on them are compiled in every build. Code that names MPFR types or functions still
// has to stand under NUMCALC_HAVE_MPFR, because a false constant does not keep it from being
// compiled.
constexpr bool kHost = false;  // the host's C library is not compared in the Win32 build
#else
constexpr bool kHost = true;
#endif
#ifdef NUMCALC_HAVE_MPFR
constexpr bool kMpfr = true;
#else
constexpr bool kMpfr = false;
#endif

// Thrown by Fail for anything wrong with the command line and caught in Run, which prints the text
// to standard error and returns 2. LoadError is a separate type so that the catch clauses can give
// it status 1.
struct UsageError {
  std::string text;
};
// Since it does not return, a caller may use the checked value on the next line without an else.
// Unwinding runs the destructors on the way to Run, which is what puts a redirected standard error
// back before the message is printed.
[[noreturn]] void Fail(const std::string &text) { throw UsageError{text}; }
// A build that cannot be loaded, or lacks the export: status 1, not the usage status.
struct LoadError {
  std::string text;
};

// ---- values ----------------------------------------------------------------------------------------

// The shortest decimal that reads back to the same value of the format (integers below 1e17 written out,
// "nan", "inf" as C prints them).
std::string Shortest(const Part &p) {
  // Large enough for both forms printed below: an integer under 1e17 has at most 17 digits and a
  // sign, and the longest %Lg text has 21 digits, a sign, a point and an exponent.
  char t[64];
  // The digit counts at which a decimal is sure to read back to the same float, double or 80-bit
  // value. They bound the search below, so the loop ends with a usable text even when no shorter
  // one matches.
  const int most = p.format == Format::Float ? 9 : p.format == Format::Double ? 17 : 21;
  // Negative zero takes this branch too and comes out as "-0", so its sign stays visible.
  // Infinities are kept out by isfinite, although they equal their own floor.
  if (std::isfinite(p.v) && p.v == std::floor(p.v) && std::fabs(p.v) < 1e17L) {  // integers in full: 10, not 1e+01
    std::snprintf(t, sizeof t, "%.0Lf", p.v);
    return t;
  }
  // Tries one digit, then two, and stops at the first text that the format's own reader turns back
  // into the value. The double nearest 0.1 stops at one digit with "0.1"; the one nearest 1/3
  // needs sixteen, "0.3333333333333333".
  for (int digits = 1; digits <= most; ++digits) {
    std::snprintf(t, sizeof t, "%.*Lg", digits, p.v);
    // A NaN compares unequal to everything, itself included, so the read-back test could not end
    // the loop; the text printed on the first pass is already the final one.
    if (std::isnan(p.v)) break;
    bool same;
    if (p.format == Format::Float) same = std::strtof(t, nullptr) == static_cast<float>(p.v);
    else if (p.format == Format::Double) same = std::strtod(t, nullptr) == static_cast<double>(p.v);
    else same = std::strtold(t, nullptr) == p.v;
    if (same && std::signbit(p.v) == (t[0] == '-')) break;
  }
  return t;
}

// ---- reading arguments -----------------------------------------------------------------------------

std::string Trimmed(const std::string &s) {
  const char *blanks = " \t\n\v\f\r";
  // Text of nothing but blanks gives an empty string, not an error. The number readers therefore
  // test for empty text themselves, since strtod and its relatives report "nothing read" only
  // through the end pointer.
  const size_t first = s.find_first_not_of(blanks);
  return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool ReadHex(const std::string &h, size_t digits, unsigned long long *v) {
  // Checked before strtoull, which would also take leading blanks, a sign or a 0x prefix. The
  // callers pass at most 16 digits, so the value fits 64 bits and no overflow test is needed. On
  // false *v is left unwritten.
  if (h.empty() || h.size() > digits || h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  *v = std::strtoull(h.c_str(), nullptr, 16);
  return true;
}

// A double or float as numcalc reads one: as C reads it, or x:<hex> for its bit pattern.
double ReadDouble(const std::string &argument, bool single) {
  // A float argument also comes back as a double, which holds each float value exactly;
  // CallLibrary and CallHost narrow it again without rounding. That lets Inputs keep doubles,
  // floats and complex parts in one vector.
  const std::string t = Trimmed(argument);
  unsigned long long bits;
  if (t.rfind("x:", 0) == 0) {
    if (!ReadHex(t.substr(2), single ? 8 : 16, &bits)) Fail("malformed bit pattern: '" + t + "'");
    if (single) {
      const uint32_t b = static_cast<uint32_t>(bits);
      float f;
      std::memcpy(&f, &b, 4);
      return f;
    }
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  char *end = nullptr;
  // The C readers set errno on a range error but do not reset it on success, so an ERANGE left by
  // an earlier call would otherwise be taken for this one's.
  errno = 0;
  // A float is read with strtof so that the decimal is rounded once. Reading a double and
  // narrowing it would round twice and could land on the neighbouring float.
  const double v = single ? std::strtof(t.c_str(), &end) : std::strtod(t.c_str(), &end);
  if (t.empty() || *end != '\0') Fail("not a number: '" + argument + "'");
  // ERANGE alone is not enough to refuse, because C libraries may also set it for a subnormal
  // result. Thus 1e-310 is accepted as a double while 1e-400, which becomes 0, and 1e400, which
  // becomes infinite, are refused. A typed "inf" sets no ERANGE and passes.
  if (errno == ERANGE && (v == 0 || std::isinf(v)))
    Fail(std::string("out of range for ") + (single ? "a float" : "a double") + ": '" + argument + "'");
  return v;
}

int ReadInt(const std::string &argument) {
  const std::string t = Trimmed(argument);
  char *end = nullptr;
  errno = 0;
  // Read in a wider type so that a value beyond int is seen and refused, not wrapped: 2147483648
  // fails the INT_MAX test. Base 0 follows C's notation, so 0x10 is 16 and 010 is 8.
  const long long v = std::strtoll(t.c_str(), &end, 0);
  if (t.empty() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
    Fail("not an integer in range: '" + argument + "'");
  return static_cast<int>(v);
}

// An 80-bit value: x:SSSS:<16 hex digits>, or a decimal read at the x87's precision.
long double ReadExtended(const std::string &argument) {
  const std::string t = Trimmed(argument);
  // Zeroed first because a long double usually occupies more than the ten bytes the bit-pattern
  // branch writes; the padding then has a defined value.
  long double v = 0;
  if (t.rfind("x:", 0) == 0) {
    // The search starts after the "x:" prefix to find the second colon. 1.0 is written
    // x:3FFF:8000000000000000: sign and exponent first, then the significand with its explicit
    // leading bit.
    const size_t colon = t.find(':', 2);
    unsigned long long e = 0, s = 0;
    if (colon == std::string::npos || !ReadHex(t.substr(2, colon - 2), 4, &e) || !ReadHex(t.substr(colon + 1), 16, &s))
      Fail("malformed 80-bit pattern (x:SSSS:SSSSSSSSSSSSSSSS): '" + t + "'");
    const uint16_t e16 = static_cast<uint16_t>(e);
    // The x87 format in memory is little-endian: eight bytes of significand, then two of sign and
    // exponent. The copy relies on long double being that format.
    std::memcpy(&v, &s, 8);
    std::memcpy(reinterpret_cast<unsigned char *>(&v) + 8, &e16, 2);
    return v;
  }
  char *end = nullptr;
  errno = 0;
  v = std::strtold(t.c_str(), &end);
  if (t.empty() || *end != '\0') Fail("not a number: '" + argument + "'");
  if (errno == ERANGE && (v == 0 || std::isinf(v))) Fail("out of range for an 80-bit value: '" + argument + "'");
  return v;
}

// Wide text: each byte one 16-bit unit, \uXXXX any unit, \\ a backslash.
std::u16string Widen(const std::string &text, bool escapes) {
  // Called with escapes off for narrow text, where a backslash is an ordinary character, and with
  // escapes on for wide text. Turning them on for both would make the wide partner's row see other
  // text than the narrow one.
  std::u16string w;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned long long v;
    if (escapes && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      w += u'\\';
      ++i;
    } else if (escapes && text[i] == '\\') {
      if (text.compare(i + 1, 1, "u") != 0 || !ReadHex(text.substr(i + 2, 4), 4, &v) || text.size() < i + 6)
        Fail("in wide text a backslash begins \\uXXXX or \\\\: '" + text + "'");
      w += static_cast<char16_t>(v);
      // The loop's own ++i adds the sixth step, past the backslash, the u and four digits.
      i += 5;
    } else {
      // Going through unsigned char avoids sign extension: the byte E9 becomes the unit 00E9,
      // where a signed char would give FFE9.
      w += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
  }
  return w;
}

// ---- the shapes of the exports the mode takes --------------------------------------------------------

// Argument letters: d double, f float, i int, z complex double (re,im), c complex float, x 80-bit value,
// t text, w wide text. Results: the format and number of parts; text results (digits) as well.
enum class Shape {
  // Each value stands for one exact C signature and selects the case that makes the call in
  // CallLibrary. A new one needs a row in kShapes, a case there and, if MPFR can supply a
  // reference, a case in ComputeExact.
  D1, F1, D2, F2, ID, DI, FI,  // real functions
  Z1, Z2, C2, ZI, CI, ZAbs,     // complex functions (through the result area) and the modulus
  X2, XV2, XD, XF, DX, FX, X1,  // 80-bit arithmetic and conversions
  T, T0, W, W0, TX, WX,         // text to floating point
  Digits, WDigits,              // floating point to decimal digits
};

// One row ties an export's signature to the way its arguments are read and its result is shown.
// The length of args is also the number of command-line arguments required, a complex value
// counting as one.
struct ShapeRow {
  const char *signature;
  Shape shape;
  const char *args;
  Format format;
  // Two for a complex result and zero for a digit string, which makes RunOne compare text instead
  // of numbers. Exact holds two values, so a larger count would index past its end.
  int parts;
};

// FindShape compares the signature as whole text with the export table's, so a difference in
// spacing alone makes an export unknown to this mode. For the results the format is what the
// errors are measured in, not the format of the arguments: narrowing an 80-bit value to float is
// listed as Float.
const ShapeRow kShapes[] = {
    {"double(double)", Shape::D1, "d", Format::Double, 1},
    {"float(float)", Shape::F1, "f", Format::Float, 1},
    {"double(double, double)", Shape::D2, "dd", Format::Double, 1},
    {"float(float, float)", Shape::F2, "ff", Format::Float, 1},
    {"double(int, double)", Shape::ID, "id", Format::Double, 1},
    {"double(double, int)", Shape::DI, "di", Format::Double, 1},
    {"float(float, int)", Shape::FI, "fi", Format::Float, 1},
    {"ComplexDouble*(ComplexDouble*, ComplexDouble)", Shape::Z1, "z", Format::Double, 2},
    {"ComplexDouble*(ComplexDouble*, ComplexDouble, ComplexDouble)", Shape::Z2, "zz", Format::Double, 2},
    {"ComplexFloat*(ComplexFloat*, ComplexFloat, ComplexFloat)", Shape::C2, "cc", Format::Float, 2},
    {"ComplexDouble*(ComplexDouble*, ComplexDouble, int)", Shape::ZI, "zi", Format::Double, 2},
    {"ComplexFloat*(ComplexFloat*, ComplexFloat, int)", Shape::CI, "ci", Format::Float, 2},
    {"double(ComplexDouble)", Shape::ZAbs, "z", Format::Double, 1},
    {"void(const ExtendedReal*, const ExtendedReal*, ExtendedReal*)", Shape::X2, "xx", Format::Extended, 1},
    {"void(const ExtendedReal*, ExtendedReal, ExtendedReal*)", Shape::XV2, "xx", Format::Extended, 1},
    {"void(const ExtendedReal*, double*)", Shape::XD, "x", Format::Double, 1},
    {"void(const ExtendedReal*, float*)", Shape::XF, "x", Format::Float, 1},
    {"void(const double*, ExtendedReal*)", Shape::DX, "d", Format::Extended, 1},
    {"void(const float*, ExtendedReal*)", Shape::FX, "f", Format::Extended, 1},
    {"void(ExtendedReal*)", Shape::X1, "x", Format::Extended, 1},
    {"double(const char*, char**)", Shape::T, "t", Format::Double, 1},
    {"double(const char*)", Shape::T0, "t", Format::Double, 1},
    {"double(const char16_t*, char16_t**)", Shape::W, "w", Format::Double, 1},
    {"double(const char16_t*)", Shape::W0, "w", Format::Double, 1},
    {"TextScanStatus(const char*, ExtendedReal*, char**)", Shape::TX, "t", Format::Extended, 1},
    {"TextScanStatus(const char16_t*, ExtendedReal*, char16_t**)", Shape::WX, "w", Format::Extended, 1},
    {"char*(double, int, int*, int*)", Shape::Digits, "di", Format::Double, 0},
    {"char16_t*(double, int, int*, int*)", Shape::WDigits, "di", Format::Double, 0},
};

// The arguments of one call.
struct Inputs {
  std::vector<double> d;       // doubles, floats and complex parts, in order
  std::vector<int> i;
  std::vector<long double> x;
  std::string text;
  std::u16string wide;
};

// args must hold an element for each letter of shape.args, since it is indexed without a check.
// The Comparison constructor verifies the count for a single call, and Sample builds a full list
// for a range.
Inputs Read(const ShapeRow &shape, const std::vector<std::string> &args) {
  Inputs in;
  size_t next = 0;
  for (const char *a = shape.args; *a; ++a, ++next) {
    const std::string &t = args[next];
    switch (*a) {
      case 'd': in.d.push_back(ReadDouble(t, false)); break;
      case 'f': in.d.push_back(ReadDouble(t, true)); break;
      case 'i': in.i.push_back(ReadInt(t)); break;
      case 'x': in.x.push_back(ReadExtended(t)); break;
      // Both forms are filled from narrow text, so one Inputs serves the narrow export and its
      // wide partner under --wide. ComputeExact reads the wide form for either.
      case 't': in.text = t; in.wide = Widen(t, false); break;
      case 'w': in.wide = Widen(t, true); break;
      case 'z':
      case 'c': {
        // The value is split at the first comma and each half is read alone, in single precision
        // for a complex float. Two complex arguments therefore fill d[0] to d[3] as re, im, re,
        // im, the order Zd, Zf and ComputeExact index.
        const size_t comma = t.find(',');
        if (comma == std::string::npos) Fail("a complex value is written re,im: '" + t + "'");
        in.d.push_back(ReadDouble(t.substr(0, comma), *a == 'c'));
        in.d.push_back(ReadDouble(t.substr(comma + 1), *a == 'c'));
        break;
      }
    }
  }
  return in;
}

// The function a name stands for in the mathematics: "sin" for sin, IF@DSIN, IF@SIN and __sin87.
std::string BaseName(const std::string &name) {
  // The result is the key by which TwoPaths, CallHost and ComputeExact look a function up, so a
  // name missing here loses its reference columns without an error. Aliases are tried first
  // because the rules below would not reach them: IF@PowRR would come out as "powrr".
  static const struct {
    const char *name, *base;
  } kAliases[] = {{"IF@PowRI", "powi"}, {"IF@PowXI", "powi"}, {"IF@DPOWI", "powi"}, {"IF@POWI", "powi"},
                  {"IF@PowRR", "pow"},  {"IF@CDABS", "cabs"}, {"__sqrtd", "sqrt"},  {"__sqrt", "sqrt"},
                  {"__cnvd2ld", "widen"}, {"__iFDLD", "widen"}, {"__iFSLD", "widen"}, {"__iLDFD", "narrow"},
                  {"__iLDFS", "narrow"}, {"__FLDA", "add"}, {"__FLDAC", "add"}, {"__FLDS", "sub"},
                  {"__FLDM", "mul"}, {"__FLDD", "div"}, {"atof", "strtod"}, {"wcstod", "strtod"},
                  {"_wtof", "strtod"}, {"_watof", "strtod"}, {"__Strtold", "strtold"}, {"__wStrtold", "strtold"},
                  {"__ecvt", "ecvt"}, {"_ecvt", "ecvt"}, {"_wecvt", "ecvt"}, {"__fcvt", "fcvt"},
                  {"_fcvt", "fcvt"}, {"_wfcvt", "fcvt"}};
  for (const auto &a : kAliases)
    if (name == a.name) return a.base;
  std::string s = name;
  if (s.rfind("IF@", 0) == 0) {
    s = s.substr(3);
    // A size prefix becomes a lowercase c, so IF@C16 followed by MUL gives "cMUL" and then "cmul".
    // After one replacement the name starts with a lowercase letter, so none of the remaining
    // uppercase prefixes can match it again.
    for (const char *complex : {"C8", "C16", "C32", "CD"})
      if (s.rfind(complex, 0) == 0) s = "c" + s.substr(std::strlen(complex));
    // Lowered by hand over A to Z, so the locale cannot change the outcome.
    std::string lower;
    for (char c : s) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    s = lower;
    // The leading d is dropped for these names alone, since in another name it may be part of the
    // function's own name. IF@DSIN is lowered to "dsin", found here and cut to "sin"; IF@SIN is
    // not found and is already "sin".
    static const char *kDoubles[] = {"dsqrt", "dfabs", "dexp", "dlog", "dlog10", "dlog2", "dsin", "dcos", "dtan",
                                     "dasin", "dacos", "datan", "datan2", "dpow", "dcosh", "dsinh", "dtanh",
                                     "dacosh", "dasinh", "datanh", "dfmod"};
    for (const char *d : kDoubles)
      if (s == d) s = s.substr(1);
  } else if (s.size() > 4 && s.rfind("__", 0) == 0 && s.compare(s.size() - 2, 2, "87") == 0) {
    // Removes two characters at each end: __sin87 has seven, so three are kept from index 2,
    // "sin". The size test above ensures that at least one is left.
    s = s.substr(2, s.size() - 4);  // the x87 kernels: __sin87
  }
  return s;
}

// Exports that choose between the x87 and the software path (through __real87, themselves or in the
// functions they are built on); every other export has one path.
bool TwoPaths(const ExportInfo &info, const std::string &base) {
  // Tested before the list of names because BaseName gives such exports the same base as the
  // two-path ones: __sin87 has the base "sin" and would otherwise get an x87 and a software row.
  if (!std::strcmp(info.family, "x87kernel") || !std::strcmp(info.family, "ext80") || !std::strcmp(info.family, "same"))
    return false;
  // Excluded by its full name because its base, "powi", is in the list below and is shared with
  // exports that do have two paths.
  if (!std::strcmp(info.name, "IF@PowXI")) return false;
  static const char *kTwo[] = {"sqrt", "exp", "log", "log10", "log2", "sin", "cos", "tan", "asin", "acos", "atan",
                               "atan2", "pow", "powi", "cosh", "sinh", "tanh", "acosh", "asinh", "atanh", "j0",
                               "j1", "jn", "y0", "y1", "yn", "hypot", "cabs", "cexp", "clog", "csin", "ccos",
                               "csqrt", "cpow"};
  for (const char *t : kTwo)
    if (base == t) return true;
  return false;
}

// ---- one call on one side --------------------------------------------------------------------------

// A side: one build on one path, or the host's C library (no library).
struct Side {
  std::string label;
  // Borrowed from Comparison::libs_, which has to outlive the row.
  const LoadedLibrary *lib = nullptr;
  // Compared by content in Comparison::Call: "soft" writes 0 to the runtime's __real87, "x87"
  // writes 1, and "-" leaves it as it stands.
  const char *path = "-";  // x87, soft or - (the export's one path)
};

// The handler of --handler: records each offered record, declines (print) or accepts (accept), storing
// its chosen result first when one was given.
struct HandlerChoice {
  // Global because the library calls the handler through a plain function pointer that carries no
  // context. Parse fills it before any library is loaded; the Comparison constructor installs the
  // handler when installed is set.
  bool installed = false, accept = false, has_value = false;
  double value = 0;
} handler_choice;
// Collects what the handler saw during one call. Comparison::Call empties it before the call and
// copies it into the outcome afterwards, so rows do not run into one another.
std::string handler_log;

int RecordingHandler(MathExceptionRecord *r) {
  char t[256];
  // Formatted before retval is replaced, so the log shows what the library offered and not the
  // value chosen with accept:VALUE. Several records from one call are joined by "; ". snprintf
  // cuts an overlong name at the buffer's end.
  std::snprintf(t, sizeof t, "%s{type %d, name \"%s\", first_arg %.17g, second_arg %.17g, retval %.17g} -> %d",
                handler_log.empty() ? "" : "; ", r->type, r->name ? r->name : "", r->first_arg, r->second_arg,
                r->retval, handler_choice.accept ? 1 : 0);
  handler_log += t;
  // With plain accept the record's retval stays as offered; with print it is untouched and the
  // handler returns 0 to decline.
  if (handler_choice.accept && handler_choice.has_value) r->retval = handler_choice.value;
  return handler_choice.accept ? 1 : 0;
}

#if defined(__i386__) || defined(__x86_64__)
// The x87 exception flags are sticky: they stay set until cleared. Without this before each call,
// a row would also show the flags raised by earlier calls.
void ClearX87() { __asm__ volatile("fnclex"); }
unsigned X87Flags() {
  unsigned short sw;
  __asm__ volatile("fnstsw %0" : "=m"(sw));
  // Keeps the six exception bits of the status word and drops the stack-fault, condition and
  // stack-top bits, which say nothing about the exceptions raised.
  return sw & 0x3Fu;
}
#else
// On other processors there is no x87 unit to ask, so the column reads "none" there.
void ClearX87() {}
unsigned X87Flags() { return 0; }
#endif

std::string X87Names(unsigned f) {
  static const char *kNames[] = {"IE", "DE", "ZE", "OE", "UE", "PE"};
  std::string s;
  // Bit k of the status word belongs to kNames[k], so the order of the table must stay that of the
  // hardware: 0x21 has bits 0 and 5 set and gives "IE,PE".
  for (int k = 0; k < 6; ++k)
    if (f & (1u << k)) s += (s.empty() ? "" : ",") + std::string(kNames[k]);
  return s.empty() ? "none" : s;
}

// Turns the mask from the runtime's cruntime_raised into names: 5 gives "invalid,overflow". The
// JSON output splits this list at its commas and treats "none" as empty, so both conventions must
// stay in step with RunOne.
std::string RaisedNames(unsigned f) {
  std::string s;
  if (f & 1) s += "invalid";
  if (f & 2) s += std::string(s.empty() ? "" : ",") + "divzero";
  if (f & 4) s += std::string(s.empty() ? "" : ",") + "overflow";
  return s.empty() ? "none" : s;
}

std::string ErrnoName(int e) { return e == 0 ? "0" : e == EDOM ? "EDOM" : e == ERANGE ? "ERANGE" : std::to_string(e); }

// Standard error goes to a temporary file while the library runs, so that its report line can be shown
// in the row of the call that wrote it.
class StderrCapture {
 public:
  // Flushed first, so text already buffered goes to the real standard error and not into the
  // capture. If the temporary file or the duplicate cannot be made, saved_ stays -1, descriptor 2
  // is left alone and Finish returns empty text.
  StderrCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = file_ ? dup(2) : -1;
    if (saved_ >= 0) dup2(fileno(file_), 2);
  }
  std::string Finish() {
    // Flushed again while descriptor 2 still leads to the file; text left in the buffer would
    // otherwise come out on the real standard error and be missing from the row.
    std::fflush(stderr);
    std::string text;
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
      saved_ = -1;
      // The redirected descriptor shares its file offset with file_, so after the library's writes
      // the position is at the end and reading needs a rewind.
      std::rewind(file_);
      char buf[512];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, n);
    }
    if (file_) std::fclose(file_);
    // Closing removes the temporary file, and the null pointer tells the destructor that nothing
    // is left to undo.
    file_ = nullptr;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The line ends at the tail have been removed by now; inner ones become semicolons so that a
    // report of several lines stays in one table cell and one TSV line.
    for (char &c : text)
      if (c == '\n') c = ';';
    return text;
  }
  // Restores standard error when an exception leaves the scope before Finish was called. After a
  // normal Finish it does nothing.
  ~StderrCapture() {
    if (file_) Finish();
  }

 private:
  FILE *file_ = nullptr;
  int saved_ = -1;
};

// The k-th complex argument sits at d[2k] and d[2k + 1], so k = 1 takes d[2] and d[3].
ComplexDouble Zd(const Inputs &in, size_t k) { return ComplexDouble{in.d[2 * k], in.d[2 * k + 1]}; }
ComplexFloat Zf(const Inputs &in, size_t k) {
  return ComplexFloat{static_cast<float>(in.d[2 * k]), static_cast<float>(in.d[2 * k + 1])};
}
// Copies the ten bytes that carry the value and leaves out the padding of long double. FromExt is
// the inverse, and both need long double to be the x87 format.
ExtendedReal Ext(long double v) {
  ExtendedReal x{};
  std::memcpy(x.bytes, &v, 10);
  return x;
}
long double FromExt(const ExtendedReal &x) {
  // Only ten bytes are copied in, so the rest is given a defined value here.
  long double v = 0;
  std::memcpy(&v, x.bytes, 10);
  return v;
}
// These three tag a result with its format as it is widened to long double. Widening is exact, and
// the tag lets Shortest, Hex and the ulp error treat the value in the format the library returned.
Part D(double v) { return {Format::Double, v}; }
Part F(float v) { return {Format::Float, v}; }
Part X(const ExtendedReal &x) { return {Format::Extended, FromExt(x)}; }

template <class Char>
std::string Offset(const Char *end, const Char *start) {
  // Counted in characters of the text's own type, so narrow and wide rows can be compared: for
  // "12abc" a scan that stops after the digits gives "end 2" in both. A pointer left null is
  // reported as such and not subtracted.
  return end ? "end " + std::to_string(end - start) : "end (null)";
}

template <class Char>
std::string DigitsText(const Char *s, int decpt, int sign) {
  // The layout "digits decpt N sign S" has to match the text MpfrDigits builds, because RunOne
  // compares the two as prefix and whole. A null string gives empty digits.
  std::string digits;
  for (; s && *s; ++s) digits += static_cast<char>(*s);
  return digits + " decpt " + std::to_string(decpt) + " sign " + std::to_string(sign);
}

// Calls the export in one library.
void CallLibrary(const ShapeRow &shape, const LoadedLibrary &lib, const ExportInfo &info, const Inputs &in, Outcome *o) {
  // Not tested for null here: the constructor has already looked up each row's export in its
  // library and refused a missing one. rp carries the calling convention of this export in this
  // build, and each call below must pass it on, or the arguments would be looked for in the wrong
  // place.
  void *a = lib.Address(info);
  const bool rp = numerics_client::UsesRegparm(lib.build(), info);
  switch (shape.shape) {
    case Shape::D1: o->parts = {D(Function<double(double)>(a, rp)(in.d[0]))}; break;
    case Shape::F1: o->parts = {F(Function<float(float)>(a, rp)(static_cast<float>(in.d[0])))}; break;
    case Shape::D2: o->parts = {D(Function<double(double, double)>(a, rp)(in.d[0], in.d[1]))}; break;
    case Shape::F2:
      o->parts = {F(Function<float(float, float)>(a, rp)(static_cast<float>(in.d[0]), static_cast<float>(in.d[1])))};
      break;
    case Shape::ID: o->parts = {D(Function<double(int, double)>(a, rp)(in.i[0], in.d[0]))}; break;
    case Shape::DI: o->parts = {D(Function<double(double, int)>(a, rp)(in.d[0], in.i[0]))}; break;
    case Shape::FI: o->parts = {F(Function<float(float, int)>(a, rp)(static_cast<float>(in.d[0]), in.i[0]))}; break;
    case Shape::Z1: {
      // The export writes its result through the pointer in its first argument. The value is taken
      // from r and the returned pointer is ignored; starting from zero gives r a defined value
      // should nothing be written.
      ComplexDouble r{};
      Function<ComplexDouble *(ComplexDouble *, ComplexDouble)>(a, rp)(&r, Zd(in, 0));
      o->parts = {D(r.re), D(r.im)};
      break;
    }
    case Shape::Z2: {
      ComplexDouble r{};
      Function<ComplexDouble *(ComplexDouble *, ComplexDouble, ComplexDouble)>(a, rp)(&r, Zd(in, 0), Zd(in, 1));
      o->parts = {D(r.re), D(r.im)};
      break;
    }
    case Shape::C2: {
      ComplexFloat r{};
      Function<ComplexFloat *(ComplexFloat *, ComplexFloat, ComplexFloat)>(a, rp)(&r, Zf(in, 0), Zf(in, 1));
      o->parts = {F(r.re), F(r.im)};
      break;
    }
    case Shape::ZI: {
      ComplexDouble r{};
      Function<ComplexDouble *(ComplexDouble *, ComplexDouble, int)>(a, rp)(&r, Zd(in, 0), in.i[0]);
      o->parts = {D(r.re), D(r.im)};
      break;
    }
    case Shape::CI: {
      ComplexFloat r{};
      Function<ComplexFloat *(ComplexFloat *, ComplexFloat, int)>(a, rp)(&r, Zf(in, 0), in.i[0]);
      o->parts = {F(r.re), F(r.im)};
      break;
    }
    case Shape::ZAbs: o->parts = {D(Function<double(ComplexDouble)>(a, rp)(Zd(in, 0)))}; break;
    case Shape::X2: {
      const ExtendedReal x = Ext(in.x[0]), y = Ext(in.x[1]);
      ExtendedReal r{};
      Function<void(const ExtendedReal *, const ExtendedReal *, ExtendedReal *)>(a, rp)(&x, &y, &r);
      o->parts = {X(r)};
      break;
    }
    case Shape::XV2: {
      // Unlike X2, this signature takes the second operand by value and only the first and the
      // result by address. The two need separate shapes because the arguments are passed
      // differently.
      const ExtendedReal x = Ext(in.x[0]), y = Ext(in.x[1]);
      ExtendedReal r{};
      Function<void(const ExtendedReal *, ExtendedReal, ExtendedReal *)>(a, rp)(&x, y, &r);
      o->parts = {X(r)};
      break;
    }
    case Shape::XD: {
      const ExtendedReal x = Ext(in.x[0]);
      double r = 0;
      Function<void(const ExtendedReal *, double *)>(a, rp)(&x, &r);
      o->parts = {D(r)};
      break;
    }
    case Shape::XF: {
      const ExtendedReal x = Ext(in.x[0]);
      float r = 0;
      Function<void(const ExtendedReal *, float *)>(a, rp)(&x, &r);
      o->parts = {F(r)};
      break;
    }
    case Shape::DX: {
      ExtendedReal r{};
      Function<void(const double *, ExtendedReal *)>(a, rp)(&in.d[0], &r);
      o->parts = {X(r)};
      break;
    }
    case Shape::FX: {
      const float f = static_cast<float>(in.d[0]);
      ExtendedReal r{};
      Function<void(const float *, ExtendedReal *)>(a, rp)(&f, &r);
      o->parts = {X(r)};
      break;
    }
    case Shape::X1: {
      // The export works in place: r goes in as the argument and is read back as the result.
      ExtendedReal r = Ext(in.x[0]);
      Function<void(ExtendedReal *)>(a, rp)(&r);
      o->parts = {X(r)};
      break;
    }
    case Shape::T: {
      char *end = nullptr;
      o->parts = {D(Function<double(const char *, char **)>(a, rp)(in.text.c_str(), &end))};
      o->text = Offset<char>(end, in.text.c_str());
      break;
    }
    case Shape::T0: o->parts = {D(Function<double(const char *)>(a, rp)(in.text.c_str()))}; break;
    case Shape::W: {
      char16_t *end = nullptr;
      o->parts = {D(Function<double(const char16_t *, char16_t **)>(a, rp)(in.wide.c_str(), &end))};
      o->text = Offset<char16_t>(end, in.wide.c_str());
      break;
    }
    case Shape::W0: o->parts = {D(Function<double(const char16_t *)>(a, rp)(in.wide.c_str()))}; break;
    case Shape::TX: {
      char *end = nullptr;
      ExtendedReal r{};
      // The scan's status is shown beside the value and the end offset, so two rows that store the
      // same number but report it differently do not count as agreeing in their text.
      const int status = Function<TextScanStatus(const char *, ExtendedReal *, char **)>(a, rp)(in.text.c_str(), &r, &end);
      o->parts = {X(r)};
      o->text = "status " + std::to_string(status) + " " + Offset<char>(end, in.text.c_str());
      break;
    }
    case Shape::WX: {
      char16_t *end = nullptr;
      ExtendedReal r{};
      const int status =
          Function<TextScanStatus(const char16_t *, ExtendedReal *, char16_t **)>(a, rp)(in.wide.c_str(), &r, &end);
      o->parts = {X(r)};
      o->text = "status " + std::to_string(status) + " " + Offset<char16_t>(end, in.wide.c_str());
      break;
    }
    case Shape::Digits: {
      int decpt = 0, sign = 0;
      // The string belongs to the library and is not freed here. DigitsText copies it into the
      // outcome at once, before a later call can write over it.
      const char *s = Function<char *(double, int, int *, int *)>(a, rp)(in.d[0], in.i[0], &decpt, &sign);
      o->text = DigitsText(s, decpt, sign);
      break;
    }
    case Shape::WDigits: {
      int decpt = 0, sign = 0;
      const char16_t *s = Function<char16_t *(double, int, int *, int *)>(a, rp)(in.d[0], in.i[0], &decpt, &sign);
      o->text = DigitsText(s, decpt, sign);
      break;
    }
  }
}

// ---- the host's C library ----------------------------------------------------------------------------

// The host's function of the same meaning, called through a pointer so that nothing is folded at
// compile time; false when the host has none.
bool CallHost(const ShapeRow &shape, const std::string &base, const Inputs &in, Outcome *o) {
#if defined(_WIN32)
  (void)shape, (void)base, (void)in, (void)o;
  return false;
#else
  using D1 = double (*)(double);
  using F1 = float (*)(float);
  using D2 = double (*)(double, double);
  using F2 = float (*)(float, float);
  // A null entry means that the host column is not offered for that shape; a name found with an
  // unsuitable shape returns false at once. The Bessel functions, for instance, have no float
  // entry here.
  static const struct {
    const char *name;
    D1 d1;
    F1 f1;
    D2 d2;
    F2 f2;
  } kReal[] = {
      {"sqrt", ::sqrt, ::sqrtf, nullptr, nullptr},     {"fabs", ::fabs, ::fabsf, nullptr, nullptr},
      {"exp", ::exp, ::expf, nullptr, nullptr},        {"log", ::log, ::logf, nullptr, nullptr},
      {"log10", ::log10, ::log10f, nullptr, nullptr},  {"log2", ::log2, ::log2f, nullptr, nullptr},
      {"sin", ::sin, ::sinf, nullptr, nullptr},        {"cos", ::cos, ::cosf, nullptr, nullptr},
      {"tan", ::tan, ::tanf, nullptr, nullptr},        {"asin", ::asin, ::asinf, nullptr, nullptr},
      {"acos", ::acos, ::acosf, nullptr, nullptr},     {"atan", ::atan, ::atanf, nullptr, nullptr},
      {"cosh", ::cosh, ::coshf, nullptr, nullptr},     {"sinh", ::sinh, ::sinhf, nullptr, nullptr},
      {"tanh", ::tanh, ::tanhf, nullptr, nullptr},     {"acosh", ::acosh, ::acoshf, nullptr, nullptr},
      {"asinh", ::asinh, ::asinhf, nullptr, nullptr},  {"atanh", ::atanh, ::atanhf, nullptr, nullptr},
      {"floor", ::floor, ::floorf, nullptr, nullptr},  {"ceil", ::ceil, ::ceilf, nullptr, nullptr},
      {"j0", ::j0, nullptr, nullptr, nullptr},         {"j1", ::j1, nullptr, nullptr, nullptr},
      {"y0", ::y0, nullptr, nullptr, nullptr},         {"y1", ::y1, nullptr, nullptr, nullptr},
      {"hypot", nullptr, nullptr, ::hypot, ::hypotf},  {"atan2", nullptr, nullptr, ::atan2, ::atan2f},
      {"pow", nullptr, nullptr, ::pow, ::powf},        {"fmod", nullptr, nullptr, ::fmod, ::fmodf},
  };
  // Reset once for both halves of the function: the table lookup and the special shapes after it.
  // Nothing between here and the call sets it, so the errno read afterwards is the host
  // function's.
  errno = 0;
  for (const auto &r : kReal) {
    if (base != r.name) continue;
    D1 volatile d1 = r.d1;
    F1 volatile f1 = r.f1;
    D2 volatile d2 = r.d2;
    F2 volatile f2 = r.f2;
    if (shape.shape == Shape::D1 && d1) o->parts = {D(d1(in.d[0]))};
    else if (shape.shape == Shape::F1 && f1) o->parts = {F(f1(static_cast<float>(in.d[0])))};
    else if (shape.shape == Shape::D2 && d2) o->parts = {D(d2(in.d[0], in.d[1]))};
    else if (shape.shape == Shape::F2 && f2) o->parts = {F(f2(static_cast<float>(in.d[0]), static_cast<float>(in.d[1])))};
    else return false;
    o->error = errno;
    return true;
  }
  // The shapes from here on do not fit the four pointer columns of the table, so each is matched
  // by shape and name together. Nothing is called and the outcome stays as it was when no branch
  // fits.
  if (shape.shape == Shape::ID && (base == "jn" || base == "yn")) {
    double (*volatile f)(int, double) = base == "jn" ? ::jn : ::yn;
    o->parts = {D(f(in.i[0], in.d[0]))};
  } else if (shape.shape == Shape::DI && base == "ldexp") {
    double (*volatile f)(double, int) = ::ldexp;
    o->parts = {D(f(in.d[0], in.i[0]))};
  } else if ((shape.shape == Shape::T || shape.shape == Shape::T0) && base == "strtod") {
    double (*volatile f)(const char *, char **) = ::strtod;
    char *end = nullptr;
    o->parts = {D(f(in.text.c_str(), &end))};
    // The offset is set only where the library's export reports one too. For a reader without an
    // end pointer it would give the host row a text that no library row has.
    if (shape.shape == Shape::T) o->text = Offset<char>(end, in.text.c_str());
  } else if (shape.shape == Shape::Z1 && (base == "cexp" || base == "clog" || base == "csin" || base == "ccos" || base == "csqrt")) {
    const std::complex<double> z(in.d[0], in.d[1]);
    const std::complex<double> r = base == "cexp" ? std::exp(z) : base == "clog" ? std::log(z) : base == "csin" ? std::sin(z)
                                 : base == "ccos" ? std::cos(z) : std::sqrt(z);
    o->parts = {D(r.real()), D(r.imag())};
  } else if (shape.shape == Shape::ZAbs && base == "cabs") {
    o->parts = {D(std::abs(std::complex<double>(in.d[0], in.d[1])))};
  } else {
    return false;
  }
  o->error = errno;
  return true;
#endif
}

// ---- the correctly rounded value ---------------------------------------------------------------------

#ifdef NUMCALC_HAVE_MPFR
using accuracy::kPrecision;

// Exact values of each part of the result at 200 bits (the 80-bit arithmetic and conversions: correctly
// rounded at 64 bits, the format they round to), or false when MPFR has no reference for the export.
class Exact {
 public:
  // Both parts are initialised even if the result has one, so the destructor can clear both
  // without keeping count.
  Exact() {
    for (auto &p : parts_) mpfr_init2(p, kPrecision);
  }
  ~Exact() {
    for (auto &p : parts_) mpfr_clear(p);
  }
  // An mpfr_t owns allocated memory. A copied object would share it, and the two destructors would
  // free it twice.
  Exact(const Exact &) = delete;
  Exact &operator=(const Exact &) = delete;
  // k must be 0 or 1. The pointer stays owned by this object, so results must not be used after it
  // goes out of scope.
  mpfr_ptr operator[](size_t k) { return parts_[k]; }

 private:
  mpfr_t parts_[2];
};

struct Temp {
  mpfr_t v;
  // mpfr_init2 leaves the value NaN, so a Temp made this way is only a destination until something
  // is stored in it.
  Temp() { mpfr_init2(v, kPrecision); }
  // Exact, not rounded, as 200 bits hold any double. Float arguments, which Inputs keeps as
  // doubles, are exact here as well.
  explicit Temp(double d) : Temp() { mpfr_set_d(v, d, MPFR_RNDN); }
  ~Temp() { mpfr_clear(v); }
  Temp(const Temp &) = delete;
  Temp &operator=(const Temp &) = delete;
  // Lets a Temp be handed straight to MPFR functions, which take both their sources and their
  // destinations by pointer.
  operator mpfr_ptr() { return v; }
};

using Mpfr1 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using Mpfr2 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
// MPFR's floor and ceil take no rounding mode. These adapters give them the signature of the other
// one-argument functions so that they fit the same table; the results are rounded to nearest if
// they do not fit the precision.
int Floor(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t) { return mpfr_floor(r, x); }
int Ceil(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t) { return mpfr_ceil(r, x); }

// The complex functions on the parts: z = a + ib.
void ComplexExact(const std::string &base, mpfr_ptr a, mpfr_ptr b, mpfr_ptr re, mpfr_ptr im) {
  // re and im must be other variables than a and b: the clog and csqrt branches write re and then
  // still read a. The callers pass separate results and operands.
  Temp s, c, t;
  if (base == "cexp") {  // e^a (cos b + i sin b)
    mpfr_exp(t, a, MPFR_RNDN);
    mpfr_sin_cos(s, c, b, MPFR_RNDN);
    mpfr_mul(re, t, c, MPFR_RNDN);
    mpfr_mul(im, t, s, MPFR_RNDN);
  } else if (base == "clog") {  // log |z| + i arg z
    mpfr_hypot(t, a, b, MPFR_RNDN);
    mpfr_log(re, t, MPFR_RNDN);
    mpfr_atan2(im, b, a, MPFR_RNDN);
  } else if (base == "csin" || base == "ccos") {  // sin a cosh b + i cos a sinh b; cos a cosh b - i sin a sinh b
    Temp ch, sh;
    mpfr_sin_cos(s, c, a, MPFR_RNDN);
    mpfr_sinh_cosh(sh, ch, b, MPFR_RNDN);
    // Both functions use the same four factors, paired differently. The minus sign of the cosine's
    // imaginary part is applied after the product, which negates a zero too.
    if (base == "csin") {
      mpfr_mul(re, s, ch, MPFR_RNDN);
      mpfr_mul(im, c, sh, MPFR_RNDN);
    } else {
      mpfr_mul(re, c, ch, MPFR_RNDN);
      mpfr_mul(im, s, sh, MPFR_RNDN);
      mpfr_neg(im, im, MPFR_RNDN);
    }
  } else {  // csqrt: sqrt((|z| + a)/2) + i sign(b) sqrt((|z| - a)/2)
    // With z = 3 + 4i: |z| is 5, the real part is sqrt((5 + 3) / 2) = 2 and the imaginary part
    // sqrt((5 - 3) / 2) = 1, and indeed (2 + i)^2 = 3 + 4i.
    mpfr_hypot(t, a, b, MPFR_RNDN);
    mpfr_add(s, t, a, MPFR_RNDN);
    mpfr_div_2ui(s, s, 1, MPFR_RNDN);
    mpfr_sqrt(re, s, MPFR_RNDN);
    mpfr_sub(c, t, a, MPFR_RNDN);
    mpfr_div_2ui(c, c, 1, MPFR_RNDN);
    mpfr_sqrt(im, c, MPFR_RNDN);
    // The sign bit is tested, not b < 0, so that negative zero counts: -1 + 0i gives i, and -1 -
    // 0i, on the other side of the cut, gives -i.
    if (mpfr_signbit(b)) mpfr_neg(im, im, MPFR_RNDN);
  }
}

// Use e only when this returns true. Some cases store a value before they test the name, so on
// false it may hold a number that means nothing. The results have 200 bits; rounding them to the
// export's format is left to the caller.
bool ComputeExact(const ShapeRow &shape, const std::string &base, const Inputs &in, Exact &e) {
  static const struct {
    const char *name;
    Mpfr1 f;
  } kOne[] = {{"sqrt", mpfr_sqrt}, {"exp", mpfr_exp},     {"log", mpfr_log},     {"log10", mpfr_log10},
              {"log2", mpfr_log2}, {"sin", mpfr_sin},     {"cos", mpfr_cos},     {"tan", mpfr_tan},
              {"asin", mpfr_asin}, {"acos", mpfr_acos},   {"atan", mpfr_atan},   {"cosh", mpfr_cosh},
              {"sinh", mpfr_sinh}, {"tanh", mpfr_tanh},   {"acosh", mpfr_acosh}, {"asinh", mpfr_asinh},
              {"atanh", mpfr_atanh}, {"j0", mpfr_j0},     {"j1", mpfr_j1},       {"y0", mpfr_y0},
              {"y1", mpfr_y1},     {"floor", Floor},      {"ceil", Ceil},        {"fabs", mpfr_abs}};
  static const struct {
    const char *name;
    Mpfr2 f;
  } kTwo[] = {{"hypot", mpfr_hypot}, {"atan2", mpfr_atan2}, {"pow", mpfr_pow}, {"fmod", mpfr_fmod}};
  switch (shape.shape) {
    case Shape::D1:
    case Shape::F1:
      for (const auto &r : kOne)
        if (base == r.name) {
          Temp x(in.d[0]);
          r.f(e[0], x, MPFR_RNDN);
          return true;
        }
      return false;
    case Shape::D2:
    case Shape::F2:
      for (const auto &r : kTwo)
        if (base == r.name) {
          // x and y keep the order of the export's arguments, so atan2, pow and fmod get their
          // first operand first.
          Temp x(in.d[0]), y(in.d[1]);
          r.f(e[0], x, y, MPFR_RNDN);
          return true;
        }
      return false;
    case Shape::ID: {
      if (base != "jn" && base != "yn") return false;
      Temp x(in.d[0]);
      (base == "jn" ? mpfr_jn : mpfr_yn)(e[0], in.i[0], x, MPFR_RNDN);
      return true;
    }
    case Shape::DI:
    case Shape::FI: {
      Temp x(in.d[0]);
      // Scaling by a power of two changes the exponent alone and is exact. The integer power is
      // rounded once, at 200 bits.
      if (base == "ldexp") mpfr_mul_2si(e[0], x, in.i[0], MPFR_RNDN);
      else if (base == "powi") mpfr_pow_si(e[0], x, in.i[0], MPFR_RNDN);
      else return false;
      return true;
    }
    case Shape::Z1: {
      if (base != "cexp" && base != "clog" && base != "csin" && base != "ccos" && base != "csqrt") return false;
      Temp a(in.d[0]), b(in.d[1]);
      ComplexExact(base, a, b, e[0], e[1]);
      return true;
    }
    case Shape::Z2:
    case Shape::C2: {
      // The operands are a + ib and c + id, in the order Read stored them. p and q take the
      // intermediate sums of the quotient and the power.
      Temp a(in.d[0]), b(in.d[1]), c(in.d[2]), d(in.d[3]), p(0.0), q(0.0);
      if (base == "cmul") {  // (ac - bd) + i(ad + bc), each sum rounded once
        // mpfr_fmms and mpfr_fmma form both products exactly before the one rounding, so
        // cancellation between them costs no digits. (1 + 2i)(3 + 4i) gives 3 - 8 = -5 and 4 + 6 =
        // 10.
        mpfr_fmms(e[0], a, c, b, d, MPFR_RNDN);
        mpfr_fmma(e[1], a, d, b, c, MPFR_RNDN);
      } else if (base == "cdiv") {  // ((ac + bd) + i(bc - ad)) / (c^2 + d^2)
        Temp n(0.0);
        // For (1 + 2i) / (3 + 4i): n = 9 + 16 = 25, p = 3 + 8 = 11 and q = 6 - 4 = 2, so the
        // quotient is 0.44 + 0.08i.
        mpfr_fmma(n, c, c, d, d, MPFR_RNDN);
        mpfr_fmma(p, a, c, b, d, MPFR_RNDN);
        mpfr_fmms(q, b, c, a, d, MPFR_RNDN);
        mpfr_div(e[0], p, n, MPFR_RNDN);
        mpfr_div(e[1], q, n, MPFR_RNDN);
      } else if (base == "cpow") {  // exp((c + id) log z)
        Temp lr(0.0), li(0.0);
        // The logarithm goes into lr and li first, then the product with c + id into p and q, and
        // the exponential of that into the result. Each step writes to variables the step does not
        // read, as ComplexExact requires.
        ComplexExact("clog", a, b, lr, li);
        mpfr_fmms(p, c, lr, d, li, MPFR_RNDN);
        mpfr_fmma(q, c, li, d, lr, MPFR_RNDN);
        ComplexExact("cexp", p, q, e[0], e[1]);
      } else {
        return false;
      }
      return true;
    }
    case Shape::ZAbs: {
      Temp a(in.d[0]), b(in.d[1]);
      mpfr_hypot(e[0], a, b, MPFR_RNDN);
      return true;
    }
    case Shape::X2:
    case Shape::XV2: {
      Temp a, b;
      mpfr_set_ld(a, in.x[0], MPFR_RNDN);
      mpfr_set_ld(b, in.x[1], MPFR_RNDN);
      if (base == "add") mpfr_add(e[0], a, b, MPFR_RNDN);
      else if (base == "sub") mpfr_sub(e[0], a, b, MPFR_RNDN);
      else if (base == "mul") mpfr_mul(e[0], a, b, MPFR_RNDN);
      else if (base == "div") mpfr_div(e[0], a, b, MPFR_RNDN);
      else return false;
      return true;
    }
    case Shape::XD:
    case Shape::XF:
      // Stored exactly, as 200 bits hold an 80-bit value. The rounding to double or float, which
      // is what the export is judged by, happens in the caller, which knows the format from the
      // shape.
      mpfr_set_ld(e[0], in.x[0], MPFR_RNDN);
      return base == "narrow";
    case Shape::DX:
    case Shape::FX:
      mpfr_set_d(e[0], in.d[0], MPFR_RNDN);
      return base == "widen";
    case Shape::X1: {
      Temp a;
      mpfr_set_ld(a, in.x[0], MPFR_RNDN);
      mpfr_sqrt(e[0], a, MPFR_RNDN);
      return base == "sqrt";
    }
    case Shape::T:
    case Shape::T0:
    case Shape::W:
    case Shape::W0:
    case Shape::TX:
    case Shape::WX: {
      // Works from the wide text for narrow and wide exports alike, since Read fills it for both.
      // A unit beyond ASCII becomes '?', which no number contains, so the reading stops at the
      // same place.
      std::string narrow;
      for (char16_t c : in.wide) narrow += c < 0x80 ? static_cast<char>(c) : '?';
      const char *p = narrow.c_str();
      while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
      char *end = nullptr;
      // Base 0 lets a 0x prefix select hexadecimal. Text that holds no number at its start gives
      // zero; the end position is not used, so the offset in the text column has no MPFR
      // counterpart.
      mpfr_strtofr(e[0], p, &end, 0, MPFR_RNDN);
      return true;
    }
    case Shape::Digits:
    case Shape::WDigits:
      return false;  // the digits are compared as text (MpfrDigits)
    case Shape::ZI:
    case Shape::CI:
      return false;
  }
  return false;
}

// The accuracy code has an enumeration of its own with the same three formats; the two are matched
// by name here and not by a cast, so their order need not agree.
accuracy::Format ToAccuracy(Format f) {
  return f == Format::Float ? accuracy::Format::Float : f == Format::Double ? accuracy::Format::Double
                                                                            : accuracy::Format::Extended;
}

// MPFR's digits and decimal point position of a double as the digit entries give them (ecvt: the count's significant digits;
// fcvt: the digits up to the count's places after the point), rounded half away from zero: from the
// exact decimal expansion (at most 767 significant digits), rounded once.
bool MpfrDigits(const std::string &base, const Inputs &in, std::string *text) {
  if (base != "ecvt" && base != "fcvt") return false;
  const double v = in.d[0];
  // Zero, infinities and NaN have no leading digit to count from. On false the caller leaves the
  // match column undecided.
  if (!std::isfinite(v) || v == 0) return false;
  Temp x(std::fabs(v));
  mpfr_exp_t exp10 = 0;
  // 800 digits are more than any double needs, so the string is the exact expansion padded with
  // zeros. MPFR places the point before the first digit: 12.5 is "125..." with exp10 = 2, which is
  // the decimal point position the exports give. The absolute value keeps a '-' out of the string.
  char *s = mpfr_get_str(nullptr, &exp10, 10, 800, x, MPFR_RNDN);
  std::string digits(s);
  mpfr_free_str(s);
  // For fcvt the digits before the point count as well: 12.345 with 1 place has exp10 = 2, so 3
  // digits are kept.
  const long count = base == "ecvt" ? in.i[0] : static_cast<long>(exp10) + in.i[0];
  // A count below one leaves no digit to round. The upper bound also keeps digits[count] inside
  // the 800 digits requested.
  if (count < 1 || count > 400) return false;
  // The first dropped digit decides alone, because the string is exact: 5 or more goes up, ties
  // included. 2.5 to one digit has '5' as the next one and becomes "3".
  const bool up = digits[static_cast<size_t>(count)] >= '5';
  digits.resize(static_cast<size_t>(count));
  if (up) {
    // Trailing nines turn to zeros until a digit can take the carry. If all were nines a new
    // leading 1 is needed: 99.5 with ecvt and 2 digits goes "99", "00", "100" with the point
    // moving from 2 to 3, and the last zero is dropped to keep 2 digits. fcvt keeps "100", as the
    // whole part has grown.
    size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) {
      digits.insert(digits.begin(), '1');
      ++exp10;
      if (base == "ecvt") digits.pop_back();
    } else {
      ++digits[k - 1];
    }
  }
  *text = digits + " decpt " + std::to_string(static_cast<long>(exp10));
  return true;
}
#endif

// ---- the command line --------------------------------------------------------------------------------

enum class Output { Text, Tsv, Json };

// The arguments stay as text here, because how to read them depends on the export's shape, which
// is not known until Comparison looks the name up. The --handler choice is not in this structure
// but in handler_choice.
struct Options {
  Output format = Output::Text;
  bool range_given = false;
  double lo = 0, hi = 0;
  long samples = 1000;
  unsigned long long seed = 1;
  std::string plot;
  bool wide = false;
  std::string name;
  std::vector<std::string> args;
  bool help = false;  // --help: the comparison's usage, nothing else
};

// The options of the mode stand anywhere among the export and its arguments (an argument such as -5 is
// not one of them); -- ends them.
Options Parse(int argc, char **argv) {
  Options o;
  bool options = true;
  // Starts at index 0, so argv must already point at the first argument of the mode and not at a
  // program name.
  for (int k = 0; k < argc; ++k) {
    const std::string a = argv[k];
    // Takes both --seed=7 and --seed 7. In the second form the next argument is consumed whatever
    // it looks like, by moving k, so a negative value or one that starts with a dash needs no
    // special form.
    auto value = [&](const char *option) -> std::string {
      const std::string name = option;
      if (a.size() > name.size() && a.compare(0, name.size() + 1, name + "=") == 0) return a.substr(name.size() + 1);
      if (k + 1 >= argc) Fail("option " + name + " needs a value");
      return argv[++k];
    };
    // Matches the bare name or the name followed by '='. A longer word such as --formats does not
    // match --format and ends up as an unknown option.
    auto is = [&](const char *option) {
      const size_t n = std::strlen(option);
      return a == option || (a.size() > n && a.compare(0, n + 1, std::string(option) + "=") == 0);
    };
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      // Returns before the checks at the end, so help works without an export; the other members
      // may be unset, and Run must look at help first.
      o.help = true;
      return o;
    } else if (options && is("--format")) {
      const std::string f = value("--format");
      if (f == "text") o.format = Output::Text;
      else if (f == "tsv") o.format = Output::Tsv;
      else if (f == "json") o.format = Output::Json;
      else Fail("--format takes text, tsv or json, not '" + f + "'");
    } else if (options && is("--range")) {
      const std::string r = value("--range");
      const size_t colon = r.find(':', 1);  // LO may begin with a sign
      if (colon == std::string::npos) Fail("--range takes LO:HI, not '" + r + "'");
      o.lo = ReadDouble(r.substr(0, colon), false);
      o.hi = ReadDouble(r.substr(colon + 1), false);
      // Written as a negated less-than so that a NaN bound is refused too: each comparison with
      // NaN is false. Equal bounds are refused as well.
      if (!(o.lo < o.hi) || !std::isfinite(o.lo) || !std::isfinite(o.hi))
        Fail("--range takes finite LO < HI, not '" + r + "'");
      o.range_given = true;
    } else if (options && is("--samples")) {
      const std::string n = value("--samples");
      char *end = nullptr;
      o.samples = std::strtol(n.c_str(), &end, 10);
      // *end catches trailing characters such as the x in "10x". A number too large for strtol
      // comes back as the largest long, which the upper limit then refuses.
      if (n.empty() || *end || o.samples < 1 || o.samples > 10000000) Fail("--samples takes 1 to 10000000, not '" + n + "'");
    } else if (options && is("--seed")) {
      const std::string n = value("--seed");
      char *end = nullptr;
      o.seed = std::strtoull(n.c_str(), &end, 0);
      // strtoull accepts a minus sign and wraps the value around, so -1 would turn into the
      // largest seed without this test.
      if (n.empty() || *end || n[0] == '-') Fail("--seed takes an unsigned integer, not '" + n + "'");
    } else if (options && is("--plot")) {
      o.plot = value("--plot");
    } else if (options && a == "--wide") {
      o.wide = true;
    } else if (options && is("--handler")) {
      const std::string h = value("--handler");
      handler_choice.installed = true;
      handler_choice.accept = h != "print";
      if (h == "accept:" || (h != "print" && h != "accept" && h.rfind("accept:", 0) != 0))
        Fail("--handler takes print, accept or accept:VALUE, not '" + h + "'");
      // Told apart by the prefix: "accept:2.5" stores 2.5 and sets has_value, while "accept" alone
      // leaves it false so that the handler keeps the library's own retval. An empty value after
      // the colon has been refused above.
      handler_choice.has_value = h.rfind("accept:", 0) == 0;
      if (handler_choice.has_value) handler_choice.value = ReadDouble(h.substr(7), false);
    } else if (options && a.size() > 2 && a.compare(0, 2, "--") == 0) {
      // Two leading dashes are refused as a misspelt option, while one, as in -5, falls through to
      // the arguments. After "--" this test is off and any text is taken as a name or argument.
      Fail("unknown option '" + a + "' for --compare (see --help)");
    } else if (o.name.empty()) {
      // The first word that is not an option is the export and the later ones are its arguments,
      // in order, wherever options stand between them.
      o.name = a;
    } else {
      o.args.push_back(a);
    }
  }
  if (o.name.empty()) Fail("--compare needs an export (see --help)");
  if (!o.plot.empty() && !o.range_given) Fail("--plot needs --range");
  return o;
}

// Accepts three spellings: the table's own name, IF_DSIN for IF@DSIN, and a name with one extra
// trailing underscore. The last holds only for the family "clevel". Null means that no spelling
// matched.
const ExportInfo *Resolve(const std::string &name) {
  if (const ExportInfo *info = numerics_client::FindExport(name)) return info;
  if (name.rfind("IF_", 0) == 0) return numerics_client::FindExport("IF@" + name.substr(3));
  if (name.size() > 1 && name.back() == '_') {
    const ExportInfo *info = numerics_client::FindExport(name.substr(0, name.size() - 1));
    if (info && !std::strcmp(info->family, "clevel")) return info;
  }
  return nullptr;
}

// The wide partner of a text entry (--wide).
const char *WidePartner(const std::string &name) {
  // Several narrow names may share one wide form: ecvt, __ecvt and _ecvt lead to _wecvt. A name
  // that is not listed gives null, and --wide is then refused.
  static const struct {
    const char *narrow, *wide;
  } kPairs[] = {{"strtod", "wcstod"}, {"atof", "_wtof"},   {"__Strtold", "__wStrtold"}, {"ecvt", "_wecvt"},
                {"__ecvt", "_wecvt"}, {"_ecvt", "_wecvt"}, {"fcvt", "_wfcvt"},          {"__fcvt", "_wfcvt"},
                {"_fcvt", "_wfcvt"}};
  for (const auto &p : kPairs)
    if (name == p.narrow) return p.wide;
  return nullptr;
}

const ShapeRow *FindShape(const ExportInfo &info) {
  // Returns a pointer into the static table, so it can be kept for the life of the program. Null
  // means the signature is not one this mode can call.
  for (const ShapeRow &s : kShapes)
    if (!std::strcmp(s.signature, info.signature)) return &s;
  return nullptr;
}

// ---- the comparison ----------------------------------------------------------------------------------

// One row of the table: a side calling one export (the export itself, or its wide partner).
struct RowSpec {
  Side side;
  // info and shape belong together: for a wide partner both differ from the ones the user named,
  // while the inputs are still those read with the narrow shape.
  const ExportInfo *info;
  const ShapeRow *shape;
};

class Comparison {
 public:
  Comparison(const Options &o, const std::string &dir) : o_(o) {
    // Everything that depends only on the command line is checked first and ends in status 2; the
    // libraries are loaded after that and end in status 1. A mistyped name is therefore reported
    // even where no build can be loaded.
    info_ = Resolve(o.name);
    if (!info_) Fail("unknown export '" + o.name + "' (see --help)");
    shape_ = FindShape(*info_);
    if (!shape_) Fail(std::string("--compare does not take ") + info_->name + ": " + info_->signature);
    // With --range the drawn argument need not be given: pow has the letters "dd", so one argument
    // is accepted there, where a single call needs two.
    const size_t wanted = std::strlen(shape_->args);
    if (o.args.size() != wanted && !(o.range_given && o.args.size() + 1 == wanted))
      Fail(std::string(info_->name) + " takes " + std::to_string(wanted) + " argument" + (wanted == 1 ? "" : "s") +
           (o.range_given ? " (one fewer with --range)" : "") + ": " + info_->signature);
    // Draws can replace a double, a float or an 80-bit argument. Exports with nothing but complex,
    // text or integer arguments have no place for one.
    if (o.range_given && !std::strpbrk(shape_->args, "dfx"))
      Fail(std::string("--range takes the place of a real argument; ") + info_->name + " has none");
    // The digit exports do take a double and so pass the test before this one; they need a refusal
    // of their own because they give no number to measure.
    if (o.range_given && shape_->parts == 0)
      Fail("--range compares numeric results; " + std::string(info_->name) + " gives digits");
    base_ = BaseName(info_->name);
    const ExportInfo *wide = nullptr;
    if (o.wide) {
      const char *partner = WidePartner(info_->name);
      if (!partner) Fail(std::string("--wide is for the narrow text entries; ") + info_->name + " has no wide form");
      wide = numerics_client::FindExport(partner);
    }
    for (Build b : {Build::Stk, Build::Reg}) {
      // Held through unique_ptr so that each library keeps its address while the vector grows; the
      // rows below store raw pointers to them.
      libs_.push_back(std::make_unique<LoadedLibrary>(b, dir));
      if (!libs_.back()->handle()) throw LoadError{"cannot load " + libs_.back()->path() + ": " + libs_.back()->error()};
    }
    const bool two = TwoPaths(*info_, base_);
    for (const ExportInfo *e : {info_, wide}) {
      if (!e) continue;
      const ShapeRow *shape = FindShape(*e);
      for (const auto &lib : libs_) {
        // Checked once here for the export and its wide partner in both builds, which is why
        // CallLibrary can call the address without a test of its own.
        if (!lib->Address(*e)) throw LoadError{std::string(e->name) + " is not exported by " + lib->path()};
        const std::string build = numerics_client::BuildName(lib->build());
        const std::string suffix = e == wide ? " wide" : "";
        if (two) {
          // The rows are built in the order in which they are shown: the export before its wide
          // partner, stk before reg, x87 before soft. With two paths and --wide that makes eight.
          rows_.push_back({{build + " x87" + suffix, lib.get(), "x87"}, e, shape});
          rows_.push_back({{build + " soft" + suffix, lib.get(), "soft"}, e, shape});
        } else {
          rows_.push_back({{build + suffix, lib.get(), "-"}, e, shape});
        }
      }
    }
    if (handler_choice.installed)
      for (const auto &lib : libs_) {
        // Installed in each library, since each build has its own runtime. They share one function
        // and one log, which works because the rows are called one after another and Call clears
        // the log each time.
        const ExportInfo *set = numerics_client::FindExport("_set_matherr");
        Function<void(MathHandler)>(lib->Address(*set), numerics_client::UsesRegparm(lib->build(), *set))(&RecordingHandler);
      }
    // One trial call settles whether there is a host column. The answer depends on the shape and
    // the name and not on the values, so the later calls to CallHost need not check what it
    // returns. Without a range, Sample returns the given arguments and ignores its number.
    Outcome probe;
    host_ = kHost && CallHost(*shape_, base_, Read(*shape_, Sample(o.range_given ? 1.0 : 0.0)), &probe);
    // The plot is of the error, so it needs the correctly rounded values: refused before the run, never
    // an empty file or none.
    if (!o.plot.empty() && !kMpfr)
      Fail("--plot draws the error in ulps, which needs MPFR: this numcalc is built without it");
#ifdef NUMCALC_HAVE_MPFR
    Exact e;
    // Also a trial: 1.0 stands for the drawn argument, and only whether a reference exists is of
    // interest, not its value.
    if (!o.plot.empty() && !ComputeExact(*shape_, base_, Read(*shape_, Sample(1.0)), e))
      Fail("--plot draws the error in ulps, and MPFR has no reference for " + std::string(info_->name));
#endif
  }

  int RunOne() {
    const Inputs in = Read(*shape_, o_.args);
    std::vector<Outcome> out;
    // All rows are called before anything is computed or printed, so the comparison code cannot
    // disturb one row's errno or flags. The host's outcome is appended last; an index below
    // rows_.size() therefore means a library row.
    for (const RowSpec &r : rows_) out.push_back(Call(r, in, true));
    if (host_) {
      Outcome h;
      CallHost(*shape_, base_, in, &h);
      // These are not measured for the host. The dash separates "not observed" from "none", and
      // the JSON output turns it into null.
      h.raised = h.x87 = h.report = "-";
      out.push_back(h);
    }
    std::vector<std::string> labels;
    for (const RowSpec &r : rows_) labels.push_back(r.side.label);
    if (host_) labels.push_back("host");

    // The correctly rounded value and each row's error.
    bool have_exact = false;
    std::vector<Part> exact_parts;
    std::string exact_text;
    std::vector<std::vector<double>> errors(out.size());
    std::vector<bool> wrong(out.size(), false);
#ifdef NUMCALC_HAVE_MPFR
    Exact e;
    if (shape_->parts > 0 && ComputeExact(*shape_, base_, in, e)) {
      have_exact = true;
      for (int k = 0; k < shape_->parts; ++k)
        exact_parts.push_back({shape_->format, accuracy::Rounded(e[static_cast<size_t>(k)], ToAccuracy(shape_->format))});
      for (size_t r = 0; r < out.size(); ++r)
        for (size_t k = 0; k < out[r].parts.size(); ++k) {
          bool wc = false;
          // errors[r] runs parallel to the row's parts. wc reports a result of another class than
          // the exact value; one such part is enough to mark the whole row, which then shows
          // "wrong class" in place of numbers.
          errors[r].push_back(accuracy::UlpError(out[r].parts[k].v, e[k], ToAccuracy(out[r].parts[k].format), wc));
          if (wc) wrong[r] = true;
        }
    } else if (shape_->parts == 0 && MpfrDigits(base_, in, &exact_text)) {
      have_exact = true;
    }
#endif
    // Agreement: each row against the earlier rows.
    std::vector<int> same(out.size(), -1);
    // same[r] is the first earlier row with the same outcome, or -1. As the search stops at the
    // first match, the rows of a group all name its first member, and the grouping at the end
    // relies on that.
    for (size_t r = 1; r < out.size(); ++r)
      for (size_t q = 0; q < r && same[r] < 0; ++q)
        if (SameOutcome(out[r], out[q])) same[r] = static_cast<int>(q);

    // Decided over all rows, so the text column exists for all or for none and the cells keep
    // their places.
    const bool has_text = std::any_of(out.begin(), out.end(), [](const Outcome &x) { return !x.text.empty(); });
    const bool has_parts = shape_->parts > 0;
    // The headings and the cells below are built under the same conditions in the same order.
    // PrintTable, the marking and the TSV output pair them by index, so a column added in one
    // place must be added in the other.
    std::vector<std::string> heads = {"row"};
    if (has_parts) heads.insert(heads.end(), {"hex", "decimal"});
    if (has_text) heads.push_back(shape_->parts == 0 ? "digits" : "text");
    if (has_parts && kMpfr) heads.push_back("ulps");
    if (has_text && shape_->parts == 0 && kMpfr) heads.push_back("digits match");
    heads.insert(heads.end(), {"errno", "raised", "x87 flags"});
    if (handler_choice.installed) heads.push_back("handler");
    heads.insert(heads.end(), {"report", "same as"});

    auto join = [](const std::vector<std::string> &v) {
      std::string s;
      for (size_t k = 0; k < v.size(); ++k) s += (k ? ", " : "") + v[k];
      return s;
    };
    auto hexes = [&](const std::vector<Part> &p) {
      std::vector<std::string> v;
      for (const Part &x : p) v.push_back(Hex(x));
      return join(v);
    };
    auto decimals = [&](const std::vector<Part> &p) {
      std::vector<std::string> v;
      for (const Part &x : p) v.push_back(Shortest(x));
      return join(v);
    };
    auto ulps = [&](size_t r) {
      if (!have_exact) return std::string("-");
      if (wrong[r]) return std::string("wrong class");
      std::vector<std::string> v;
      for (double x : errors[r]) {
        char t[32];
        std::snprintf(t, sizeof t, "%.3g", x);
        v.push_back(t);
      }
      return join(v);
    };

    std::vector<std::vector<std::string>> cells;
    for (size_t r = 0; r < out.size(); ++r) {
      const Outcome &x = out[r];
      std::vector<std::string> c = {labels[r]};
      if (has_parts) c.insert(c.end(), {hexes(x.parts), decimals(x.parts)});
      if (has_text) c.push_back(x.text);
      if (has_parts && kMpfr) c.push_back(ulps(r));
      // exact_text has no sign part, so it is compared as a prefix. Including " sign " in the
      // prefix closes the point position: without it "decpt 1" would also match "decpt 12".
      if (has_text && shape_->parts == 0 && kMpfr) c.push_back(!have_exact ? "-" : x.text.rfind(exact_text + " sign ", 0) == 0 ? "yes" : "no");
      c.insert(c.end(), {ErrnoName(x.error), x.raised, x.x87});
      // An empty log means "none" for a library row, where the handler was installed but not
      // called, and a dash for the host, which has no such handler.
      if (handler_choice.installed) c.push_back(x.handler.empty() ? (r < rows_.size() ? "none" : "-") : x.handler);
      c.push_back(x.report.empty() ? "none" : x.report);
      c.push_back(same[r] < 0 ? "" : labels[static_cast<size_t>(same[r])]);
      cells.push_back(c);
    }

    std::string call = std::string(info_->name) + "(" + join(o_.args) + ")";
    std::string exact_line;
    if (!kMpfr) exact_line = "the error column needs MPFR: this numcalc is built without it";
    else if (!have_exact) exact_line = "no correctly rounded value: MPFR has no reference for " + std::string(info_->name);
    const std::string host_line =
        kHost ? (host_ ? "" : "no host column: the host C library is not compared for " + std::string(info_->name))
              : "the host C library is not compared in this build";

    if (o_.format == Output::Json) {
      // The one schema of numcalc's JSON (numcalc(1), JSON): the same top-level keys as a range's, each
      // row's facts under snake_case keys, numbers as JSON numbers.
      auto parts_json = [&](const std::vector<Part> &p, bool hex) {
        std::vector<std::string> v;
        for (const Part &x : p) v.push_back(hex ? Json(Hex(x)) : JsonDecimal(x));
        // A real result is a bare value and a complex one an array of two, so a reader must expect
        // either under the same key.
        return v.size() == 1 ? v[0] : "[" + join(v) + "]";
      };
      auto names = [](const std::string &list) {  // "invalid,divzero" -> ["invalid", "divzero"]; none -> []
        if (list == "-") return std::string("null");
        std::string j = "[";
        if (list != "none")
          for (size_t p = 0;;) {
            const size_t comma = list.find(',', p);
            // On the last name comma is npos; the length npos - p is then larger than the rest,
            // and substr stops at the end of the list.
            j += (p ? ", " : "") + Json(list.substr(p, comma - p));
            if (comma == std::string::npos) break;
            p = comma + 1;
          }
        return j + "]";
      };
      std::string j = "{\"export\": " + Json(info_->name) + ", \"arguments\": " + JsonArguments(o_.args) +
                      ", \"range\": null, \"mpfr\": " + (kMpfr ? "true" : "false") + ", \"host\": " + (host_ ? "true" : "false");
      j += ", \"exact\": ";
      if (!have_exact) j += "null";
      else if (has_parts) j += "{\"hex\": " + parts_json(exact_parts, true) + ", \"decimal\": " + parts_json(exact_parts, false) + "}";
      else j += "{\"digits\": " + Json(exact_text) + "}";
      j += ", \"rows\": [";
      for (size_t r = 0; r < out.size(); ++r) {
        const Outcome &x = out[r];
        const bool library = r < rows_.size();
        j += (r ? ",\n  {" : "\n  {") + std::string("\"row\": ") + Json(labels[r]);
        if (has_parts) j += ", \"hex\": " + parts_json(x.parts, true) + ", \"decimal\": " + parts_json(x.parts, false);
        if (has_text) j += std::string(", \"") + (has_parts ? "text" : "digits") + "\": " + Json(x.text);
        if (has_parts) {
          std::vector<std::string> v;
          for (double e : errors[r]) v.push_back(JsonNumber(e));
          // Both an absent reference and a wrong class give null here; "wrong_class" tells them
          // apart, being null in the first case and true in the second.
          j += ", \"ulps\": " + (!have_exact || wrong[r] ? std::string("null") : v.size() == 1 ? v[0] : "[" + join(v) + "]");
          j += std::string(", \"wrong_class\": ") + (!have_exact ? "null" : wrong[r] ? "true" : "false");
        } else {
          j += std::string(", \"digits_match\": ") +
               (!have_exact ? "null" : x.text.rfind(exact_text + " sign ", 0) == 0 ? "true" : "false");
        }
        j += ", \"errno\": " + std::to_string(x.error) + ", \"errno_name\": " + Json(ErrnoName(x.error));
        j += ", \"raised\": " + names(x.raised) + ", \"x87_flags\": " + names(x.x87);
        if (handler_choice.installed) j += ", \"handler\": " + (x.handler.empty() ? std::string("null") : Json(x.handler));
        j += ", \"report\": " + (!library || x.report.empty() ? std::string("null") : Json(x.report));
        j += ", \"same_as\": " + (same[r] < 0 ? std::string("null") : Json(labels[static_cast<size_t>(same[r])])) + "}";
      }
      j += "]}\n";
      std::fputs(j.c_str(), stdout);
      return 0;
    }
    if (o_.format == Output::Tsv) {
      // The reference is the first data line, with its values under the headings it has and blanks
      // elsewhere, so it has as many columns as the rows that follow.
      std::vector<std::string> exact_row = {"exact"};
      for (size_t k = 1; k < heads.size(); ++k)
        exact_row.push_back(!have_exact ? "" : heads[k] == "hex" ? hexes(exact_parts) : heads[k] == "decimal" ? decimals(exact_parts)
                                            : heads[k] == "digits" ? exact_text : "");
      PrintTsv(heads);
      PrintTsv(exact_row);
      for (const auto &c : cells) PrintTsv(c);
      return 0;
    }
    std::printf("%s\n", call.c_str());
    if (have_exact && has_parts)
      std::printf("correctly rounded (MPFR, %d bits): %s  %s\n", static_cast<int>(accuracy_bits()), hexes(exact_parts).c_str(),
                  decimals(exact_parts).c_str());
    else if (have_exact)
      std::printf("MPFR's digits (half away from zero): %s\n", exact_text.c_str());
    if (!exact_line.empty()) std::printf("%s\n", exact_line.c_str());
    if (!host_line.empty()) std::printf("%s\n", host_line.c_str());
    std::printf("\n");
    // Cells that differ from the first row stand out in colour on a terminal.
    std::vector<std::vector<bool>> marked(cells.size(), std::vector<bool>(heads.size(), false));
    // Compared with row 0 as formatted text, and for the value columns alone: differing errno or
    // flags do not set a mark. Row 0 itself stays unmarked.
    for (size_t r = 1; r < cells.size(); ++r)
      for (size_t k = 1; k < heads.size(); ++k)
        if ((heads[k] == "hex" || heads[k] == "text" || heads[k] == "digits") && cells[r][k] != cells[0][k]) marked[r][k] = true;
    PrintTable(heads, cells, marked);
    // The rows grouped by their bits: "bit for bit: stk x87 = reg x87; stk soft = reg soft; host".
    std::string groups;
    size_t count = 0;
    // A row with same[r] >= 0 was already listed with its group. The others each open one and
    // collect the later rows that point at them, so every row appears once.
    for (size_t r = 0; r < out.size(); ++r) {
      if (same[r] >= 0) continue;
      ++count;
      groups += groups.empty() ? "" : "; ";
      groups += labels[r];
      for (size_t q = r + 1; q < out.size(); ++q)
        if (same[q] == static_cast<int>(r)) groups += " = " + labels[q];
    }
    std::printf("\nbit for bit: %s\n", count == 1 && out.size() > 1 ? "all rows agree" : groups.c_str());
    return 0;
  }

  int RunRange();

 private:
  static long accuracy_bits() {
#ifdef NUMCALC_HAVE_MPFR
    return kPrecision;
#else
    // Not shown to the user: without MPFR have_exact stays false, and the line that prints the
    // precision is skipped.
    return 0;
#endif
  }

  // The arguments of a range as written: "x" in the place of the drawn one, the given ones around it.
  std::vector<std::string> RangeArguments() const {
    // Must place the drawn argument exactly as Sample does, or the heading would describe other
    // calls than those made. pow with the argument 2 gives x, 2; jn, whose letters are "id", with
    // 3 gives 3, x.
    std::vector<std::string> args;
    size_t given = 0;
    bool placed = false;
    for (const char *a = shape_->args; *a; ++a) {
      if (!placed && (*a == 'd' || *a == 'f' || *a == 'x')) {
        args.push_back("x");
        placed = true;
      } else {
        args.push_back(given < o_.args.size() ? o_.args[given++] : "0");
      }
    }
    return args;
  }

  // The command-line arguments with the range's argument in front of the given ones, as its bit pattern.
  std::vector<std::string> Sample(double x) const {
    std::vector<std::string> args;
    size_t given = 0;
    // Without a range it starts as true, so nothing is replaced and the given arguments are
    // returned in order.
    bool placed = !o_.range_given;
    for (const char *a = shape_->args; *a; ++a) {
      if (!placed && (*a == 'd' || *a == 'f' || *a == 'x')) {
        char t[48];
        if (*a == 'f') {
          // The draw is rounded to float before it is written, so library, host and MPFR all get
          // the same float and the rounding of the draw is not counted as an error.
          const float f = static_cast<float>(x);
          uint32_t b;
          std::memcpy(&b, &f, 4);
          std::snprintf(t, sizeof t, "x:%08X", b);
        } else if (*a == 'x') {  // Hex gives 0xSSSS:<significand>, the reader takes x:SSSS:<significand>
          // The + 2 skips the "0x". The temporary string lives to the end of the full expression,
          // long enough for snprintf to copy it.
          std::snprintf(t, sizeof t, "x:%s", Hex(Part{Format::Extended, static_cast<long double>(x)}).c_str() + 2);
        } else {
          // A bit pattern goes through Read without a decimal conversion, so the value called is
          // exactly the one drawn.
          std::snprintf(t, sizeof t, "x:%016llX", static_cast<unsigned long long>(DoubleBits(x)));
        }
        args.push_back(t);
        placed = true;
      } else {
        args.push_back(given < o_.args.size() ? o_.args[given++] : "0");
      }
    }
    return args;
  }

  Outcome Call(const RowSpec &r, const Inputs &in, bool capture) const {
    Outcome o;
    // The path switch lives in this build's own runtime, so setting it leaves the other build
    // alone. The old byte is put back at the end, and a row without a choice of path runs with
    // whatever is there.
    unsigned char *real87 = static_cast<unsigned char *>(r.side.lib->RuntimeSymbol("__real87"));
    const unsigned char saved = real87 ? *real87 : 0;
    if (real87 && std::strcmp(r.side.path, "-") != 0) *real87 = std::strcmp(r.side.path, "soft") == 0 ? 0 : 1;
    // These two are optional: a runtime that lacks them is still compared, and the "raised" column
    // shows a dash.
    auto clear = reinterpret_cast<void (*)()>(r.side.lib->RuntimeSymbol("cruntime_clear_raised"));
    auto raised = reinterpret_cast<unsigned (*)()>(r.side.lib->RuntimeSymbol("cruntime_raised"));
    if (clear) clear();
    handler_log.clear();
    std::unique_ptr<StderrCapture> capturing;
    // Used for a single call, where the report is shown in the row. RunRange passes false because
    // it redirects standard error once around the whole run instead of creating a file for each
    // call.
    if (capture) capturing = std::make_unique<StderrCapture>();
    std::fflush(stdout);
    ClearX87();
    // Comes last before the call: setting up the capture and flushing use the C library and can
    // change errno.
    errno = 0;
    CallLibrary(*r.shape, *r.side.lib, *r.info, in, &o);
    // errno and then the x87 flags are read before anything else, as finishing the capture and
    // building strings could change both.
    o.error = errno;
    o.x87 = X87Names(X87Flags());
    if (capturing) o.report = capturing->Finish();
    o.raised = raised ? RaisedNames(raised()) : "-";
    o.handler = handler_log;
    if (real87) *real87 = saved;
    return o;
  }

  static std::string Json(const std::string &s) {
    std::string j = "\"";
    for (unsigned char c : s) {
      if (c == '"' || c == '\\') j += std::string("\\") + static_cast<char>(c);
      else if (c < 0x20) {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04x", c);
        j += u;
      } else j += static_cast<char>(c);
    }
    return j + "\"";
  }

  // A number in JSON: the shortest decimal that reads back to it (finite values), the text "inf",
  // "-inf" or "nan" otherwise, which JSON has no number for.
  static std::string JsonNumber(double v) {
    if (std::isnan(v)) return "\"nan\"";
    if (std::isinf(v)) return v < 0 ? "\"-inf\"" : "\"inf\"";
    return Shortest(D(v));
  }
  // A result's shortest decimal as a JSON number (an 80-bit value keeps its 21 digits).
  static std::string JsonDecimal(const Part &p) {
    // The cast to double is made only for infinities and NaN, which survive it. A finite 80-bit
    // value is printed directly, since a double could not hold all its digits or its range.
    if (!std::isfinite(p.v)) return JsonNumber(static_cast<double>(p.v));
    return Shortest(p);
  }
  // The arguments as given: one string each, and for a range "x" in the place of the drawn one.
  std::string JsonArguments(const std::vector<std::string> &args) const {
    std::string j = "[";
    for (size_t k = 0; k < args.size(); ++k) j += (k ? ", " : "") + Json(args[k]);
    return j + "]";
  }

  static void PrintTsv(const std::vector<std::string> &c) {
    std::string line;
    for (size_t k = 0; k < c.size(); ++k) {
      std::string cell = c[k];
      // A tab inside a cell would shift the columns after it.
      std::replace(cell.begin(), cell.end(), '\t', ' ');
      line += (k ? "\t" : "") + cell;
    }
    std::printf("%s\n", line.c_str());
  }

  static bool Colour() {
    const char *term = std::getenv("TERM");
    const char *no_colour = std::getenv("NO_COLOR");  // the convention: present and not empty
    // All three conditions are needed: output to a terminal, NO_COLOR absent or empty, and a TERM
    // other than "dumb". Redirected output thus carries no escape sequences.
    return isatty(fileno(stdout)) && !(no_colour && *no_colour) && !(term && !std::strcmp(term, "dumb"));
  }

  static void PrintTable(const std::vector<std::string> &heads, const std::vector<std::vector<std::string>> &cells,
                         const std::vector<std::vector<bool>> &marked) {
    std::vector<size_t> width(heads.size());
    for (size_t k = 0; k < heads.size(); ++k) {
      width[k] = heads[k].size();
      // Each row must have as many cells as there are headings. Widths are counted in bytes.
      for (const auto &c : cells) width[k] = std::max(width[k], c[k].size());
    }
    const bool colour = Colour();
    auto print = [&](const std::vector<std::string> &c, const std::vector<bool> *mark, bool agrees) {
      std::string line;
      for (size_t k = 0; k < c.size(); ++k) {
        std::string cell = c[k];
        // Padded before the colour sequences are added, as those take up characters in the string
        // but no columns on the screen. The last column is not padded.
        cell.resize(k + 1 < c.size() ? width[k] : cell.size(), ' ');
        if (colour && mark && (*mark)[k]) cell = "\033[1;31m" + cell + "\033[0m";
        else if (colour && agrees && k + 1 == c.size()) cell = "\033[32m" + cell + "\033[0m";
        line += (k ? "  " : "") + cell;
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      std::printf("%s\n", line.c_str());
    };
    print(heads, nullptr, false);
    for (size_t r = 0; r < cells.size(); ++r) print(cells[r], &marked[r], !cells[r].back().empty());
  }

  // A reference, not a copy: the Options must outlive this object, as they do in Run.
  const Options &o_;
  const ExportInfo *info_ = nullptr;
  const ShapeRow *shape_ = nullptr;
  std::string base_;
  // Owns the libraries; rows_ points into it, and entries must not be removed while rows are in
  // use.
  std::vector<std::unique_ptr<LoadedLibrary>> libs_;
  std::vector<RowSpec> rows_;
  bool host_ = false;
};

// --range: every row over seeded draws from [LO, HI] (uniform, or logarithmic for a positive range over
// more than three decades).
int Comparison::RunRange() {
  // With 1:1001 the ratio is above 1000 and the draws are logarithmic; 1:1000 is drawn uniformly,
  // as is any range that reaches zero or below.
  accuracy::Range range{o_.lo, o_.hi, o_.lo > 0 && o_.hi / o_.lo > 1000, false, 1};
  std::mt19937_64 gen(o_.seed);
  const size_t n_rows = rows_.size() + (host_ ? 1 : 0);
  std::vector<std::string> labels;
  for (const RowSpec &r : rows_) labels.push_back(r.side.label);
  if (host_) labels.push_back("host");
  std::vector<std::vector<accuracy::Sample>> samples(n_rows);
  // A maximum of -1 marks a row for which no draw gave an error in the right class. The table then
  // shows a dash and the JSON null.
  std::vector<double> max_error(n_rows, -1), max_at(n_rows, 0), sum(n_rows, 0);
  std::vector<long> wrong(n_rows, 0), measured(n_rows, 0);
  // Counts for each pair of rows the draws on which they differ. It is filled symmetrically, so
  // later code may read either half.
  std::vector<std::vector<long>> differ(n_rows, std::vector<long>(n_rows, 0));

  // The library's report lines would drown the table: standard error is set aside during the run, and the
  // progress line (on a terminal, for a run longer than a second) goes to the terminal itself.
  std::fflush(stderr);
  // Duplicated before the capture takes over descriptor 2, because afterwards that descriptor
  // leads to the temporary file. If it fails there is simply no progress line.
  const int terminal = dup(2);
  const bool progress = terminal >= 0 && isatty(terminal);
  StderrCapture quiet;
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  bool shown = false;
  for (long s = 0; s < o_.samples; ++s) {
    const double x = accuracy::Draw(gen, range);
    // Read once per draw, so all rows and the host are called with identical inputs.
    const Inputs in = Read(*shape_, Sample(x));
    std::vector<Outcome> out;
    for (const RowSpec &r : rows_) out.push_back(Call(r, in, false));
    if (host_) {
      Outcome h;
      CallHost(*shape_, base_, in, &h);
      out.push_back(h);
    }
#ifdef NUMCALC_HAVE_MPFR
    Exact e;
    if (ComputeExact(*shape_, base_, in, e))
      for (size_t r = 0; r < n_rows; ++r) {
        // For a complex result the larger error of the two parts stands for the draw, and one part
        // of the wrong class marks the draw as wrong.
        double worst = 0;
        bool wc = false;
        for (size_t k = 0; k < out[r].parts.size(); ++k) {
          bool w = false;
          worst = std::max(worst, accuracy::UlpError(out[r].parts[k].v, e[k], ToAccuracy(out[r].parts[k].format), w));
          wc = wc || w;
        }
        samples[r].push_back({x, 0, worst, wc});
        ++measured[r];
        wrong[r] += wc;
        sum[r] += worst;
        // A draw of the wrong class is counted in its own column and does not set the maximum,
        // where it would hide the largest ordinary error.
        if (!wc && worst > max_error[r]) max_error[r] = worst, max_at[r] = x;
      }
#endif
    for (size_t r = 0; r < n_rows; ++r)
      for (size_t q = r + 1; q < n_rows; ++q)
        if (!SameOutcome(out[r], out[q])) ++differ[r][q], ++differ[q][r];
    const auto now = std::chrono::steady_clock::now();
    // Nothing is shown in the first second, and after that the line is renewed at most five times
    // a second. The carriage return at its start makes it overwrite itself.
    if (progress && now - start > std::chrono::seconds(1) && now - last > std::chrono::milliseconds(200)) {
      last = now;
      const std::string line = "\rnumcalc: " + std::to_string(s + 1) + " of " + std::to_string(o_.samples) + " samples";
      // The result is tested and dropped: a failed progress line must not stop the measurement.
      if (write(terminal, line.c_str(), line.size()) < 0) {}
      shown = true;
    }
  }
  // Puts standard error back before the results are printed; the collected report lines are
  // discarded. The progress line is then erased through the duplicate, which is closed last.
  quiet.Finish();
  if (shown && write(terminal, "\r\033[K", 4) < 0) {}
  if (terminal >= 0) close(terminal);

  // Without a reference for this export no row is measured, and the error columns are left out
  // altogether.
  const bool have_errors = kMpfr && std::any_of(measured.begin(), measured.end(), [](long m) { return m > 0; });
  char t[128];
  auto number = [&](double v) {
    std::snprintf(t, sizeof t, "%.3g", v);
    return std::string(t);
  };
  auto argument = [&](double v) {
    // 17 digits, so the argument of the largest error can be passed back to a single comparison
    // and give the same double.
    std::snprintf(t, sizeof t, "%.17g", v);
    return std::string(t);
  };
  std::vector<std::string> heads = {"row"};
  if (have_errors) heads.insert(heads.end(), {"max ulps", "at", "mean ulps", "wrong class"});
  for (const std::string &l : labels) heads.push_back("differs from " + l);
  std::vector<std::vector<std::string>> cells;
  for (size_t r = 0; r < n_rows; ++r) {
    std::vector<std::string> c = {labels[r]};
    if (have_errors)
      c.insert(c.end(), {max_error[r] < 0 ? "-" : number(max_error[r]), max_error[r] < 0 ? "-" : argument(max_at[r]),
                         measured[r] ? number(sum[r] / static_cast<double>(measured[r])) : "-", std::to_string(wrong[r])});
    for (size_t q = 0; q < n_rows; ++q) c.push_back(q == r ? "-" : std::to_string(differ[r][q]));
    cells.push_back(c);
  }
  // The call with the drawn argument as x where others are given (pow(x, 2)); the name alone otherwise.
  const std::vector<std::string> range_args = RangeArguments();
  std::string call = info_->name;
  // With one argument there is nothing to tell apart and the bare name is used.
  if (range_args.size() > 1) {
    call += "(";
    for (size_t k = 0; k < range_args.size(); ++k) call += (k ? ", " : "") + range_args[k];
    call += ")";
  }
  const std::string what = call + " over [" + Shortest(D(o_.lo)) + ", " + Shortest(D(o_.hi)) + "]" +
                           (range.logarithmic ? " (logarithmic draws)" : " (uniform draws)") + ", " +
                           std::to_string(o_.samples) + " samples, seed " + std::to_string(o_.seed);
  if (o_.format == Output::Tsv) {
    PrintTsv(heads);
    for (const auto &c : cells) PrintTsv(c);
    return 0;
  }
  if (o_.format == Output::Json) {
    std::string j = "{\"export\": " + Json(info_->name) + ", \"arguments\": " + JsonArguments(range_args) +
                    ", \"range\": {\"lo\": " + JsonNumber(o_.lo) + ", \"hi\": " + JsonNumber(o_.hi) +
                    ", \"draws\": " + (range.logarithmic ? "\"logarithmic\"" : "\"uniform\"") +
                    ", \"samples\": " + std::to_string(o_.samples) + ", \"seed\": " + std::to_string(o_.seed) +
                    "}, \"mpfr\": " + (kMpfr ? "true" : "false") + ", \"host\": " + (host_ ? "true" : "false") +
                    ", \"exact\": null, \"rows\": [";
    for (size_t r = 0; r < n_rows; ++r) {
      j += (r ? ",\n  {" : "\n  {") + Json("row") + ": " + Json(labels[r]);
      if (have_errors)
        j += ", \"max_ulps\": " + (max_error[r] < 0 ? std::string("null") : JsonNumber(max_error[r])) +
             ", \"at\": " + (max_error[r] < 0 ? std::string("null") : JsonNumber(max_at[r])) +
             ", \"mean_ulps\": " + (measured[r] ? JsonNumber(sum[r] / static_cast<double>(measured[r])) : std::string("null")) +
             ", \"wrong_class\": " + std::to_string(wrong[r]);
      j += ", \"differs\": [";
      // The separator is chosen by looking at the last character written, because the row itself
      // is skipped and the first entry is not at a fixed index.
      for (size_t q = 0; q < n_rows; ++q)
        if (q != r)
          j += std::string(j.back() == '[' ? "" : ", ") + "{\"from\": " + Json(labels[q]) + ", \"draws\": " +
               std::to_string(differ[r][q]) + "}";
      j += "]}";
    }
    j += "]}\n";
    std::fputs(j.c_str(), stdout);
    return 0;
  }
  std::printf("%s\n", what.c_str());
  if (!kMpfr) std::printf("the error columns need MPFR: this numcalc is built without it\n");
  else if (!have_errors) std::printf("no error columns: MPFR has no reference for %s\n", info_->name);
  if (kHost && !host_) std::printf("no host column: the host C library is not compared for %s\n", info_->name);
  if (!kHost) std::printf("the host C library is not compared in this build\n");
  std::printf("\n");
  PrintTable(heads, cells, std::vector<std::vector<bool>>(cells.size(), std::vector<bool>(heads.size(), false)));
  // A requested plot cannot be lost here: the constructor refuses --plot when MPFR or its
  // reference is missing.
  if (!have_errors) return 0;
  static const struct {
    const char *colour;
    char mark;
  } kLook[] = {{"#1f77b4", '*'}, {"#d62728", 'o'}, {"#2ca02c", '+'}, {"#ff7f0e", 'x'}, {"#9467bd", 'h'},
               {"#8c564b", '#'}, {"#e377c2", '%'}, {"#7f7f7f", '@'}, {"#bcbd22", '&'}};
  // Rows with the same result in every draw have the same errors: they are one series, named after all
  // of them ("stk x87 = reg x87"), so that none hides another.
  std::vector<accuracy::Series> series;
  std::vector<size_t> head(n_rows);
  for (size_t r = 0; r < n_rows; ++r) {
    // A row joins the first earlier series head from which it differed in no draw, and is compared
    // with heads alone. Only rows that remain their own head become a series.
    head[r] = r;
    for (size_t q = 0; q < r && head[r] == r; ++q)
      if (head[q] == q && differ[q][r] == 0) head[r] = q;
    if (head[r] != r) continue;
    std::string name = labels[r];
    // Adds the later rows that agree with this one throughout, leaving out those that an earlier
    // row also agrees with and has already named.
    for (size_t q = r + 1; q < n_rows; ++q)
      if (differ[r][q] == 0 && std::none_of(head.begin(), head.begin() + static_cast<ptrdiff_t>(r), [&](size_t h) {
            return h != r && differ[h][q] == 0;
          }))
        name += " = " + labels[q];
    // The host has the look at index 4 whatever its row number, and library rows step over it:
    // rows 0 to 3 use 0 to 3, row 4 uses 5. The index stops at 8, the end of the table.
    const auto &look = r + 1 == n_rows && host_ ? kLook[4] : kLook[std::min<size_t>(r < 4 ? r : r + 1, 8)];
    // The series holds a pointer to the samples, so that vector must stay in place until the plots
    // are written.
    series.push_back({name, look.colour, look.mark, &samples[r]});
  }
  if (!o_.plot.empty()) {
    // Opens the file for writing once beforehand, so a bad path ends in a message with the
    // system's reason. This empties an existing file.
    FILE *probe = std::fopen(o_.plot.c_str(), "w");
    if (!probe) Fail("cannot write " + o_.plot + ": " + std::strerror(errno));
    std::fclose(probe);
    // The error axis is log10(1 + ulps): close to linear below one ulp, logarithmic above.
    accuracy::LinePlotLegend legend;
    legend.below = true;
    accuracy::WriteLinePlot(o_.plot, call + ": error in ulps (scale log(1 + ulps): near linear below 1, logarithmic above)",
                            range, series, legend);
    std::printf("\nplot written to %s\n", o_.plot.c_str());
    return 0;
  }
  std::printf("\nerror in ulps against x (the largest of each column;");
  for (size_t k = 0; k < series.size(); ++k)
    std::printf("%s %c %s", k ? "," : "", series[k].mark, series[k].name.c_str());
  std::printf(", earlier rows drawn over later ones; ! a result of the wrong class)\n\n");
  // Reversed after the legend is printed, so the legend keeps the table's order while the first
  // row is drawn last and ends up on top.
  std::reverse(series.begin(), series.end());
  std::fputs(accuracy::TextPlot(range, series, 64, 12).c_str(), stdout);
  return 0;
}

}  // namespace

int Run(int argc, char **argv, const std::string &library_dir) {
  try {
    // o is declared before the Comparison because that keeps a reference to it; locals are
    // destroyed in reverse order.
    const Options o = Parse(argc, argv);
    if (o.help) {
      const std::string text = numcalc_usage::CompareHelp();
      std::fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
    Comparison c(o, library_dir);
    return o.range_given ? c.RunRange() : c.RunOne();
  } catch (const UsageError &e) {
    // By the time a handler runs, the stack is unwound and any capture has restored standard
    // error, so the message reaches the user.
    std::fprintf(stderr, "numcalc: %s\n", e.text.c_str());
    return 2;
  } catch (const LoadError &e) {
    std::fprintf(stderr, "numcalc: %s\n", e.text.c_str());
    return 1;
  }
}

}  // namespace numcalc_compare
