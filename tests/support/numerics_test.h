// How the tests reach the numerics libraries: as a client does, through numerics_client (dlopen, dlsym,
// dlvsym by the exported name), for numerics_stk and numerics_reg alike. A missing export fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "numerics_client.h"
#include "numerics_types.h"

namespace numerics_client {
inline void PrintTo(Build b, std::ostream *os) { *os << BuildName(b); }
}  // namespace numerics_client

namespace numerics_test {

using numerics_client::AllExports;
using numerics_client::Build;
using numerics_client::BuildName;
using numerics_client::ExportInfo;
using numerics_client::Function;
using numerics_client::SymbolName;
using numerics_client::UsesRegparm;

enum class Path { X87, Soft };
const char *PathName(Path path);
inline void PrintTo(Path p, std::ostream *os) { *os << PathName(p); }

// The list row of an export; fails the test when the name is not listed.
const ExportInfo &FindExport(const std::string &name);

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

  std::string path() const { return loaded_.path(); }

 private:
  explicit Library(Build build);
  Build build_;
  numerics_client::LoadedLibrary loaded_;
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
