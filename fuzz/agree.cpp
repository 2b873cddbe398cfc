// The two builds against each other: every function export of numerics_stk and of numerics_reg, loaded
// into one process, is called with the same arguments on the same path (x87 or software), and what the
// caller can see must be the same: the result's bytes, every output argument and buffer, an end
// position as an offset into its text, a returned text, errno, the records the error handler receives,
// the runtime's raiser flags and the x87 status and control words after the call. On i386 the two builds
// differ in how the C-level exports take their integer and pointer arguments (registers in
// numerics_reg), so this runs different code on each side there; on x86_64 it checks that the naming rule
// is the only difference.
// Arguments come from the fuzzer's bytes by parameter type (the signature each export has in the list),
// with the counts that size a read (the polynomial degree) kept within the coefficients given, and the
// buffers a formatter writes sized for its largest output. Exports that change state the next call reads
// (the handler, the x87 status word) or that return addresses of their own are left out.
#include <cerrno>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "fuzz_support.h"
#include "observation.h"

using namespace fuzz;
using numerics_client::Build;
using numerics_client::ExportInfo;
using numerics_client::Function;
using numerics_client::LoadedLibrary;

namespace {

// What a call shows, twice: exactly, for the two builds in one process, and with every double and float
// NaN folded into one value, for the replay digest that compares the x86_64 and i386 targets. Where two
// NaN operands meet in a commutative operation, which one comes out is the compiler's choice of operand
// order, and the two targets' compilers choose differently; a lone NaN's travel is compared through
// what it changes (a report, a branch), not through its payload.
struct Sink {
  std::string exact, folded;
  void Append(const void *p, size_t n) {
    exact.append(static_cast<const char *>(p), n);
    folded.append(static_cast<const char *>(p), n);
  }
  template <class T>
  void Put(const T &v) {
    exact.append(reinterpret_cast<const char *>(&v), sizeof v);
    const T f = Folded(v);
    folded.append(reinterpret_cast<const char *>(&f), sizeof f);
  }
  template <class T>
  static T Folded(T v) {
    if constexpr (std::is_floating_point_v<T>) {
      return v != v ? T(__builtin_nan("")) : v;
    } else if constexpr (std::is_same_v<T, ComplexDouble> || std::is_same_v<T, ComplexFloat>) {
      return T{Folded(v.re), Folded(v.im)};
    } else {
      return v;
    }
  }
};

// What one call shows its caller, in one build.
struct Outcome {
  Sink bytes;  // the result, then each argument's observable state, in order
  int error = 0;
  unsigned raised = 0;
  unsigned short x87_status = 0, x87_control = 0;
  Sink records;  // the error records the handler received
  std::string lines;  // the report lines written (under libFuzzer only: see ReportLines)
};

// The report lines the library writes to the C runtime's standard error (the complex reporters
// write theirs whatever the handler says). Under libFuzzer they would fill the run's log (tens of
// megabytes in a campaign), so there each call's lines go to a memory stream instead and the two
// builds' lines are compared. In a replay they stay on standard error, where the driver captures
// them into the digest. (The C library's stderr is a variable of its own that a program may set;
// the runtime reads it at every report, the fuzzer's own output and the sanitizers' do not. The
// Win32 build has only the replay.)
class ReportLines {
 public:
  explicit ReportLines(std::string &out) : out_(out) {
#if !defined(_WIN32)
    if (CurrentDigest().on) return;
    static FILE *const sink = fmemopen(buffer_, sizeof buffer_, "w");
    Check(sink != nullptr, "no memory stream for the report lines");
    const int error = errno;  // the call's errno is read after it
    std::rewind(sink);
    errno = error;
    saved_ = stderr;
    stderr = sink;
#endif
  }
  ~ReportLines() {
#if !defined(_WIN32)
    if (!saved_) return;
    const int error = errno;
    FILE *sink = stderr;
    stderr = saved_;
    std::fflush(sink);
    const long n = std::ftell(sink);
    out_.assign(buffer_, n > 0 ? static_cast<size_t>(n) : 0);
    errno = error;
#endif
  }

 private:
#if !defined(_WIN32)
  static inline char buffer_[4096];
#endif
  std::string &out_;
  FILE *saved_ = nullptr;
};

struct Side {
  LoadedLibrary lib;
  numerics_client::RuntimeHooks runtime;
  explicit Side(Build build) : lib(build, NUMERICS_LIB_DIR) {
    Check(lib.handle() != nullptr, "cannot load %s: %s", lib.path().c_str(), lib.error().c_str());
    std::string error;
    Check(runtime.Bind(lib, error), "%s: %s", lib.path().c_str(), error.c_str());
    // Every report is kept and accepted (no message, errno untouched).
    runtime.SetHandler(&numerics_client::AcceptingHandler);
  }
};

Side &Stk() {
  static Side side(Build::Stk);
  return side;
}
Side &Reg() {
  static Side side(Build::Reg);
  return side;
}

// The call's texts: an end position is written as its offset into the text it points into.
struct Texts {
  const void *begin = nullptr;
  size_t units = 0;
  size_t unit_size = 1;
};

// The buffers a call may write through a char* (a formatter's output): large enough for any count the
// formatters accept here, and compared whole.
constexpr size_t kBuffer = 1024;

// One argument of parameter type T, made from the fuzzer's bytes once and set up afresh for each side.
template <class T, class = void>
struct Arg;

template <class T>
struct Arg<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_same_v<T, ExtendedReal> ||
                               std::is_same_v<T, ComplexDouble> || std::is_same_v<T, ComplexFloat>>> {
  T v;
  explicit Arg(Input &in) {
    // (time_t, a long, takes as many bytes on both targets, so that a corpus replays alike on both.)
    if constexpr (std::is_integral_v<T> && (sizeof(T) <= 4 || std::is_same_v<T, long>)) {
      // Orders, counts and flags are mostly small. Beyond 2^20 the Bessel recurrences' time grows with the
      // order (seconds at 2^31) and nothing new happens elsewhere, so larger values are folded into it.
      v = static_cast<T>(in.Count() % (1 << 20));
    } else {
      v = in.Take<T>();
    }
  }
  void Prepare(Texts &) {}
  T Value() { return v; }
  void Observe(Sink &, const Texts &) const {}
};

// A value the export reads through a pointer (it must not change) or writes through one (in place or
// an output: filled from the fuzzer's bytes beforehand, so that a byte left unwritten shows too).
template <class T>
struct Arg<T *, std::enable_if_t<!std::is_same_v<std::remove_const_t<T>, char> &&
                                 !std::is_same_v<std::remove_const_t<T>, wchar_t> &&
                                 !std::is_same_v<std::remove_const_t<T>, char16_t> && !std::is_pointer_v<T> &&
                                 !std::is_same_v<std::remove_const_t<T>, ConversionControl> &&
                                 !std::is_same_v<std::remove_const_t<T>, PrintSpec> &&
                                 !std::is_same_v<std::remove_const_t<T>, MathExceptionRecord> &&
                                 !std::is_function_v<T>>> {
  using V = std::remove_const_t<T>;
  static constexpr size_t kCount = 32;  // room for the polynomial evaluators' coefficients
  V given[kCount];
  V now[kCount];
  explicit Arg(Input &in) {
    for (V &g : given) g = in.Take<V>();
  }
  void Prepare(Texts &) { std::memcpy(now, given, sizeof now); }
  T *Value() { return now; }
  void Observe(Sink &out, const Texts &) const {
    for (const V &v : now) out.Put(v);
  }
};

// A handler (only _set_matherr takes one, and it is left out).
template <class T>
struct Arg<T *, std::enable_if_t<std::is_function_v<T>>> {
  explicit Arg(Input &) {}
  void Prepare(Texts &) {}
  T *Value() { return nullptr; }
  void Observe(Sink &, const Texts &) const {}
};

// A NUL-terminated text in a heap block that ends at its NUL; bytes above 0x7F become units above 255
// with the same low seven bits in the wide forms.
template <class C>
struct Arg<const C *, std::enable_if_t<std::is_same_v<C, char> || std::is_same_v<C, wchar_t> ||
                                       std::is_same_v<C, char16_t>>> {
  std::vector<C> text;
  explicit Arg(Input &in) {
    const size_t n = in.Take<uint8_t>();
    for (size_t i = 0; i < n; ++i) {
      const unsigned char c = in.Take<uint8_t>();
      text.push_back(static_cast<C>(sizeof(C) == 1 || c < 0x80 ? c : 0x100 | (c & 0x7F)));
    }
    text.push_back(0);
  }
  void Prepare(Texts &t) {
    t.begin = text.data();
    t.units = text.size();
    t.unit_size = sizeof(C);
  }
  const C *Value() { return text.data(); }
  void Observe(Sink &, const Texts &) const {}
};

// An end position: written as its offset into the call's text.
template <class C>
struct Arg<C **, std::enable_if_t<std::is_same_v<C, char> || std::is_same_v<C, wchar_t> ||
                                  std::is_same_v<C, char16_t>>> {
  C *end = nullptr;
  explicit Arg(Input &) {}
  void Prepare(Texts &) { end = nullptr; }
  C **Value() { return &end; }
  void Observe(Sink &out, const Texts &t) const {
    const char *base = static_cast<const char *>(t.begin);
    const int64_t offset = end ? (reinterpret_cast<const char *>(end) - base) / static_cast<int64_t>(t.unit_size) : -1;
    Check(!end || (offset >= 0 && static_cast<size_t>(offset) < t.units), "end position outside the text");
    out.Put(offset);
  }
};

// An output buffer (gcvt, _EFG_Format, __LDcvt), compared whole; a returned pointer into it is written
// as its offset.
template <class C>
struct Arg<C *, std::enable_if_t<std::is_same_v<C, char> || std::is_same_v<C, wchar_t> ||
                                 std::is_same_v<C, char16_t>>> {
  C buffer[kBuffer] = {};
  explicit Arg(Input &) {}
  void Prepare(Texts &) { std::memset(buffer, 0x5A, sizeof buffer); }
  C *Value() { return buffer; }
  void Observe(Sink &out, const Texts &) const {
    out.Append(buffer, sizeof buffer);
  }
};

template <>
struct Arg<ConversionControl *, void> {
  ConversionControl given;
  ConversionControl now;
  explicit Arg(Input &in) {
    std::memset(&given, 0x5A, sizeof given);
    given.digits = static_cast<int8_t>(in.Take<uint8_t>());
    given.scale = static_cast<int8_t>(in.Take<uint8_t>());
    given.flags = in.Take<uint8_t>();
    given.exponent_char = in.Take<uint8_t>();
    given.exponent_width = in.Take<uint8_t>() % 6;
  }
  void Prepare(Texts &) { now = given; }
  ConversionControl *Value() { return &now; }
  void Observe(Sink &out, const Texts &) const { out.Put(now); }
};

template <>
struct Arg<PrintSpec *, void> {
  PrintSpec given;
  PrintSpec now;
  explicit Arg(Input &in) {
    std::memset(&given, 0xA5, sizeof given);
    const uint8_t letter = in.Take<uint8_t>();
    given.flag_bits = in.Take<uint8_t>();
    given.modifier_bits = in.Take<uint8_t>();
    given.precision = static_cast<int8_t>(in.Take<uint8_t>());
    given.prefix_count = 0;
    given.conversion = letter < 0xF0 ? "eEfFgG"[letter % 6] : letter;
    given.pad_char = '*';
  }
  void Prepare(Texts &) { now = given; }
  PrintSpec *Value() { return &now; }
  void Observe(Sink &out, const Texts &) const { out.Put(now); }
};

// The formatter's argument pointer: the 12 bytes of a long double slot (or 8 of a double), and the
// pointer written as its offset after the call.
template <>
struct Arg<PrintArgPointer *, void> {
  unsigned char slot[12];
  PrintArgPointer p;
  explicit Arg(Input &in) {
    for (unsigned char &b : slot) b = in.Take<uint8_t>();
    slot[10] = slot[11] = 0;
  }
  void Prepare(Texts &) { p = slot; }
  PrintArgPointer *Value() { return &p; }
  void Observe(Sink &out, const Texts &) const { out.Put(static_cast<int64_t>(p - slot)); }
};

template <>
struct Arg<MathExceptionRecord *, void> {
  MathExceptionRecord given;
  MathExceptionRecord now;
  explicit Arg(Input &in) {
    static const char *const kNames[] = {"sqrt", "log", "pow", "", nullptr};
    given.type = in.Take<uint8_t>() % 8;
    given.name = kNames[in.Take<uint8_t>() % 5];
    given.first_arg = in.Take<double>();
    given.second_arg = in.Take<double>();
    given.retval = in.Take<double>();
  }
  void Prepare(Texts &) { now = given; }
  MathExceptionRecord *Value() { return &now; }
  void Observe(Sink &out, const Texts &) const {
    out.Put(now.type);
    Check(now.name == given.name, "the record's name was replaced");
    out.Put(now.first_arg);
    out.Put(now.second_arg);
    out.Put(now.retval);
  }
};

// A returned text that does not point into an argument (the conversion buffer of ecvt and fcvt): its
// units up to the NUL; one that does: its offset.
template <class C>
void PutText(Sink &out, const C *p, const void *within, size_t size) {
  const char *b = static_cast<const char *>(within);
  const char *q = reinterpret_cast<const char *>(p);
  if (!p) {
    out.Append("(null)", 6);
  } else if (within && q >= b && q < b + size) {
    out.Put(static_cast<int64_t>(q - b));
  } else {
    size_t n = 0;
    while (n < 512 && p[n]) ++n;
    out.Append(q, n * sizeof(C));
  }
}

template <class R, class... A>
Outcome Call(Side &side, const ExportInfo &info, std::tuple<Arg<A>...> &args) {
  const Function<R(A...)> fn(side.lib.Address(info.name),
                             numerics_client::UsesRegparm(side.lib.build(), info));
  Outcome o;
  Texts texts;
  std::apply([&](auto &...a) { (a.Prepare(texts), ...); }, args);
  auto call = [&] { return std::apply([&](auto &...a) { return fn(a.Value()...); }, args); };
  // The first char* argument, if any, is where a returned char* may point.
  const void *buffer = nullptr;
  std::apply([&](auto &...a) {
    ([&] {
      if constexpr (requires { a.buffer; }) {
        if (!buffer) buffer = a.buffer;
      }
    }(), ...);
  }, args);
  // Each call starts from the same x87 state (fninit, the default control word), whatever the call
  // before it left.
  using Result = std::conditional_t<std::is_void_v<R>, int, R>;
  Result r{};
  const numerics_client::CallEffects e = numerics_client::ObserveCall(side.runtime, numerics_client::X87Start{}, [&] {
    ReportLines lines(o.lines);
    if constexpr (std::is_void_v<R>) call();
    else r = call();
  });
  o.error = e.error;
  if constexpr (std::is_void_v<R>) {
  } else if constexpr (std::is_pointer_v<R> &&
                       (std::is_same_v<std::remove_pointer_t<R>, char> ||
                        std::is_same_v<std::remove_pointer_t<R>, wchar_t> ||
                        std::is_same_v<std::remove_pointer_t<R>, char16_t>)) {
    PutText(o.bytes, r, buffer, kBuffer * sizeof(std::remove_pointer_t<R>));
  } else if constexpr (std::is_pointer_v<R> && sizeof...(A) > 0) {
    // The complex functions return their result pointer: its offset from the first argument.
    o.bytes.Put(static_cast<int64_t>(reinterpret_cast<const char *>(r) -
                                      reinterpret_cast<const char *>(std::get<0>(args).now)));
  } else {
    o.bytes.Put(r);
  }
  o.x87_status = e.status;
  o.x87_control = e.control;
  o.raised = e.raised;
  for (const numerics_client::HandlerRecord &h : e.records) {
    o.records.Put(h.record.type);
    o.records.Append(h.name.data(), h.name.size());
    o.records.Put(h.record.first_arg);
    o.records.Put(h.record.second_arg);
    o.records.Put(h.record.retval);
  }
  std::apply([&](auto &...a) { (a.Observe(o.bytes, texts), ...); }, args);
  return o;
}

std::string Hex(const std::string &s) {
  std::string h;
  char t[4];
  for (size_t i = 0; i < s.size() && i < 96; ++i) {
    std::snprintf(t, sizeof t, "%02x", static_cast<unsigned char>(s[i]));
    h += t;
  }
  return h + (s.size() > 96 ? "..." : "");
}

template <class R, class... A>
void Agree(const ExportInfo &info, Input &in, R (*)(A...)) {
  std::tuple<Arg<A>...> args{Arg<A>(in)...};
  if constexpr (std::is_same_v<R(A...), double(double, const double *, int)>) {
    // The polynomial evaluators read degree + 1 coefficients (at least the first).
    int &degree = std::get<2>(args).v;
    degree = static_cast<int>(static_cast<unsigned>(degree) % Arg<const double *>::kCount);
  }
  const Outcome s = Call<R, A...>(Stk(), info, args);
  const Outcome r = Call<R, A...>(Reg(), info, args);
  // The replay digest: what the stack-convention build showed (the other must agree with it).
  Record(info.name, std::strlen(info.name));
  Record(s.bytes.folded.data(), s.bytes.folded.size());
  Record(s.error);
  Record(s.records.folded.data(), s.records.folded.size());
  Record(s.raised);
  // Of the status word only the exception flags but the denormal-operand flag: the condition codes are
  // what the last x87 instruction left, and the two targets' conventions end a call with different ones
  // (on x86_64 the store that moves a result into an SSE register; on i386 the load of a double result
  // into the x87's top register, which also raises the denormal-operand flag for a denormal result).
  Record(static_cast<uint16_t>(s.x87_status & 0x3D));
  Record(s.x87_control);
  Check(s.bytes.exact == r.bytes.exact, "%s: results differ\n  stk %s\n  reg %s", info.name,
        Hex(s.bytes.exact).c_str(), Hex(r.bytes.exact).c_str());
  Check(s.error == r.error, "%s: errno %d in stk, %d in reg", info.name, s.error, r.error);
  Check(s.records.exact == r.records.exact, "%s: handler records differ\n  stk %s\n  reg %s", info.name,
        Hex(s.records.exact).c_str(), Hex(r.records.exact).c_str());
  Check(s.raised == r.raised, "%s: raised %#x in stk, %#x in reg", info.name, s.raised, r.raised);
  Check(s.lines == r.lines, "%s: report lines differ\n  stk [%s]\n  reg [%s]", info.name, s.lines.c_str(),
        r.lines.c_str());
  Check(s.x87_status == r.x87_status && s.x87_control == r.x87_control,
        "%s: x87 status %#x control %#x in stk, %#x %#x in reg", info.name, s.x87_status, s.x87_control,
        r.x87_status, r.x87_control);
}

using Runner = void (*)(const ExportInfo &, Input &);

struct Entry {
  const ExportInfo *info;
  Runner run;
};

bool Excluded(const char *name) {
  // State the next call reads (the handler, the status word) and addresses of the library's own.
  static const char *const kNames[] = {"_set_matherr", "_clear87",        "_status87",
                                       "__get__cnvs2d", "__get_EFG_Format", "__get__cnvd2ld"};
  for (const char *n : kNames)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

const std::vector<Entry> &Entries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> list;
#define NUMERICS_FUNCTION(name, family, type, text)                                                       \
  if (!Excluded(name))                                                                                    \
    list.push_back({numerics_client::FindExport(name),                                                     \
                    [](const ExportInfo &info, Input &in) { Agree(info, in, std::add_pointer_t<type>(nullptr)); }});
#define NUMERICS_DATA(name, family, type, text)
#include "export_table.inc"
#undef NUMERICS_FUNCTION
#undef NUMERICS_DATA
    return list;
  }();
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  const uint8_t path = in.Take<uint8_t>();
  const auto &entries = Entries();
  const Entry &e = entries[in.Take<uint16_t>() % entries.size()];
  Stk().runtime.SetX87(path & 1);
  Reg().runtime.SetX87(path & 1);
  e.run(*e.info, in);
  return 0;
}
