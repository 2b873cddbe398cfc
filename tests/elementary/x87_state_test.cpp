// The x87 state a caller leaves behind (condition codes from a compare, pending exception flags, values
// in the registers, a moved stack top) changes no result: every export of one or two doubles, and of
// one float, gives after each such state the bits, errno and message it gives after FNINIT, on both
// paths. The special operands are where a kernel could read leftovers: the remainder step of sine,
// cosine and tangent has no quotient for an infinity or a NaN.
#include <cerrno>

#include "elementary_cases.h"

namespace numerics_test {
namespace {

#if defined(__i386__) || defined(__x86_64__)

// The x87 environment as FNSTENV stores it in 32-bit protected mode (28 bytes).
struct X87Environment {
  uint32_t control, status, tags, ip, cs, dp, ds;
};

uint16_t CallerControlWord() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

// A freshly initialised x87 under the control word the tests run with.
void Clean(uint16_t cw) { __asm__ volatile("fninit\n\tfldcw %0" : : "m"(cw)); }

// Rewrites the status word's condition codes (C3 0x4000, C2 0x0400, C1 0x0200, C0 0x0100), exception
// flags (0x3F, masked so none traps) and stack top (bits 11-13); the stack stays empty.
void LoadStatus(uint16_t keep, uint16_t set) {
  X87Environment env;
  __asm__ volatile("fnstenv %0" : "=m"(env));
  env.status = (env.status & keep) | set;
  __asm__ volatile("fldenv %0" : : "m"(env));
}

const double kHalf = 0.5, kNaN = __builtin_nan("");

void CompareBelow() { __asm__ volatile("fld1\n\tfldz\n\tfcompp" ::: "st", "st(1)"); }  // 0 < 1: C0
void CompareEqual() { __asm__ volatile("fldz\n\tfldz\n\tfcompp" ::: "st", "st(1)"); }  // C3
void CompareUnordered() {  // C0, C2 and C3
  __asm__ volatile("fldl %0\n\tfldz\n\tfucompp" : : "m"(kNaN) : "st", "st(1)");
}
void ExamineNegative() {  // FXAM of -0.5: C1 (the sign) and C2 (normal); kept over the pop that follows
  uint16_t sw;
  __asm__ volatile("fldl %1\n\tfchs\n\tfxam\n\tfnstsw %0\n\tfstp %%st(0)" : "=a"(sw) : "m"(kHalf) : "st");
  LoadStatus(0xB8FF, sw & 0x4700);
}
void EveryConditionCode() { LoadStatus(0xB8FF, 0x4700); }
void EveryFlagPending() { LoadStatus(0xFFC0, 0x003F); }
// Eight values pushed and popped: the registers hold them, tagged empty; then the top moved to 5.
void RegistersFilledTopMoved() {
  __asm__ volatile(
      "fld1\n\tfldpi\n\tfldl2e\n\tfldln2\n\tfldl2t\n\tfldlg2\n\tfldl %0\n\tfldz\n\t"
      "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\t"
      "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)"
      : : "m"(kNaN) : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  LoadStatus(0xC7FF, 0x2800);
}
void EverythingAtOnce() {
  RegistersFilledTopMoved();
  LoadStatus(0x0000, 0x473F | 0x1800);  // top 3, every condition code, every flag
}

const struct DirtyState {
  const char *what;
  void (*set)();
} kDirtyStates[] = {
    {"C0 from a compare (0 < 1)", CompareBelow},
    {"C3 from a compare (equal)", CompareEqual},
    {"C0, C2, C3 from an unordered compare", CompareUnordered},
    {"C1, C2 from FXAM of a negative", ExamineNegative},
    {"every condition code", EveryConditionCode},
    {"every exception flag pending", EveryFlagPending},
    {"registers holding values, top moved", RegistersFilledTopMoved},
    {"all of these", EverythingAtOnce},
};

constexpr uint64_t kInf = 0x7FF0000000000000, kNegInf = 0xFFF0000000000000;
constexpr uint64_t kQNaN = 0x7FF8000000000000, kNegQNaN = 0xFFF8000000000000;
constexpr uint64_t kArguments[] = {
    kInf, kNegInf, kQNaN, kNegQNaN, 0x7FF0000000000001 /* signalling */, 0x0000000000000000, 0x8000000000000000,
    0x3FE0000000000000 /* 0.5 */, 0xC004000000000000 /* -2.5 */, 0x401C000000000000 /* 7 */,
    0x4480F0CF064DD592 /* 1e22 */, 0x7E37E43C8800759C /* 1e300 */, 0x0000000000000001 /* smallest denormal */,
};
constexpr uint64_t kSecondArguments[] = {kInf, kNegQNaN, 0x0000000000000000, 0x3FF8000000000000 /* 1.5 */};
constexpr uint32_t kFloatArguments[] = {0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00000, 0x00000000,
                                        0x3F000000 /* 0.5 */, 0xC0200000 /* -2.5 */, 0x7F7FFFFF};

struct Seen {
  uint64_t bits;
  Outcome outcome;
};

bool operator==(const Seen &a, const Seen &b) {
  return a.bits == b.bits && a.outcome.error == b.outcome.error && a.outcome.message == b.outcome.message;
}

// Calls once after FNINIT and once after each dirty state; every call must give the clean one's result.
template <class Call>
void ExpectStateIndependent(const std::string &what, Call call) {
  const uint16_t cw = CallerControlWord();
  auto run = [&](void (*dirty)()) {
    Seen seen{};
    Clean(cw);
    seen.outcome = Observe([&] {
      if (dirty) dirty();
      seen.bits = call();
    });
    Clean(cw);
    return seen;
  };
  const Seen clean = run(nullptr);
  for (const DirtyState &state : kDirtyStates) {
    const Seen dirty = run(state.set);
    EXPECT_TRUE(dirty == clean) << what << " after " << state.what << ": " << Hex(dirty.bits) << " errno "
                                << dirty.outcome.error << " \"" << dirty.outcome.message << "\", after FNINIT "
                                << Hex(clean.bits) << " errno " << clean.outcome.error << " \""
                                << clean.outcome.message << "\"";
  }
}

class X87State : public PathTest {};

TEST_P(X87State, EveryExportIgnoresWhatTheCallerLeft) {
  int exports = 0;
  for (const ExportInfo &e : AllExports()) {
    if (e.data) continue;
    const std::string sig = e.signature, name = e.name;
    if (sig == "double(double)") {
      auto f = lib().Fn<double(double)>(name);
      for (uint64_t x : kArguments) ExpectStateIndependent(name + "(" + Hex(x) + ")", [&] { return Bits(f(Double(x))); });
    } else if (sig == "double(double, double)") {
      auto f = lib().Fn<double(double, double)>(name);
      for (uint64_t x : kArguments)
        for (uint64_t y : kSecondArguments)
          ExpectStateIndependent(name + "(" + Hex(x) + ", " + Hex(y) + ")",
                                 [&] { return Bits(f(Double(x), Double(y))); });
    } else if (sig == "float(float)") {
      auto f = lib().Fn<float(float)>(name);
      for (uint32_t x : kFloatArguments)
        ExpectStateIndependent(name + "(" + Hex(x) + ")", [&] { return uint64_t{Bits(f(Float(x)))}; });
    } else {
      continue;
    }
    ++exports;
  }
  EXPECT_GE(exports, 60) << "the signatures above cover the kernels and the exports built on them";
}

NUMERICS_INSTANTIATE_PATHS(X87State);

#endif

}  // namespace
}  // namespace numerics_test
