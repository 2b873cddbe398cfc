// The check: vector files against an implementation folder, with the report the checker prints.
#pragma once

#include <string>
#include <vector>

namespace conformance {

struct CheckOptions {
  std::string platform;            // whose blocks are compared: x86_64, i386, win32
  std::vector<std::string> only;   // exports; empty: all
  int show = 3;                    // differing inputs printed per export
};

// Prints the report on standard output; returns the exit status (0 all agree, 1 a call differs, 3 only
// x87-instruction results differ, 2 the check could not run).
int RunCheck(const std::vector<std::string> &files, const std::string &lib, const CheckOptions &options);

}  // namespace conformance
