// The check: each vector file's exports called on the implementation and compared call by call.
//
// Method: an export's vectors are the blocks of this platform (a block tagged with it, else the untagged
// one; win32 falls back to the i386 block where the vectors have none of its own). The implementation's
// run of the export gives one block per input, in the same form. A call agrees when its observation is
// the vector's; when the input's description differs (the checker's plan is not the one the vectors were
// made with) or the input is missing, every call of it differs. A differing call on the x87 path of an
// export marked x87-instructions counts as the processor's part, apart from the library's differences.
// A data export counts one call per build.
#include "check.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>

#include "run.h"
#include "vectors.h"

namespace conformance {

namespace {

struct Tally {
  long calls = 0, agreeing = 0, differing = 0, x87 = 0;
  void Add(const Tally &t) {
    calls += t.calls, agreeing += t.agreeing, differing += t.differing, x87 += t.x87;
  }
};

RunSettings SettingsOf(const VectorFile &file) {
  RunSettings s;
  for (const std::string &c : file.comments) {
    if (c.rfind("! ", 0) != 0) continue;
    size_t at = 2;
    while (at < c.size()) {
      size_t end = c.find(' ', at);
      if (end == std::string::npos) end = c.size();
      const std::string field = c.substr(at, end - at);
      if (field.rfind("seed=", 0) == 0) s.seed = std::strtoull(field.c_str() + 5, nullptr, 0);
      if (field.rfind("random=", 0) == 0) s.random_inputs = std::atol(field.c_str() + 7);
      at = end + 1;
    }
  }
  return s;
}

// The blocks of one platform by index.
std::map<long, const InputBlock *> BlocksOf(const ExportVectors &e, const std::string &platform) {
  std::map<long, const InputBlock *> out, fallback;
  for (const InputBlock &b : e.inputs) {
    if (b.Holds(platform)) out[b.index] = &b;
    else if (platform == "win32" && b.Holds("i386")) fallback[b.index] = &b;
  }
  for (const auto &[index, b] : fallback) out.emplace(index, b);
  return out;
}

void PrintBlock(const char *who, const std::string &text) {
  std::printf("  %s\n", who);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::printf("    %s\n", text.substr(at, end - at).c_str());
    at = end + 1;
  }
}

}  // namespace

int RunCheck(const std::vector<std::string> &files, const std::string &lib, const CheckOptions &options) {
  const auto start = std::chrono::steady_clock::now();
  Implementation impl(lib);
  if (!impl.ok()) {
    std::printf("numerics-conformance: %s\n", impl.error().c_str());
    return 2;
  }
  std::printf("numerics-conformance: %s against %zu vector files (platform %s)\n", lib.c_str(), files.size(),
              options.platform.c_str());
  Tally total;
  int exports = 0, failed = 0;
  std::vector<std::pair<std::string, long>> processor;  // exports with x87-instruction differences
  for (const std::string &path : files) {
    VectorFile file;
    std::string error;
    if (!ReadVectorFile(path, file, error)) {
      std::printf("numerics-conformance: %s\n", error.c_str());
      return 2;
    }
    const RunSettings settings = SettingsOf(file);
    for (const ExportVectors &expected : file.exports) {
      if (!options.only.empty() && std::find(options.only.begin(), options.only.end(), expected.name) == options.only.end())
        continue;
      ++exports;
      const std::map<long, const InputBlock *> want = BlocksOf(expected, options.platform);
      ExportVectors got;
      std::string why;
      Tally t;
      std::vector<std::pair<const InputBlock *, InputBlock>> shown;
      if (!impl.Run(expected.name, expected.signature, settings, got, why)) {
        for (const auto &[index, b] : want) t.calls += static_cast<long>(b->PerCall().size());
        t.differing = t.calls;
        std::printf("%-14s calls %7ld  agreeing %7d  differing %7ld  (not called: %s)\n", expected.name.c_str(), t.calls, 0,
                    t.differing, why.c_str());
        ++failed;
        total.Add(t);
        continue;
      }
      std::map<long, const InputBlock *> have;
      for (const InputBlock &b : got.inputs) have[b.index] = &b;
      for (const auto &[index, b] : want) {
        const std::vector<std::string> w = b->PerCall();
        auto h = have.find(index);
        const bool reproduced = h != have.end() && h->second->input == b->input;
        const std::vector<std::string> g = reproduced ? h->second->PerCall() : std::vector<std::string>(kCallsPerInput);
        bool differs = false;
        for (int bit = 0; bit < kCallsPerInput; ++bit) {
          if (w[static_cast<size_t>(bit)].empty()) continue;
          if (expected.data && bit % 6 != 0) continue;  // one read per build
          ++t.calls;
          if (reproduced && g[static_cast<size_t>(bit)] == w[static_cast<size_t>(bit)]) {
            ++t.agreeing;
          } else {
            differs = true;
            if (reproduced && expected.x87_instructions && IsX87Call(bit)) ++t.x87;
            else ++t.differing;
          }
        }
        if (differs && static_cast<int>(shown.size()) < options.show) {
          InputBlock answered = h != have.end() ? *h->second : InputBlock{};
          if (h == have.end()) answered.index = index, answered.input = "(not made by this checker)";
          answered.platforms = b->platforms;
          shown.push_back({b, answered});
        }
      }
      // Inputs this checker makes that the vectors do not hold: the vectors are of another plan.
      long extra = 0;
      for (const auto &[index, b] : have) extra += want.count(index) == 0;
      std::printf("%-14s calls %7ld  agreeing %7ld  differing %7ld", expected.name.c_str(), t.calls, t.agreeing, t.differing);
      if (t.x87) std::printf("  x87 instructions %ld", t.x87);
      if (extra) std::printf("  (%ld inputs beyond the vectors: regenerate them with this checker's plan)", extra);
      for (const std::string &n : got.notes) std::printf("  (%s)", n.c_str());
      std::printf("\n");
      for (const auto &[b, answered] : shown) {
        std::printf("DIFF %s: input #%ld\n", expected.name.c_str(), b->index);
        PrintBlock("vectors:", RenderBlock(*b));
        PrintBlock("this implementation:", RenderBlock(answered));
      }
      if (t.differing || extra) ++failed;
      if (t.x87) processor.push_back({expected.name, t.x87});
      total.Add(t);
    }
  }
  if (!processor.empty()) {
    std::printf("x87 instruction results differ from the reference processor (the x87 path of exports whose "
                "results come from the x87's own instructions; not a fault of the library):");
    for (const auto &[name, n] : processor) std::printf(" %s (%ld)", name.c_str(), n);
    std::printf("\n");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("conformance: %d exports, %ld calls: %ld agreeing, %ld differing, %ld x87 instruction results differ; %s "
              "(%.1f s)\n",
              exports, total.calls, total.agreeing, total.differing, total.x87,
              failed ? "DIFFERENCES" : total.x87 ? "the library agrees, the processor's x87 instructions differ" : "all agree",
              seconds);
  std::fflush(stdout);
  return failed ? 1 : total.x87 ? 3 : 0;
}

}  // namespace conformance
