// How the tests reach the numerics libraries: as a client does. Each build's library is loaded with
// dlopen and every export is looked up by its exported name (dlsym; dlvsym for the '@' names), for
// numerics_stk and numerics_reg alike. Tests name exports by their list name ("sin", "IF@DSIN"); the
// helper applies the build's naming rule and, on i386, calls reg-build C-level functions through a
// regparm(3) pointer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "numerics_types.h"

namespace numerics_test {

enum class Build { Stk, Reg };
enum class Path { X87, Soft };

const char *BuildName(Build build);
const char *PathName(Path path);
inline void PrintTo(Build b, std::ostream *os) { *os << BuildName(b); }
inline void PrintTo(Path p, std::ostream *os) { *os << PathName(p); }

// One row of the export list, as compiled into the tests.
struct ExportInfo {
  const char *name;       // list name: "sin", "IF@DSIN"
  const char *family;     // clevel, special, intrinsic, x87kernel, ext80, same
  const char *signature;  // "double(double)"; the object type for data
  bool data;
};

const std::vector<ExportInfo> &AllExports();
const ExportInfo &FindExport(const std::string &name);  // fails the test when the name is not listed
// The symbol name in the given build ("sin_" for sin in reg, "IF@DSIN" unchanged).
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
  // Kept out of line: GCC may fold a regparm call into a plain one of the same type when both are inlined
  // into one body.
  __attribute__((noinline)) static R CallRegparm(void *address, A... args) {
    typedef R (*RegparmPointer)(A...) __attribute__((regparm(3)));
    return reinterpret_cast<RegparmPointer>(address)(args...);
  }
#endif
  void *address_;
  bool regparm_;
};

// The runtime's raiser flags as Library::Raised() reports them (the values of runtime/cruntime.h).
enum : unsigned { CRUNTIME_INVALID = 1, CRUNTIME_DIVZERO = 2, CRUNTIME_OVERFLOW = 4 };

// A loaded build of the library, with its runtime stand-in.
class Library {
 public:
  static Library &Get(Build build);  // loaded once per process, never unloaded

  Build build() const { return build_; }
  void *handle() const { return handle_; }

  // The export's address (fails the test if it is missing).
  void *Address(const std::string &name) const;

  template <class Sig>
  Function<Sig> Fn(const std::string &name) const {
    return Function<Sig>(Address(name), UsesRegparm(build_, FindExport(name)));
  }

  template <class T>
  const T &Data(const std::string &name) const {
    return *static_cast<const T *>(Address(name));
  }

  // The runtime stand-in this build links against.
  void *RuntimeSymbol(const char *name) const;
  unsigned char &real87() const { return *static_cast<unsigned char *>(RuntimeSymbol("__real87")); }
  unsigned char &chipbug() const { return *static_cast<unsigned char *>(RuntimeSymbol("__chipbug")); }
  unsigned Raised() const;  // CRUNTIME_INVALID | CRUNTIME_DIVZERO | CRUNTIME_OVERFLOW
  void ClearRaised() const;

  std::string path() const { return path_; }

 private:
  Library(Build build);
  Build build_;
  std::string path_;
  void *handle_;
};

// Selects the x87 or the software path for its lifetime (writes the runtime's __real87).
class PathScope {
 public:
  PathScope(const Library &lib, Path path);
  ~PathScope();
  PathScope(const PathScope &) = delete;
  PathScope &operator=(const PathScope &) = delete;

 private:
  unsigned char &flag_;
  unsigned char saved_;
};

// Test fixtures parameterised by build, and by build and path.
class BuildTest : public testing::TestWithParam<Build> {
 protected:
  const Library &lib() const { return Library::Get(GetParam()); }
};

class PathTest : public testing::TestWithParam<std::tuple<Build, Path>> {
 protected:
  PathTest() : scope_(lib(), std::get<1>(GetParam())) {}
  const Library &lib() const { return Library::Get(std::get<0>(GetParam())); }
  Path path() const { return std::get<1>(GetParam()); }

 private:
  PathScope scope_;
};

std::string BuildParamName(const testing::TestParamInfo<Build> &info);
std::string PathParamName(const testing::TestParamInfo<std::tuple<Build, Path>> &info);

#define NUMERICS_INSTANTIATE_BUILDS(fixture)                                                                \
  INSTANTIATE_TEST_SUITE_P(Builds, fixture,                                                                \
                           testing::Values(numerics_test::Build::Stk, numerics_test::Build::Reg), \
                           numerics_test::BuildParamName)

#define NUMERICS_INSTANTIATE_PATHS(fixture)                                                                 \
  INSTANTIATE_TEST_SUITE_P(                                                                                 \
      BuildsAndPaths, fixture,                                                                              \
      testing::Combine(testing::Values(numerics_test::Build::Stk, numerics_test::Build::Reg),              \
                       testing::Values(numerics_test::Path::X87, numerics_test::Path::Soft)),              \
      numerics_test::PathParamName)

// Bit patterns.
inline uint64_t Bits(double x) { uint64_t b; std::memcpy(&b, &x, 8); return b; }
inline double Double(uint64_t b) { double x; std::memcpy(&x, &b, 8); return x; }
inline uint32_t Bits(float x) { uint32_t b; std::memcpy(&b, &x, 4); return b; }
inline float Float(uint32_t b) { float x; std::memcpy(&x, &b, 4); return x; }
ExtendedReal Extended(uint16_t sign_exponent, uint64_t significand);
uint64_t Significand(const ExtendedReal &x);
uint16_t SignExponent(const ExtendedReal &x);
std::string Hex(uint64_t bits);  // "0x7FF0000000000000"

// What a call wrote to the standard-error stream, and errno after it (errno is cleared before).
struct Outcome {
  std::string message;
  int error;
};
void BeginObserve();
Outcome EndObserve();
template <class F>
Outcome Observe(F &&call) {
  BeginObserve();
  call();
  return EndObserve();
}

}  // namespace numerics_test
