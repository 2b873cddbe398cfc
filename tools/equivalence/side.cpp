// One side of an equivalence run: one build of the library called on every selected export with
// deterministic inputs, every observable effect of each call recorded.
//
// Per call the side records: the result's bits, errno, the text written to standard error, every record the
// error handler received, the output arguments and buffers with the guard bytes around them (and the
// runtime's conversion buffer where the export returns into it), where a returned pointer points, the x87
// control word and stack top after the call and the exceptions the runtime's raisers recorded. Each input
// is called in six configurations: the x87 and the software path (the runtime's __real87 written 1 and 0)
// times an accepting handler, a declining one and the library's default handler (_set_matherr(nullptr));
// with --dirty-x87 also on the x87 path from a dirty x87 state.
// The files: recorder.h (the recorder and call state), edges.cpp (the edge tables), generators.h (one
// generator per kind of argument), observe.h (the observation of a call), kinds.cpp (the kind of each
// export, from the generated export table), this file (the side's main).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "equivalence.h"
#include "kinds.h"
#include "mapped_stderr.h"
#include "numerics_client.h"
#include "observe.h"

namespace equivalence {

using numerics_client::Build;
using numerics_client::ExportInfo;
using numerics_client::LoadedLibrary;

bool Side::Start(std::string &error) {
  if (!runtime_.Bind(lib_, error)) return false;
  // The runtime must be the one next to the library: a side runs its own build's runtime.
  Dl_info info;
  if (!dladdr(runtime_.real87(), &info) || !info.dli_fname) {
    error = "cannot locate the runtime";
    return false;
  }
  const std::string runtime = info.dli_fname;
  const std::string dir = runtime.substr(0, runtime.rfind('/'));
  char want[PATH_MAX], got[PATH_MAX];
  if (!realpath(options_.lib_dir.c_str(), want) || !realpath(dir.c_str(), got) || std::strcmp(want, got) != 0) {
    error = "the runtime was loaded from " + runtime + ", not from " + options_.lib_dir +
            " (LD_LIBRARY_PATH or a preloaded runtime?)";
    return false;
  }
  return true;
}


namespace {

// Data exports: their bytes, as many as the type has.
bool RecordData(const ExportInfo &info, const void *address, Recorder &rec) {
  size_t size = 0;
  if (std::strcmp(info.signature, "float") == 0) size = sizeof(float);
  else if (std::strcmp(info.signature, "double") == 0) size = sizeof(double);
  if (size == 0) return false;
  rec.Bytes("value", address, size);
  return true;
}

}  // namespace


// Reads tab-separated lines: blank ones and those that start with # are skipped, and the first one
// left is taken as the column names. A list without that line would lose its first export.
bool ReadExportList(const std::string &path, ExportList &list, std::string &error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    if (header) {  // the column names
      header = false;
      continue;
    }
    // Rows with too few columns are passed over without an error, since columns 0, 2 and 3 are
    // read below.
    if (fields.size() < 4) continue;
    // Stores a copy that lives as long as the list and returns its characters, because fields is
    // gone after this iteration.
    auto keep = [&](const std::string &s) { list.strings.push_back(s); return list.strings.back().c_str(); };
    const char *family = keep(fields[2]);
    // Column 1 is not used. The last member is set for the family "special" alone.
    list.rows.push_back({keep(fields[0]), family, keep(fields[3]), fields[2] == "special"});
  }
  return true;
}

int RunSide(const SideOptions &options) {
  // Standard error becomes an anonymous file: what the library writes there is read back after each call.
  // The side's own complaints go to the original standard error.
  MappedStderr mapped;
  if (!mapped.Open("equivalence-stderr")) {
    std::printf("F\tcannot redirect standard error\n");
    return 2;
  }
  auto fail = [&](const std::string &why) {
    std::printf("F\t%s\n", why.c_str());
    std::fflush(stdout);
    mapped.Complain("equivalence side (" + options.lib_dir + ", " + options.build + "): " + why + "\n");
    return 2;
  };

  ExportList list;
  std::string error;
  if (!options.exports.empty()) {
    if (!ReadExportList(options.exports, list, error)) return fail(error);
  } else {
    list.rows = numerics_client::AllExports();
  }
  if (options.build != "stk" && options.build != "reg") return fail("the build is stk or reg");
  LoadedLibrary lib(options.build == "stk" ? Build::Stk : Build::Reg, options.lib_dir);
  if (!lib.handle()) return fail("cannot load " + lib.path() + ": " + lib.error());
  Side side(options, lib, mapped);
  if (!side.Start(error)) return fail(error);
  int status = 0;

  auto selected = [&](const char *name) {
    if (options.only.empty()) return true;
    for (const std::string &n : options.only)
      if (n == name) return true;
    return false;
  };
  for (const std::string &name : options.only) {
    bool found = false;
    for (const ExportInfo &e : list.rows) found |= name == e.name;
    for (const RuntimeService &r : RuntimeServices()) found |= name == r.name;
    if (!found) std::printf("S\t%s\t-\tnot in this revision's export list\n", name.c_str());
  }
  for (const ExportInfo &info : list.rows) {
    if (!selected(info.name)) continue;
    void *address = lib.Address(info);
    if (!address) {
      std::printf("S\t%s\t%s\tnot found in %s\n", info.name, info.signature, lib.path().c_str());
      continue;
    }
    Recorder digest(false);
    long calls = 0;
    if (info.data) {
      if (!RecordData(info, address, digest)) {
        std::printf("F\tthe data export %s has the type %s, of no known size\n", info.name, info.signature);
        status = 2;
        continue;
      }
      calls = 1;
    } else {
      std::unique_ptr<Kind> kind = KindForSignature(info.signature);
      if (!kind) {
        std::printf("S\t%s\t%s\tno input kind for this signature\n", info.name, info.signature);
        continue;
      }
      if (const char *why = kind->NotCalled()) {
        std::printf("S\t%s\t%s\t%s\n", info.name, info.signature, why);
        continue;
      }
      kind->Run(side, info, numerics_client::UsesRegparm(lib.build(), info), address, digest, calls);
    }
    std::printf("E\t%s\t%s\t%ld\t%016" PRIX64 "\n", info.name, info.signature, calls, digest.digest());
    std::fflush(stdout);
  }
  // The runtime's services, called as the library calls them (in registers in the reg build on i386).
  for (const RuntimeService &service : RuntimeServices()) {
    if (!selected(service.name)) continue;
    void *address = lib.RuntimeSymbol(service.name);
    if (!address) {
      std::printf("S\t%s\t%s\tnot found in the runtime\n", service.name, service.signature);
      continue;
    }
    Recorder digest(false);
    long calls = 0;
    const ExportInfo info{service.name, "runtime", service.signature, false};
#if defined(__i386__)
    const bool regparm = lib.build() == Build::Reg;
#else
    const bool regparm = false;
#endif
    service.make()->Run(side, info, regparm, address, digest, calls);
    std::printf("E\t%s\t%s\t%ld\t%016" PRIX64 "\n", service.name, service.signature, calls, digest.digest());
    std::fflush(stdout);
  }
  return status;
}

int PrintCoverage() {
  int short_of = 0;  // signatures with an operand that misses one of its edge values
  auto one = [&](const std::string &what, Kind &kind) {
    const EdgePlan &plan = kind.Plan();
    std::printf("%s: %s\n", what.c_str(), DescribeCoverage(plan).c_str());
    for (size_t i = 0; i < plan.counts.size(); ++i) {
      std::vector<bool> met(static_cast<size_t>(plan.counts[i]));
      for (const auto &e : plan.inputs) met[static_cast<size_t>(e[i])] = true;
      if (std::find(met.begin(), met.end(), false) != met.end()) {
        ++short_of;
        break;
      }
    }
  };
  for (const std::string &signature : KindSignatures()) {
    std::unique_ptr<Kind> kind = KindForSignature(signature);
    if (!kind->NotCalled()) one(signature, *kind);
  }
  for (const RuntimeService &service : RuntimeServices())
    one(std::string(service.signature) + " (runtime " + service.name + ")", *service.make());
  if (short_of) std::printf("coverage: %d signatures have an operand that misses one of its edge values\n", short_of);
  else std::printf("coverage: every operand of every signature meets each of its edge values\n");
  return short_of ? 1 : 0;
}

}  // namespace equivalence
