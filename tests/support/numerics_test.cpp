/*
 * Backs the test fixtures with one loaded library per build, symbol lookups that report failures
 * through gtest, and helpers for extended reals and captured output. Lookups go through Library,
 * which Get creates on first use. PathScope and the raiser calls act on state inside that build's
 * runtime, so changes outlast the call that makes them.
 */
#include "numerics_test.h"

#include <cerrno>
#include <cstdio>

namespace numerics_test {

const char *PathName(Path path) { return path == Path::X87 ? "x87" : "soft"; }

const ExportInfo &FindExport(const std::string &name) {
  const ExportInfo *info = numerics_client::FindExport(name);
  if (!info) {
    ADD_FAILURE() << name << " is not in the export list";
    // The failure above is non-fatal, so the caller still needs a row that outlives this call.
    static const ExportInfo missing{"", "", "", false};
    return missing;
  }
  return *info;
}

Library::Library(Build build) : build_(build), loaded_(build, NUMERICS_LIB_DIR), handle_(loaded_.handle()) {
  if (!handle_) {
    std::fprintf(stderr, "cannot load %s: %s\n", loaded_.path().c_str(), loaded_.error().c_str());
    std::abort();
  }
}

Library &Library::Get(Build build) {
  static Library *libs[2] = {nullptr, nullptr};
  Library *&lib = libs[build == Build::Stk ? 0 : 1];
  if (!lib) lib = new Library(build);
  return *lib;
}

void *Library::Address(const std::string &name) const {
  // Called only for its check: an unlisted name fails the test even if the symbol resolves.
  FindExport(name);
  void *p = loaded_.Address(name);
  if (!p) {
    ADD_FAILURE() << name << " not found in " << path();
    std::abort();
  }
  return p;
}

void *Library::RuntimeSymbol(const char *name) const {
  void *p = loaded_.RuntimeSymbol(name);
  if (!p) {
    ADD_FAILURE() << name << " not found in the runtime of " << path();
    std::abort();
  }
  return p;
}

unsigned Library::Raised() const {
  return reinterpret_cast<unsigned (*)()>(RuntimeSymbol("cruntime_raised"))();
}

void Library::ClearRaised() const { reinterpret_cast<void (*)()>(RuntimeSymbol("cruntime_clear_raised"))(); }

// flag_ refers to the runtime's own byte, so saved_ must copy it before the body overwrites it.
PathScope::PathScope(const Library &lib, Path path) : flag_(lib.real87()), saved_(flag_) {
  flag_ = path == Path::X87 ? 1 : 0;
}

PathScope::~PathScope() { flag_ = saved_; }

std::string BuildParamName(const testing::TestParamInfo<Build> &info) { return BuildName(info.param); }

std::string PathParamName(const testing::TestParamInfo<std::tuple<Build, Path>> &info) {
  return std::string(BuildName(std::get<0>(info.param))) + "_" + PathName(std::get<1>(info.param));
}

ExtendedReal Extended(uint16_t sign_exponent, uint64_t significand) {
  ExtendedReal x;
  // Significand in bytes 0 to 7, sign and exponent in 8 and 9: 1.0 is 0x8000000000000000 with
  // 0x3FFF.
  std::memcpy(x.bytes, &significand, 8);
  std::memcpy(x.bytes + 8, &sign_exponent, 2);
  return x;
}

uint64_t Significand(const ExtendedReal &x) {
  uint64_t s;
  std::memcpy(&s, x.bytes, 8);
  return s;
}

uint16_t SignExponent(const ExtendedReal &x) {
  uint16_t s;
  std::memcpy(&s, x.bytes + 8, 2);
  return s;
}

std::string Hex(uint64_t bits) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(bits));
  return text;
}

void BeginObserve() {
  testing::internal::CaptureStderr();
  errno = 0;
}

Outcome EndObserve() {
  // Read errno first, because fetching the captured text does file I/O that can change it.
  const int error = errno;
  Outcome o{testing::internal::GetCapturedStderr(), error};
  return o;
}

}  // namespace numerics_test
