// The 80-bit operations on any two bit patterns (every encoding: zeros, denormals, pseudo-denormals,
// normals, unnormals, infinities, NaNs, pseudo-infinities) and the conversions on any inputs.
// Properties: no undefined behaviour; each pointer-level result is exactly its ten (eight, four) bytes,
// the same whatever the result block held before, with the bytes after it untouched, and the same when
// the result shares storage with either operand; __FLDAC and the value-level ___LDA, ___LDM, ___LDD give
// what the pointer-level entries give; a - b is a + (-b) for finite operands; the comparison is
// antisymmetric (C(a, b) = -C(b, a) unless 2, 2 both ways round) and a equals itself unless it is a NaN.
// On the encodings the x87 knows, the results are the x87's (64-bit precision, to nearest; division
// toward zero) wherever the x87's result is normal, apart from the library's two intended differences
// (an exponent difference above 64 leaves the larger operand unchanged; a product that the x87 rounds up
// to 2^-16382 stays a denormal), and so are the comparison and the truncating integer conversions. The
// conversions in are exact: integers, doubles and floats come back unchanged (a NaN quiet, -0.0 as +0,
// float denormals as +0, which the 80-bit-to-float conversion does not produce).
#include <cmath>

#include "fuzz_support.h"
#include "x87_reference.h"

using namespace fuzz;

namespace {

using PointerOp = void(const ExtendedReal *, const ExtendedReal *, ExtendedReal *);
using ValueOp = ExtendedReal(unsigned long long, unsigned, unsigned long long, unsigned);
constexpr uint64_t kOne = 1ull << 63;
constexpr size_t kGuard = 6;

unsigned ExponentOf(const ExtendedReal &x) { return SignExponent(x) & 0x7FFF; }
bool Same(const ExtendedReal &a, const ExtendedReal &b) { return std::memcmp(a.bytes, b.bytes, 10) == 0; }
bool IsNaN(const ExtendedReal &x) { return ExponentOf(x) == 0x7FFF && (Significand(x) << 1) != 0; }
bool IsFinite(const ExtendedReal &x) { return ExponentOf(x) != 0x7FFF; }
bool IsPseudoDenormal(const ExtendedReal &x) { return ExponentOf(x) == 0 && (Significand(x) & kOne); }
bool IsNormal(const ExtendedReal &x) { return ExponentOf(x) != 0 && IsFinite(x) && (Significand(x) & kOne); }
// An encoding the x87 takes as it is: the integer bit set exactly when the exponent is not 0.
bool Canonical(const ExtendedReal &x) { return (ExponentOf(x) != 0) == ((Significand(x) & kOne) != 0); }
// The x87 also takes a pseudo-denormal, as the value it stands for (that of exponent 1).
bool X87Knows(const ExtendedReal &x) { return Canonical(x) || IsPseudoDenormal(x); }
ExtendedReal Negated(ExtendedReal x) {
  x.bytes[9] ^= 0x80;
  return x;
}

// Runs a call that writes `bytes` bytes through its result pointer, into blocks filled with 0x00 and with
// 0xFF; the results must agree and the guard bytes after them stay.
template <size_t kBytes, class Call>
void Written(const char *what, Call call, unsigned char (&result)[kBytes]) {
  alignas(16) unsigned char blocks[2][kBytes + kGuard + 16 - (kBytes + kGuard) % 16];
  for (int i = 0; i < 2; ++i) {
    std::memset(blocks[i], i ? 0xFF : 0x00, sizeof blocks[i]);
    call(blocks[i]);
    for (size_t g = kBytes; g < sizeof blocks[i]; ++g)
      Check(blocks[i][g] == (i ? 0xFF : 0x00), "%s writes byte %zu past its result", what, g);
  }
  Check(std::memcmp(blocks[0], blocks[1], kBytes) == 0, "%s leaves part of its result unwritten", what);
  std::memcpy(result, blocks[0], kBytes);
}

ExtendedReal Binary(const char *what, const Recorded<PointerOp> &fn, const ExtendedReal &a, const ExtendedReal &b) {
  ExtendedReal r;
  Written(what, [&](unsigned char *out) { fn(&a, &b, reinterpret_cast<ExtendedReal *>(out)); }, r.bytes);
  ExtendedReal in_a = a, in_b = b;
  fn(&in_a, &b, &in_a);
  fn(&a, &in_b, &in_b);
  Check(Same(in_a, r) && Same(in_b, r), "%s %s %s: the result in place of an operand differs", Text(a).c_str(),
        what, Text(b).c_str());
  return r;
}

// The x87's result, with its status word (exception flags of this operation): rounding toward zero for
// the quotient, to nearest otherwise.
using x87_reference::Op;
ExtendedReal X87(Op op, const ExtendedReal &a, const ExtendedReal &b, uint16_t *status) {
  x87_reference::Control control(op == Op::Divide ? x87_reference::kTowardZero : x87_reference::kNearest);
  const x87_reference::Result r = x87_reference::Binary(op, a, b);
  *status = r.status;
  return r.value;
}

void AgainstX87(Op op, const char *what, const ExtendedReal &a, const ExtendedReal &b, ExtendedReal ours) {
  if (!X87Knows(a) || !X87Knows(b)) return;
  const bool add = op == Op::Add || op == Op::Subtract;
  if (add && IsFinite(a) && IsFinite(b) && Significand(a) && Significand(b)) {
    const int xa = std::max<int>(ExponentOf(a), 1), xb = std::max<int>(ExponentOf(b), 1);
    if (std::abs(xa - xb) > 64) {
      const ExtendedReal l = xa > xb ? a : op == Op::Subtract ? Negated(b) : b;
      Check(Same(ours, l), "%s %s %s: %s, not the larger operand", Text(a).c_str(), what, Text(b).c_str(),
            Text(ours).c_str());
      return;
    }
  }
  uint16_t status;
  const ExtendedReal x87 = X87(op, a, b, &status);
  if (!IsNormal(x87) || (status & 0x0008)) return;  // not normal, or the overflow of toward-zero division
  if (op == Op::Multiply && ExponentOf(ours) == 0 && ExponentOf(x87) == 1 && Significand(x87) == kOne &&
      (SignExponent(ours) >> 15) == (SignExponent(x87) >> 15))
    return;  // rounded up to 2^-16382 by the x87; the library's denormal product drops the bits shifted out
  // A pseudo-denormal operand that comes back unchanged (beside a zero) is the x87's normal of its value.
  if (IsPseudoDenormal(ours)) ours.bytes[8] |= 1;
  Check(Same(ours, x87), "%s %s %s: %s, the x87 gives %s", Text(a).c_str(), what, Text(b).c_str(),
        Text(ours).c_str(), Text(x87).c_str());
}

void Arithmetic(const ExtendedReal &a, const ExtendedReal &b) {
  static const auto add = Fn<PointerOp>("__FLDA"), subtract = Fn<PointerOp>("__FLDS");
  static const auto multiply = Fn<PointerOp>("__FLDM"), divide = Fn<PointerOp>("__FLDD");
  static const auto add_by_value = Fn<void(const ExtendedReal *, ExtendedReal, ExtendedReal *)>("__FLDAC");
  static const auto lda = Fn<ValueOp>("___LDA"), ldm = Fn<ValueOp>("___LDM"), ldd = Fn<ValueOp>("___LDD");
  struct {
    Op op;
    const char *name;
    const Recorded<PointerOp> &fn;
    const Recorded<ValueOp> *value_fn;
  } const ops[] = {
      {Op::Add, "+", add, &lda},
      {Op::Subtract, "-", subtract, nullptr},
      {Op::Multiply, "x", multiply, &ldm},
      {Op::Divide, "/", divide, &ldd},
  };
  ExtendedReal results[4];
  for (int i = 0; i < 4; ++i) {
    const ExtendedReal r = results[i] = Binary(ops[i].name, ops[i].fn, a, b);
    if (ops[i].value_fn) {
      const ExtendedReal v = (*ops[i].value_fn)(Significand(a), SignExponent(a), Significand(b), SignExponent(b));
      Check(Same(v, r), "%s %s %s: the value-level entry gives %s, the pointer-level one %s", Text(a).c_str(),
            ops[i].name, Text(b).c_str(), Text(v).c_str(), Text(r).c_str());
    }
    AgainstX87(ops[i].op, ops[i].name, a, b, r);
  }
  ExtendedReal by_value;
  Written("__FLDAC", [&](unsigned char *out) { add_by_value(&a, b, reinterpret_cast<ExtendedReal *>(out)); },
          by_value.bytes);
  Check(Same(by_value, results[0]), "__FLDAC differs from __FLDA");
  if (IsFinite(a) && IsFinite(b)) {
    const ExtendedReal minus_b = Negated(b);
    ExtendedReal sum;
    add(&a, &minus_b, &sum);
    Check(Same(sum, results[1]), "%s - %s: %s, but a + (-b) gives %s", Text(a).c_str(), Text(b).c_str(),
          Text(results[1]).c_str(), Text(sum).c_str());
  }
}

void Comparison(const ExtendedReal &a, const ExtendedReal &b) {
  static const auto compare = Fn<int(const ExtendedReal *, const ExtendedReal *)>("__FLDC");
  const int ab = compare(&a, &b), ba = compare(&b, &a);
  Check(ab >= -1 && ab <= 2 && ba >= -1 && ba <= 2, "comparison results %d, %d", ab, ba);
  Check(ab == 2 ? ba == 2 : ba == -ab, "%s <=> %s is %d, the other way round %d", Text(a).c_str(),
        Text(b).c_str(), ab, ba);
  Check(ab == 2 || !(IsNaN(a) || IsNaN(b)), "a NaN compares as ordered");
  Check(compare(&a, &a) == (IsNaN(a) ? 2 : 0), "%s <=> itself", Text(a).c_str());
  if (Canonical(a) && Canonical(b) && !IsNaN(a) && !IsNaN(b)) {
    long double x, y;
    std::memcpy(&x, a.bytes, 10);
    std::memcpy(&y, b.bytes, 10);
    Check(ab == (x < y ? -1 : x == y ? 0 : 1), "%s <=> %s is %d, not the x87's", Text(a).c_str(), Text(b).c_str(),
          ab);
  }
}

// The conversions out of the format, on any encoding; where the x87 knows the encoding, the truncating
// integer stores are its own (out of range, a NaN, an infinity: the integer indefinite, as here).
void ConversionsOut(const ExtendedReal &a) {
  static const auto to_i4 = Fn<int(const ExtendedReal *)>("__LDI4");
  static const auto to_u4 = Fn<unsigned(const ExtendedReal *)>("__LDU4");
  static const auto to_u4_rounded = Fn<unsigned(const ExtendedReal *)>("__RLDU4");
  static const auto to_i8 = Fn<void(const ExtendedReal *, long long *)>("__LDI8");
  static const auto to_double = Fn<void(const ExtendedReal *, double *)>("__iLDFD");
  static const auto to_float = Fn<void(const ExtendedReal *, float *)>("__iLDFS");
  const int i4 = to_i4(&a);
  (void)to_u4(&a);
  (void)to_u4_rounded(&a);
  unsigned char i8[8], d[8], f[4];
  Written("__LDI8", [&](unsigned char *out) { to_i8(&a, reinterpret_cast<long long *>(out)); }, i8);
  Written("__iLDFD", [&](unsigned char *out) { to_double(&a, reinterpret_cast<double *>(out)); }, d);
  Written("__iLDFS", [&](unsigned char *out) { to_float(&a, reinterpret_cast<float *>(out)); }, f);
  if (!X87Knows(a)) return;
  int x87_i4;
  long long x87_i8;
  const uint16_t chop = 0x0F7F;
  uint16_t saved;
  __asm__ volatile("fnstcw %0\n\tfldcw %1" : "=m"(saved) : "m"(chop));
  __asm__ volatile("fldt %2\n\tfistpl %0\n\tfldt %2\n\tfistpll %1\n\tfnclex" : "=m"(x87_i4), "=m"(x87_i8) : "m"(a) : "st");
  __asm__ volatile("fldcw %0" ::"m"(saved));
  long long ours_i8;
  std::memcpy(&ours_i8, i8, 8);
  Check(i4 == x87_i4 && ours_i8 == x87_i8, "%s: __LDI4 %d, __LDI8 %lld; the x87 %d, %lld", Text(a).c_str(), i4,
        ours_i8, x87_i4, x87_i8);
}

void ConversionsIn(Input &in) {
  static const auto from_i4 = Fn<void(int, ExtendedReal *)>("__I4LD");
  static const auto from_u4 = Fn<void(unsigned, ExtendedReal *)>("__U4LD");
  static const auto from_i8 = Fn<void(const long long *, ExtendedReal *)>("__I8LD");
  static const auto from_u8 = Fn<void(const unsigned long long *, ExtendedReal *)>("__U8LD");
  static const auto from_double = Fn<void(const double *, ExtendedReal *)>("__iFDLD");
  static const auto from_float = Fn<void(const float *, ExtendedReal *)>("__iFSLD");
  static const auto to_i4 = Fn<int(const ExtendedReal *)>("__LDI4");
  static const auto to_u4 = Fn<unsigned(const ExtendedReal *)>("__LDU4");
  static const auto to_u4_rounded = Fn<unsigned(const ExtendedReal *)>("__RLDU4");
  static const auto to_i8 = Fn<void(const ExtendedReal *, long long *)>("__LDI8");
  static const auto to_double = Fn<void(const ExtendedReal *, double *)>("__iLDFD");
  static const auto to_float = Fn<void(const ExtendedReal *, float *)>("__iLDFS");
  const int i4 = in.Take<int32_t>();
  const unsigned u4 = in.Take<uint32_t>();
  const long long i8 = in.Take<int64_t>();
  const unsigned long long u8 = in.Take<uint64_t>();
  const double d = in.Take<double>();
  const float f = in.Take<float>();
  ExtendedReal x;
  Written("__I4LD", [&](unsigned char *out) { from_i4(i4, reinterpret_cast<ExtendedReal *>(out)); }, x.bytes);
  Check(to_i4(&x) == i4 && to_u4(&x) == static_cast<unsigned>(i4) && to_u4_rounded(&x) == static_cast<unsigned>(i4),
        "%d through %s", i4, Text(x).c_str());
  Written("__U4LD", [&](unsigned char *out) { from_u4(u4, reinterpret_cast<ExtendedReal *>(out)); }, x.bytes);
  Check(to_u4(&x) == u4 && to_u4_rounded(&x) == u4, "%u through %s", u4, Text(x).c_str());
  long long back;
  Written("__I8LD", [&](unsigned char *out) { from_i8(&i8, reinterpret_cast<ExtendedReal *>(out)); }, x.bytes);
  to_i8(&x, &back);
  Check(back == i8, "%lld through %s gives %lld", i8, Text(x).c_str(), back);
  Written("__U8LD", [&](unsigned char *out) { from_u8(&u8, reinterpret_cast<ExtendedReal *>(out)); }, x.bytes);
  to_i8(&x, &back);
  Check(static_cast<unsigned long long>(back) == (u8 >> 63 ? 1ull << 63 : u8), "%llu through %s gives %lld", u8,
        Text(x).c_str(), back);

  Written("__iFDLD", [&](unsigned char *out) { from_double(&d, reinterpret_cast<ExtendedReal *>(out)); }, x.bytes);
  double d_back;
  to_double(&x, &d_back);
  const uint64_t want_d = std::isnan(d) ? Bits(d) | 0x0008000000000000ull : d == 0 ? 0 : Bits(d);
  Check(Bits(d_back) == want_d, "%a through %s gives %a", d, Text(x).c_str(), d_back);
  Written("__iFSLD", [&](unsigned char *out) { from_float(&f, reinterpret_cast<ExtendedReal *>(out)); }, x.bytes);
  float f_back;
  to_float(&x, &f_back);
  uint32_t fb, fbb;
  std::memcpy(&fb, &f, 4);
  std::memcpy(&fbb, &f_back, 4);
  const uint32_t want_f = std::isnan(f) ? fb | 0x00400000u : (fb & 0x7F800000u) == 0 ? 0 : fb;
  Check(fbb == want_f, "%a through %s gives %a", static_cast<double>(f), Text(x).c_str(),
        static_cast<double>(f_back));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  ExtendedReal a, b;
  for (unsigned char &c : a.bytes) c = in.Take<uint8_t>();
  for (unsigned char &c : b.bytes) c = in.Take<uint8_t>();
  Arithmetic(a, b);
  Comparison(a, b);
  ConversionsOut(a);
  ConversionsOut(b);
  ConversionsIn(in);
  return 0;
}
