// Each x87 kernel's own code at many code addresses: the loaded library's segments are copied, whole, to
// a fresh mapping that starts a chosen number of bytes past a page boundary, so that every address in
// the copy (the kernel's instructions, the data they reach relative to themselves, the PLT and GOT they
// call through) is the original one moved by that shift. Both builds; the same arguments at every shift,
// each call with its double in one 8-byte store (bench/calls.h).
// A kernel whose time depends on where its instructions lie shows it as a spread across the shifts.
//
// Benchmark names: Placement/<kernel>/<build>/<shift>. scripts/bench-report gives, per kernel and build,
// the fastest and slowest shift and their ratio.
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"

namespace {

using bench::Arguments;
using numerics_client::Build;
using numerics_client::LoadedLibrary;

// The loaded segments (start, size) of the object that holds an address.
struct Object {
  uintptr_t inside;
  std::vector<std::pair<uintptr_t, size_t>> segments;
};

int FindObject(dl_phdr_info *info, size_t, void *data) {
  Object &object = *static_cast<Object *>(data);
  std::vector<std::pair<uintptr_t, size_t>> segments;
  bool holds = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto &ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (object.inside >= start && object.inside < start + ph.p_memsz) holds = true;
    segments.emplace_back(start, ph.p_memsz);
  }
  if (!holds) return 0;
  object.segments = segments;
  return 1;
}

// Copies the object holding `inside`, segment by segment (the gaps between them may not be mapped), so
// that its addresses move by `shift` modulo a page; returns how far an address moves (original + result
// = copy), or 0 on failure.
uintptr_t CopyObject(const void *inside, unsigned shift) {
  Object object{reinterpret_cast<uintptr_t>(inside), {}};
  if (!dl_iterate_phdr(FindObject, &object) || object.segments.empty()) return 0;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t lo = object.segments.front().first & ~(page - 1);
  uintptr_t hi = 0;
  for (const auto &[start, size] : object.segments) hi = std::max(hi, start + size);
  void *map = mmap(nullptr, hi - lo + 2 * page, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
  if (map == MAP_FAILED) return 0;
  const uintptr_t copy = reinterpret_cast<uintptr_t>(map) + shift;
  for (const auto &[start, size] : object.segments)
    std::memcpy(reinterpret_cast<void *>(copy + (start - lo)), reinterpret_cast<const void *>(start), size);
  return copy - lo;
}

struct Kernel {
  const char *name;
  double lo, hi;
};

constexpr Kernel kKernels[] = {
    {"__sin87", -3, 3},   {"__cos87", -3, 3},   {"__tan87", -1.5, 1.5}, {"__atan87", -10, 10},
    {"__exp87", -10, 10}, {"__log87", 0.1, 100}, {"__sqrt87", 0, 1e6},
};

// Shifts by a step prime to the page, so the kernels' instructions meet many different low address bits;
// NUMERICS_PLACEMENT_SHIFTS (numbers separated by commas, e.g. 0xd5,0xd6) replaces them for an experiment,
// and NUMERICS_PLACEMENT_LIB_DIR loads the libraries of another build folder (another commit's, say).
std::vector<unsigned> Shifts() {
  std::vector<unsigned> shifts;
  if (const char *list = std::getenv("NUMERICS_PLACEMENT_SHIFTS")) {
    for (const char *p = list; *p;) {
      char *end;
      shifts.push_back(static_cast<unsigned>(std::strtoul(p, &end, 0)) & 0xFFF);
      p = *end == ',' ? end + 1 : end + std::strlen(end);
    }
    return shifts;
  }
  for (unsigned shift = 0; shift < 0x200; shift += 0x1D) shifts.push_back(shift);
  return shifts;
}

void RegisterAll() {
  bench::SetX87(true);
  for (Build build : {Build::Stk, Build::Reg}) {
    const char *dir = std::getenv("NUMERICS_PLACEMENT_LIB_DIR");
    auto *lib = new LoadedLibrary(build, dir ? dir : NUMERICS_LIB_DIR);
    if (!lib->handle()) {
      std::fprintf(stderr, "%s\n", lib->error().c_str());
      std::exit(1);
    }
    const char *build_name = build == Build::Stk ? "stk" : "reg";
    for (unsigned shift : Shifts()) {
      const void *any = lib->Address("__sqrt87");
      const uintptr_t moved = CopyObject(any, shift);
      if (!moved) {
        std::fprintf(stderr, "cannot copy the %s library\n", build_name);
        std::exit(1);
      }
      for (const Kernel &k : kKernels) {
        auto *f = reinterpret_cast<double (*)(double)>(reinterpret_cast<uintptr_t>(lib->Address(k.name)) + moved);
        char shift_name[16];
        std::snprintf(shift_name, sizeof shift_name, "0x%03x", shift);
        const std::string name = std::string("Placement/") + k.name + "/" + build_name + "/" + shift_name;
        const auto args = Arguments(k.lo, k.hi, 28);
        const bench::Call1 call{f, bench::Style::OneStore};
        benchmark::RegisterBenchmark(name.c_str(), [call, args](benchmark::State &state) { bench::Run(state, call, args); });
      }
    }
  }
}

}  // namespace

NUMERICS_BENCHMARK_MAIN(RegisterAll)
