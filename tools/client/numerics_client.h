// Reaching the numerics libraries as a client does, for the calculator, the tests and the benchmarks:
// each build's library is loaded with dlopen and every export is looked up by its exported name (dlsym;
// dlvsym for the '@' names); on Win32 with LoadLibraryEx and GetProcAddress (every name as spelled). Callers name exports by their list name ("sin", "IF@DSIN"); the build's
// naming rule is applied here and, on i386, reg-build C-level functions are called through a regparm(3)
// pointer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numerics_types.h"

namespace numerics_client {

enum class Build { Stk, Reg };
const char *BuildName(Build build);

// One row of the export list, as compiled in from the generated tables.
struct ExportInfo {
  const char *name;       // list name: "sin", "IF@DSIN"
  const char *family;     // clevel, special, intrinsic, x87kernel, ext80, same
  const char *signature;  // "double(double)"; the object type for data
  bool data;
  // The symbol in each build, as the build generated it ("sin" and "sin_"); null in a row read from
  // another list, whose symbols are then those of the compiled-in row of the same name.
  const char *stk_symbol = nullptr;
  const char *reg_symbol = nullptr;
};

const std::vector<ExportInfo> &AllExports();
const ExportInfo *FindExport(const std::string &name);  // nullptr when the name is not listed
// The export whose symbol in the given build is `symbol` ("sin_" in reg is sin); nullptr for none.
const ExportInfo *FindBySymbol(Build build, const std::string &symbol);
// The symbol name in the given build ("sin_" for sin in reg, "IF@DSIN" unchanged); "" for a name that
// the compiled-in list does not hold.
std::string SymbolName(Build build, const ExportInfo &info);
// True when the export takes its integer and pointer arguments in registers in this build.
bool UsesRegparm(Build build, const ExportInfo &info);

template <class Sig>
class Function;

// A callable export. Calls go through the convention the export has in its build.
template <class R, class... A>
class Function<R(A...)> {
 public:
  Function(void *address, bool regparm) : address_(address), regparm_(regparm) {}
  R operator()(A... args) const {
#if defined(__i386__)
    if (regparm_) return CallRegparm(address_, args...);
#endif
    return reinterpret_cast<R (*)(A...)>(address_)(args...);
  }
  void *address() const { return address_; }

 private:
#if defined(__i386__)
  // Kept out of line: GCC may fold a regparm call into a plain one of the same type when both are
  // inlined into one body.
  __attribute__((noinline)) static R CallRegparm(void *address, A... args) {
    typedef R (*RegparmPointer)(A...) __attribute__((regparm(3)));
    return reinterpret_cast<RegparmPointer>(address)(args...);
  }
#endif
  void *address_;
  bool regparm_;
};

#if defined(_WIN32)
// The system's text for a Win32 error code (FormatMessage, without its line end); the code in decimal
// when the system has none.
std::string SystemMessage(unsigned long code);
#endif

// The file a program loads: the library's run-time name (libnumerics_<build>.so.<major>), which a
// runtime-only install has; the unversioned name is a development link. On Win32 numerics_<build>.dll.
std::string LibraryFileName(Build build);

// A loaded build of the library with its runtime stand-in. Never unloaded.
class LoadedLibrary {
 public:
  // Loads <dir>/LibraryFileName(build); on failure handle() is null and error() says why (on Win32 the
  // system's message, naming the DLL it imports that is missing when that is why). path() is the file
  // in the platform's own spelling (on Win32 the full path, with backslashes).
  LoadedLibrary(Build build, const std::string &dir);

  Build build() const { return build_; }
  void *handle() const { return handle_; }
  const std::string &path() const { return path_; }
  const std::string &error() const { return error_; }

  // The export's address, or null when it is not listed or not found.
  void *Address(const std::string &name) const;
  // The address of an export described by a row of another list (another revision's), or null.
  void *Address(const ExportInfo &info) const;
  // A symbol of the runtime this build is bound to (dlsym on the library's handle searches its
  // dependencies), or null.
  void *RuntimeSymbol(const char *name) const;

 private:
  Build build_;
  std::string path_, error_;
  void *handle_;
  void *runtime_ = nullptr;  // Win32: the runtime stand-in's module, which the library's load brought in
};

}  // namespace numerics_client
