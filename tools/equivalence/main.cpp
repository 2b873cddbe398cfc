// equivalence: compares two builds of the numerics libraries export by export (see --help).
#include <sched.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "driver.h"
#include "equivalence.h"

namespace {

const char kHelp[] =
    "usage: equivalence [compare] --reference DIR [--candidate DIR] [options]\n"
    "       equivalence side --lib DIR --build stk|reg [options]\n"
    "\n"
    "Compares two builds of numerics_stk and numerics_reg (the folders holding libnumerics_*.so and their\n"
    "runtimes) over every export: each export is called on its edge cases and on --inputs random inputs\n"
    "(deterministic from --seed), each on the x87 and the software path, with an accepting, a declining and\n"
    "the library's default error handler, under varied x87 control words and pending x87 exception flags\n"
    "(with --dirty-x87 also on the x87 path from a dirty x87 state).\n"
    "The runtime services __fprem_ (with its x87 condition codes), __ModF and __ZBuf2LD are called too.\n"
    "Compared per call: the result's bits, errno, the text on standard error, the records the handler\n"
    "received, output arguments and buffers with guard bytes around them, the runtime's conversion buffer,\n"
    "where returned pointers point, the x87 control word and stack top afterwards and the exceptions the\n"
    "runtime's raisers recorded. Each build of each folder runs in a process of its own, with its own\n"
    "runtime.\n"
    "\n"
    "Prints one line per export that differs (the first input that differs, with both observations), that\n"
    "failed, or that was not compared (with the reason, for example a signature that differs between the\n"
    "revisions), then a summary. Exit status 0 when nothing differs, 1 otherwise, 2 for a usage error.\n"
    "\n"
    "compare options:\n"
    "  --reference DIR           the reference build's library folder\n"
    "  --candidate DIR           the build under test (default: the lib folder next to this program)\n"
    "  --reference-exports TSV   the reference revision's exports.tsv (default: this program's list)\n"
    "  --candidate-exports TSV   the candidate revision's exports.tsv (default: this program's list)\n"
    "  --builds stk,reg          the builds to compare (default both)\n"
    "  --only NAME,NAME          only these exports (list names: sin, IF@DSIN, __FLDA)\n"
    "  --inputs N                random inputs per export after the edge cases (default 1000)\n"
    "  --seed S                  the inputs' seed (default 1)\n"
    "  --jobs J                  pairs of sides run at a time (default: the processors this may run on)\n"
    "  --status-word             also compare the x87 exception flags after each call\n"
    "  --dirty-x87               also call the edge cases and every fourth random input on the x87 path\n"
    "                            from a dirty x87 state: stale registers, condition codes, pending flags\n"
    "  --coverage                prints what the edge cases cover, per signature, and exits\n"
    "  --inject-fault NAME,NAME  the tool's own test: the candidate's calls of NAME whose last operand (a\n"
    "                            complex operand's imaginary part) is an infinity are recorded as different\n"
    "  --verbose                 one line per export compared, and the slowest exports\n"
    "  --chunk N                 random inputs per side process (default 250000): long runs of one export\n"
    "                            run in parallel\n"
    "side options: --lib DIR --build B --exports TSV --only NAMES --inputs N --first K --seed S --records\n"
    "              --status-word --dirty-x87 --inject-fault NAME\n"
    "\n"
    "scripts/equivalence builds a reference from a commit and runs the comparison.\n";

// Splits on commas and drops empty items, so "sin,,IF@DSIN," gives two names. An empty text gives
// an empty list, which for --only means every export.
std::vector<std::string> List(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

// Being noreturn lets Self and the option lambdas call it on a failure path without returning a
// value of their own. Status 2 keeps a usage error apart from the driver's 0 and 1.
[[noreturn]] void Usage(const std::string &why) {
  std::fprintf(stderr, "equivalence: %s (see --help)\n", why.c_str());
  std::exit(2);
}

// Resolves the running binary through /proc, independent of argv[0] and the working directory,
// because the driver starts this same program again for the sides.
std::string Self() {
  char path[PATH_MAX];
  // readlink does not write a terminator, so one byte of the buffer is held back for the zero
  // stored below.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) Usage("cannot find this program");
  path[n] = 0;
  return path;
}

}  // namespace

int main(int argc, char **argv) {
  int i = 1;
  bool side = false;
  if (i < argc && std::strcmp(argv[i], "side") == 0) side = true, ++i;
  else if (i < argc && std::strcmp(argv[i], "compare") == 0) ++i;
  equivalence::SideOptions s;
  equivalence::DriverOptions d;
  d.self = Self();
  d.candidate = d.self.substr(0, d.self.rfind('/')) + "/../lib";
  cpu_set_t cpus;  // the processors this process may run on
  d.jobs = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
  if (d.jobs < 1) d.jobs = 1;
  for (; i < argc; ++i) {
    const std::string opt = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(opt + " needs a value");
      return argv[++i];
    };
    auto number = [&]() -> long long {
      const std::string v = value();
      char *end = nullptr;
      const long long n = std::strtoll(v.c_str(), &end, 10);
      if (v.empty() || *end || n < 0) Usage(opt + " takes a number, not '" + v + "'");
      return n;
    };
    if (opt == "--help" || opt == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (opt == "--only") {
      s.only = d.only = List(value());
    } else if (opt == "--inputs") {
      s.inputs = d.inputs = number();
    } else if (opt == "--seed") {
      s.seed = d.seed = static_cast<uint64_t>(number());
    } else if (opt == "--status-word") {
      s.status_word = d.status_word = true;
    } else if (opt == "--dirty-x87") {
      s.dirty_x87 = d.dirty_x87 = true;
    } else if (side && opt == "--inject-fault") {
      s.fault = value();
    } else if (!side && opt == "--inject-fault") {
      d.fault = value();
    } else if (!side && opt == "--coverage") {
      return equivalence::PrintCoverage();
    } else if (side && opt == "--first") {
      s.first = number();
    } else if (side && opt == "--lib") {
      s.lib_dir = value();
    } else if (side && opt == "--build") {
      s.build = value();
    } else if (side && opt == "--exports") {
      s.exports = value();
    } else if (side && opt == "--records") {
      s.records = true;
    } else if (!side && opt == "--reference") {
      d.reference = value();
    } else if (!side && opt == "--candidate") {
      d.candidate = value();
    } else if (!side && opt == "--reference-exports") {
      d.reference_exports = value();
    } else if (!side && opt == "--candidate-exports") {
      d.candidate_exports = value();
    } else if (!side && opt == "--builds") {
      d.builds = List(value());
      for (const std::string &b : d.builds)
        if (b != "stk" && b != "reg") Usage("--builds takes stk and reg");
    } else if (!side && opt == "--jobs") {
      d.jobs = static_cast<int>(number());
      if (d.jobs < 1) d.jobs = 1;
    } else if (!side && opt == "--chunk") {
      d.chunk = number();
      if (d.chunk < 1) d.chunk = 1;
    } else if (!side && opt == "--verbose") {
      d.verbose = true;
    } else {
      Usage("unknown option '" + opt + "'");
    }
  }
  if (side) {
    if (s.lib_dir.empty() || s.build.empty()) Usage("side needs --lib and --build");
    return equivalence::RunSide(s);
  }
  if (d.reference.empty()) Usage("--reference is needed");
  return equivalence::RunDriver(d);
}
