// The x87 as the reference of the 80-bit routines: one binary operation on 80-bit operands with the
// exception flags it raised, and a scope that sets the control word. Used by the tests and the fuzz
// targets (no test framework here).
#pragma once

#include <cstdint>

#include "numerics_types.h"

namespace x87_reference {

// Every exception masked, 64-bit precision, rounding to nearest or toward zero.
constexpr uint16_t kNearest = 0x037F;
constexpr uint16_t kTowardZero = 0x0F7F;

// The control word for the scope.
class Control {
 public:
  explicit Control(uint16_t word) {
    __asm__ volatile("fnstcw %0" : "=m"(saved_));
    __asm__ volatile("fldcw %0" ::"m"(word));
  }
  ~Control() { __asm__ volatile("fnclex\n\tfldcw %0" ::"m"(saved_)); }
  Control(const Control &) = delete;
  Control &operator=(const Control &) = delete;

 private:
  uint16_t saved_;
};

enum class Op { Add, Subtract, Multiply, Divide };

struct Result {
  ExtendedReal value;
  uint16_t status;  // exception flags of this operation alone
};

// a op b under the current control word; st(0) = a, st(1) = b, so "fsub %st(1), %st" is a - b.
inline Result Binary(Op op, const ExtendedReal &a, const ExtendedReal &b) {
  Result r;
  switch (op) {
    case Op::Add:
      __asm__ volatile("fnclex\n\tfldt %3\n\tfldt %2\n\tfadd %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)\n\tfnstsw %1"
                       : "=m"(r.value), "=m"(r.status) : "m"(a), "m"(b) : "st", "st(1)");
      break;
    case Op::Subtract:
      __asm__ volatile("fnclex\n\tfldt %3\n\tfldt %2\n\tfsub %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)\n\tfnstsw %1"
                       : "=m"(r.value), "=m"(r.status) : "m"(a), "m"(b) : "st", "st(1)");
      break;
    case Op::Multiply:
      __asm__ volatile("fnclex\n\tfldt %3\n\tfldt %2\n\tfmul %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)\n\tfnstsw %1"
                       : "=m"(r.value), "=m"(r.status) : "m"(a), "m"(b) : "st", "st(1)");
      break;
    case Op::Divide:
      __asm__ volatile("fnclex\n\tfldt %3\n\tfldt %2\n\tfdiv %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)\n\tfnstsw %1"
                       : "=m"(r.value), "=m"(r.status) : "m"(a), "m"(b) : "st", "st(1)");
      break;
  }
  return r;
}

}  // namespace x87_reference
