// The driver of an equivalence run (`equivalence compare`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace equivalence {

struct DriverOptions {
  std::string self;               // this program, run again as the sides
  std::string reference, candidate;  // library folders
  std::string reference_exports, candidate_exports;  // their revisions' export lists (empty: compiled in)
  std::vector<std::string> builds = {"stk", "reg"};
  std::vector<std::string> only;  // export names; empty: all
  uint64_t seed = 1;
  long inputs = 1000;
  long chunk = 250000;  // random inputs per pair of side processes
  int jobs = 2;
  bool status_word = false;
  bool dirty_x87 = false;  // a share of the calls from a dirty x87 state too
  std::string fault;      // --inject-fault: given to the candidate's sides
  bool verbose = false;
};

// 0 when every compared export is the same, 1 when one differs or a side failed.
int RunDriver(const DriverOptions &options);

}  // namespace equivalence
