// Math error reporting: every domain and range problem of the library leaves through these reporters.
//
// A failing function passes a MathErrorCode (function index, one kind bit, substitute bits) and its
// arguments. __math2err builds a MathExceptionRecord and hands it to _matherr, which offers it to the
// current handler; when the handler declines (returns 0) the message line is written to the runtime's
// standard-error stream and errno is set through the runtime. The result is the record's retval.
// The complex reporters only write the message and return the substitute.
#include <atomic>

#include "bits.h"
#include "report.h"
#include "numerics_impl.h"
#include "runtime_services.h"

namespace {

// Indexed by FUNC_MASK; index 0 holds no name.
constexpr const char *kMathFunctionNames[24] = {
    nullptr, "acos",  "asin",  "sqrt",  "exp",   "cosh", "sinh", "pow", "acosh", "log2", "log",  "log10",
    "atanh", "atan2", "ipow",  "dpowi", "cos",   "sin",  "tan",  "y0",  "y1",    "yn",   "mod",  "cotan"};

// Message texts by MathErrorKind number.
constexpr const char *kKindText[7] = {nullptr,
                                      "Domain error",
                                      "Argument singularity",
                                      "Overflow range error",
                                      "Underflow range error",
                                      "Total loss of significance",
                                      "Partial loss of significance"};

// The current handler; relaxed atomic so that reports on many threads may race with _set_matherr.
std::atomic<MathHandler> current_handler{&nm___matherr};

// The kind bits in their test order (not the type order: PLOSS is tested before TLOSS).
int KindOf(MathErrorCode code) {
  if (code & M_DOMAIN) return DOMAIN;
  if (code & M_SING) return SING;
  if (code & M_OVERFLOW) return OVERFLOW;
  if (code & M_UNDERFLOW) return UNDERFLOW;
  if (code & M_PLOSS) return PLOSS;
  if (code & M_TLOSS) return TLOSS;
  return 0;  // never produced by the library
}

// Indices 24 to 31 name no function; the library never passes them.
const char *NameOf(MathErrorCode code) {
  const int index = code & FUNC_MASK;
  return index <= 23 ? kMathFunctionNames[index] : nullptr;
}

constexpr bool HasSubstitute(MathErrorCode code) {
  return (code & (V_NEG_HUGEVAL | V_ZERO | V_ONE | V_HUGEVAL)) != 0;
}

// The substitute result; `otherwise` when no substitute bit is set. HUGE_VAL is read at the report.
double SubstituteOf(MathErrorCode code, double otherwise) {
  if (code & V_NEG_HUGEVAL) return -_HugeValue;
  if (code & V_ZERO) return 0.0;
  if (code & V_ONE) return 1.0;
  if (code & V_HUGEVAL) return _HugeValue;
  return otherwise;
}

// "<kind text> in <name>\n". A record that a handler has filled with a type or name outside the
// library's tables still gets a line, never a crash. The line is written by one call where it fits the
// buffer (any name of the library's does): the stream is locked per call, so the lines of reports on
// several threads at once stay whole instead of mixing their pieces.
void WriteMessage(int type, const char *name) {
  FILE *err = __get_std_stream(2);
  const char *kind = type >= 1 && type <= 6 ? kKindText[type] : "Math error";
  if (!name) name = "";
  char line[160];
  size_t n = 0;
  auto append = [&](const char *text) {
    for (; *text != '\0' && n < sizeof line - 2; ++text) line[n++] = *text;
    return *text == '\0';
  };
  if (append(kind) && append(" in ") && append(name)) {
    line[n++] = '\n';
    line[n] = '\0';
    fputs(line, err);
    return;
  }
  fputs(kind, err);
  fputs(" in ", err);
  fputs(name, err);
  fputc('\n', err);
}

// The complex reporters consult no handler and set no errno. Codes are decoded as __math2err does; the
// library passes only M_DOMAIN with V_ZERO, so the second argument is read only for a code without a
// substitute bit.
template <class Complex>
Complex ReportComplex(MathErrorCode code, const Complex *second) {
  const int kind = KindOf(code);
  if (kind != 0) WriteMessage(kind, NameOf(code));
  if (!HasSubstitute(code) && second) return *second;
  using Part = decltype(Complex::re);
  return Complex{static_cast<Part>(SubstituteOf(code, 0.0)), Part(0)};
}

}  // namespace

extern "C" {

double nm___math2err(MathErrorCode code, const double *first, const double *second) {
  MathExceptionRecord record;
  record.first_arg = *first;
  record.second_arg = *second;
  record.type = KindOf(code);
  record.name = NameOf(code);
  record.retval = SubstituteOf(code, record.second_arg);
  return nm__matherr(&record);
}

double nm___math1err(MathErrorCode code, const double *arg) { return nm___math2err(code, arg, arg); }

double nm__matherr(MathExceptionRecord *record) {
  MathHandler handler = current_handler.load(std::memory_order_relaxed);
  if (handler(record) != 0) return record->retval;
  // type, name and retval are read after the handler: one that returns 0 may still change them.
  WriteMessage(record->type, record->name);
  if (record->type == DOMAIN)
    __set_EDOM();
  else
    __set_ERANGE();
  return record->retval;
}

void nm__set_matherr(MathHandler handler) {
  current_handler.store(handler ? handler : &nm___matherr, std::memory_order_relaxed);
}

int nm_matherr(MathExceptionRecord *) { return 0; }

int nm___matherr(MathExceptionRecord *record) { return nm_matherr(record); }

double nm___log87_err(double x, int function) {
  const bool domain = function == FUNC_ACOSH || numerics::High(x) != 0;
  const MathErrorCode code = function | (domain ? M_DOMAIN : M_SING) | V_NEG_HUGEVAL;
  return nm___math1err(code, &x);
}

ComplexDouble nm___qmath2err(MathErrorCode code, const ComplexDouble *, const ComplexDouble *second) {
  return ReportComplex(code, second);
}

ComplexDouble nm___qmath1err(MathErrorCode code, const ComplexDouble *arg) {
  return nm___qmath2err(code, arg, arg);
}

ComplexFloat nm___zmath2err(MathErrorCode code, const ComplexFloat *, const ComplexFloat *second) {
  return ReportComplex(code, second);
}

ComplexFloat nm___zmath1err(MathErrorCode code, const ComplexFloat *arg) {
  return nm___zmath2err(code, arg, arg);
}

}  // extern "C"

namespace numerics {

double Report(MathErrorCode code, double x) { return nm___math1err(code, &x); }

double Report(MathErrorCode code, double first, double second) { return nm___math2err(code, &first, &second); }

}  // namespace numerics
