// What a caller can observe around one call of a numerics export, for the programs that compare builds
// (the equivalence tool's sides and the agreement fuzz target): the x87 state a call starts from, the
// runtime's hooks (the x87 switch, the raiser flags, the error handler, the conversion buffer), and after
// the call errno, the x87 control and status words, the raised exceptions and the records the handler
// received. Guarded<N> is caller storage with guard bytes around it, to see writes outside an argument.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cruntime.h"
#include "numerics_client.h"
#include "numerics_types.h"

namespace numerics_client {

// ---- the x87 state around a call ----

inline uint16_t X87ControlWord() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
inline uint16_t X87StatusWord() {
  uint16_t sw;
  __asm__ volatile("fnstsw %0" : "=m"(sw));
  return sw;
}

// The status word's condition codes C3, C2, C1, C0.
constexpr uint16_t kConditionCodes = 0x4700;

// The x87 state a call starts from: a control word, exception flags left pending and, when `dirty` is
// not 0, what a caller's own x87 work leaves behind (1 to 3 select one of three patterns): stale values
// in the empty registers, the condition codes of a compare or set outright. The control words used mask
// every exception, so pending flags never trap.
struct X87Start {
  uint16_t cw = 0x037F;
  uint16_t flags = 0;
  int dirty = 0;
};

// The condition codes each dirty pattern leaves: C0 (a compare of a smaller value), C3 C2 C1 without
// C0, all four; and the exception flags it leaves pending besides the given ones: precision, invalid,
// all six.
constexpr uint16_t kDirtyConditionCodes[] = {0, 0x0100, 0x4600, 0x4700};
constexpr uint16_t kDirtyFlags[] = {0, 0x20, 0x01, 0x3F};

// Sets the x87 state: fninit (empty stack, status word zero) and the control word; then the dirty
// pattern and the pending flags through the environment.
inline void StartX87(const X87Start &start) {
  __asm__ volatile("fninit\n\tfldcw %0" : : "m"(start.cw));
  if (start.dirty) {
    // Stale register contents: pi, 1 and a NaN pushed and popped; a compare of 1 with pi (C0 set).
    __asm__ volatile(
        "fldz\n\tfdiv %%st(0), %%st(0)\n\tfstp %%st(0)\n\t"
        "fldpi\n\tfld1\n\tfcom %%st(1)\n\tfstp %%st(0)\n\tfstp %%st(0)" ::: "memory");
  }
  if (start.flags == 0 && start.dirty == 0) return;
  unsigned char env[28];  // the 32-bit protected-mode layout: the status word at offset 4
  __asm__ volatile("fnstenv %0" : "=m"(env));
  uint16_t sw;
  std::memcpy(&sw, env + 4, 2);
  sw = static_cast<uint16_t>(sw & ~0x3F);  // the dirty pattern's 0/0 raised invalid: only the given flags
  if (start.dirty) sw = static_cast<uint16_t>((sw & ~kConditionCodes) | kDirtyConditionCodes[start.dirty & 3]);
  sw = static_cast<uint16_t>(sw | (start.flags & 0x3F) | kDirtyFlags[start.dirty & 3]);
  std::memcpy(env + 4, &sw, 2);
  __asm__ volatile("fldenv %0" : : "m"(env));
}

// ---- the error handler's records ----

struct HandlerRecord {
  MathExceptionRecord record;
  std::string name;  // the name the record pointed to ("(null)" for none)
};

inline std::vector<HandlerRecord> &HandlerRecords() {
  static std::vector<HandlerRecord> records;
  return records;
}
inline void KeepRecord(const MathExceptionRecord *r) {
  HandlerRecords().push_back({*r, r->name ? r->name : "(null)"});
}

// Handlers that keep each record: one accepts it as it is, one accepts it with its substitute replaced
// by kReplacedRetval, one declines it.
constexpr double kReplacedRetval = -1234.5;
inline int AcceptingHandler(MathExceptionRecord *r) {
  KeepRecord(r);
  return 1;
}
inline int ReplacingHandler(MathExceptionRecord *r) {
  KeepRecord(r);
  r->retval = kReplacedRetval;
  return 1;
}
inline int DecliningHandler(MathExceptionRecord *r) {
  KeepRecord(r);
  return 0;
}

// ---- the runtime a build is bound to ----

class RuntimeHooks {
 public:
  // Finds the hooks in the runtime of `lib`; false with the reason when one is missing.
  bool Bind(const LoadedLibrary &lib, std::string &error) {
    real87_ = static_cast<unsigned char *>(lib.RuntimeSymbol("__real87"));
    auto cvt = reinterpret_cast<char *(*)()>(lib.RuntimeSymbol("__CVTBuffer"));
    raised_ = reinterpret_cast<unsigned (*)()>(lib.RuntimeSymbol("cruntime_raised"));
    clear_raised_ = reinterpret_cast<void (*)()>(lib.RuntimeSymbol("cruntime_clear_raised"));
    const ExportInfo *set = FindExport("_set_matherr");
    void *set_address = set ? lib.Address(*set) : nullptr;
    if (!real87_ || !cvt || !raised_ || !clear_raised_ || !set_address) {
      error = "the library or its runtime lacks __real87, __CVTBuffer, cruntime_raised or _set_matherr";
      return false;
    }
    set_handler_ = Function<void(MathHandler)>(set_address, UsesRegparm(lib.build(), *set));
    cvt_buffer_ = cvt();
    return true;
  }

  // The x87 path (true) or the software path.
  void SetX87(bool on) const { *real87_ = on ? 1 : 0; }
  // Installs the handler; null restores the library's default.
  void SetHandler(MathHandler handler) const { set_handler_(handler); }
  unsigned char *real87() const { return real87_; }
  // The runtime's conversion buffer (CRUNTIME_CVT_BUFFER_SIZE bytes).
  char *cvt_buffer() const { return cvt_buffer_; }
  unsigned Raised() const { return raised_(); }
  void ClearRaised() const { clear_raised_(); }

 private:
  unsigned char *real87_ = nullptr;
  char *cvt_buffer_ = nullptr;
  Function<void(MathHandler)> set_handler_{nullptr, false};
  unsigned (*raised_)() = nullptr;
  void (*clear_raised_)() = nullptr;
};

// What a call showed beyond its result and arguments.
struct CallEffects {
  int error = 0;           // errno (0 before the call)
  uint16_t control = 0;    // the x87 control word after the call
  uint16_t status = 0;     // the x87 status word after the call
  unsigned raised = 0;     // the exceptions the runtime's raisers recorded
  std::vector<HandlerRecord> records;
};

// Runs `call` from the given x87 state with errno, the raiser flags and the handler records cleared, and
// returns what it left; the x87 state is reset to the default afterwards.
template <class F>
CallEffects ObserveCall(const RuntimeHooks &runtime, const X87Start &start, F &&call) {
  HandlerRecords().clear();
  runtime.ClearRaised();
  errno = 0;
  StartX87(start);
  call();
  CallEffects e;
  e.error = errno;
  e.control = X87ControlWord();
  e.status = X87StatusWord();
  e.raised = runtime.Raised();
  StartX87(X87Start{});
  e.records = std::move(HandlerRecords());
  HandlerRecords().clear();
  return e;
}

// ---- guarded caller storage ----

// kGuard bytes of a fixed pattern on each side of an N-byte payload filled with another pattern.
constexpr size_t kGuard = 16;
constexpr unsigned char kGuardByte = 0xA5;
constexpr unsigned char kFillByte = 0x5A;

template <size_t N>
struct Guarded {
  alignas(16) unsigned char bytes[kGuard + N + kGuard];
  void Reset(const void *payload, size_t size) {
    std::memset(bytes, kGuardByte, sizeof bytes);
    std::memset(bytes + kGuard, kFillByte, N);
    if (payload) std::memcpy(bytes + kGuard, payload, size);
  }
  unsigned char *payload() { return bytes + kGuard; }
  const unsigned char *payload() const { return bytes + kGuard; }
  bool GuardsIntact() const {
    bool intact = true;
    for (size_t i = 0; i < kGuard; ++i) intact &= bytes[i] == kGuardByte && bytes[kGuard + N + i] == kGuardByte;
    return intact;
  }
  // The payload's length up to its last byte that is not the fill pattern.
  size_t Written() const {
    size_t n = N;
    while (n > 0 && payload()[n - 1] == kFillByte) --n;
    return n;
  }
};

}  // namespace numerics_client
