#include "numerics_test.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <map>

namespace numerics_test {

namespace {

std::vector<ExportInfo> BuildList() {
  std::vector<ExportInfo> list;
#define NUMERICS_FUNCTION(name, family, type, text) list.push_back({name, family, text, false});
#define NUMERICS_DATA(name, family, type, text) list.push_back({name, family, text, true});
#include "export_table.inc"
#undef NUMERICS_FUNCTION
#undef NUMERICS_DATA
  return list;
}

}  // namespace

const char *BuildName(Build build) { return build == Build::Stk ? "stk" : "reg"; }
const char *PathName(Path path) { return path == Path::X87 ? "x87" : "soft"; }

const std::vector<ExportInfo> &AllExports() {
  static const std::vector<ExportInfo> list = BuildList();
  return list;
}

const ExportInfo &FindExport(const std::string &name) {
  static const std::map<std::string, const ExportInfo *> index = [] {
    std::map<std::string, const ExportInfo *> m;
    for (const ExportInfo &e : AllExports()) m[e.name] = &e;
    return m;
  }();
  auto it = index.find(name);
  if (it == index.end()) {
    ADD_FAILURE() << name << " is not in the export list";
    static const ExportInfo missing{"", "", "", false};
    return missing;
  }
  return *it->second;
}

std::string SymbolName(Build build, const ExportInfo &info) {
  const std::string family = info.family;
  if (build == Build::Reg && family == "clevel") return std::string(info.name) + "_";
  if (build == Build::Reg && family == "special") return std::string("_") + info.name;
  return info.name;
}

bool UsesRegparm(Build build, const ExportInfo &info) {
#if defined(__i386__)
  return build == Build::Reg && std::string(info.family) == "clevel";
#else
  (void)build;
  (void)info;
  return false;
#endif
}

Library::Library(Build build) : build_(build) {
  path_ = std::string(NUMERICS_LIB_DIR) + "/libnumerics_" + BuildName(build) + ".so";
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    std::fprintf(stderr, "cannot load %s: %s\n", path_.c_str(), dlerror());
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
  const ExportInfo &info = FindExport(name);
  const std::string symbol = SymbolName(build_, info);
  void *p = nullptr;
  const size_t at = symbol.find('@');
  if (at != std::string::npos)
    p = dlvsym(handle_, symbol.substr(0, at).c_str(), symbol.substr(at + 1).c_str());
  else
    p = dlsym(handle_, symbol.c_str());
  if (!p) {
    ADD_FAILURE() << symbol << " not found in " << path_;
    std::abort();
  }
  return p;
}

void *Library::RuntimeSymbol(const char *name) const {
  // dlsym on the library's handle searches its dependencies: this finds the runtime it is bound to.
  void *p = dlsym(handle_, name);
  if (!p) {
    ADD_FAILURE() << name << " not found in the runtime of " << path_;
    std::abort();
  }
  return p;
}

unsigned Library::Raised() const {
  return reinterpret_cast<unsigned (*)()>(RuntimeSymbol("cruntime_raised"))();
}

void Library::ClearRaised() const { reinterpret_cast<void (*)()>(RuntimeSymbol("cruntime_clear_raised"))(); }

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
  const int error = errno;
  Outcome o{testing::internal::GetCapturedStderr(), error};
  return o;
}

}  // namespace numerics_test
