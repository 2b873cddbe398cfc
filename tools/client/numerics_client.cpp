/*
 * Turns an export's list name into an address inside one loaded build of the library. The
 * generated table is expanded into a list, and an index by name hands out pointers into that list.
 * A lookup goes from name to row, from row to the build's symbol spelling, and then to the dynamic
 * linker. List and index are built on first use and do not change afterwards.
 */
#include "numerics_client.h"

#include <dlfcn.h>

#include <cstring>
#include <map>

namespace numerics_client {

const char *BuildName(Build build) { return build == Build::Stk ? "stk" : "reg"; }

const std::vector<ExportInfo> &AllExports() {
  static const std::vector<ExportInfo> list = [] {
    std::vector<ExportInfo> l;
// The included table expands through these two macros, so both must be defined before it. The type
// column is dropped here.
#define NUMERICS_FUNCTION(name, family, type, text) l.push_back({name, family, text, false});
#define NUMERICS_DATA(name, family, type, text) l.push_back({name, family, text, true});
#include "export_table.inc"
#undef NUMERICS_FUNCTION
#undef NUMERICS_DATA
    return l;
  }();
  return list;
}

const ExportInfo *FindExport(const std::string &name) {
  static const std::map<std::string, const ExportInfo *> index = [] {
    std::map<std::string, const ExportInfo *> m;
    // If two rows share a name, the later one wins.
    for (const ExportInfo &e : AllExports()) m[e.name] = &e;
    return m;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

std::string SymbolName(Build build, const ExportInfo &info) {
  if (build == Build::Reg && std::strcmp(info.family, "clevel") == 0) return std::string(info.name) + "_";
  if (build == Build::Reg && std::strcmp(info.family, "special") == 0) return std::string("_") + info.name;
  return info.name;
}

bool UsesRegparm(Build build, const ExportInfo &info) {
#if defined(__i386__)
  return build == Build::Reg && std::strcmp(info.family, "clevel") == 0;
#else
  (void)build;
  (void)info;
  return false;
#endif
}

LoadedLibrary::LoadedLibrary(Build build, const std::string &dir)
    : build_(build), path_(dir + "/libnumerics_" + BuildName(build) + ".so") {
  // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL keeps
  // one build's symbols from satisfying another's.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) error_ = dlerror();
}

void *LoadedLibrary::Address(const std::string &name) const {
  const ExportInfo *info = FindExport(name);
  return info ? Address(*info) : nullptr;
}

void *LoadedLibrary::Address(const ExportInfo &info) const {
  if (!handle_) return nullptr;
  const std::string symbol = SymbolName(build_, info);
  // "IF@DSIN" is looked up as symbol "IF" with version "DSIN".
  const size_t at = symbol.find('@');
  if (at != std::string::npos)
    return dlvsym(handle_, symbol.substr(0, at).c_str(), symbol.substr(at + 1).c_str());
  return dlsym(handle_, symbol.c_str());
}

void *LoadedLibrary::RuntimeSymbol(const char *name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace numerics_client
