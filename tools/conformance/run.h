// Running the vectors' calls on an implementation: both builds of the library in one folder, every
// export's inputs (the equivalence tool's edge plan, then its seeded random inputs) in the six
// configurations, each call observed as the equivalence tool observes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "numerics_client.h"
#include "vectors.h"

namespace conformance {

struct RunSettings {
  uint64_t seed = 1;
  long random_inputs = 0;  // per export, after the edge cases
};

// Both builds of one folder, loaded, their runtimes bound, standard error captured.
class Implementation {
 public:
  // Loads numerics_stk and numerics_reg from `dir`; on failure error() says why.
  explicit Implementation(const std::string &dir);
  ~Implementation();
  const std::string &error() const { return error_; }
  bool ok() const { return error_.empty(); }
  // Runs one export (named by the vectors, with their signature) and returns what it showed, per input.
  // False with the reason when the export cannot be called (missing, or a signature without a kind).
  bool Run(const std::string &name, const std::string &signature, const RunSettings &settings, ExportVectors &out,
           std::string &why);
  // The report lines the checker itself wants to print go to the standard error it started with.
  void Complain(const std::string &text);

  struct State;

 private:
  std::unique_ptr<State> state_;
  std::string error_;
};

// The exports whose x87 results come from the x87's own instructions although they have no software path
// (the x87 kernels), and those whose two paths differ where no transcendental instruction is involved
// (the status word readers; the square roots, FSQRT being correctly rounded on every x87).
bool IsX87KernelName(const std::string &name);
bool IsX87StateName(const std::string &name);

}  // namespace conformance
