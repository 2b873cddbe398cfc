/*
 * Builds one export list from the compiled-in tables on first use, with indexes by list name and
 * by symbol that point into it. Loading opens one build's library; a lookup then goes from list
 * name to row, from row to that build's symbol, and from symbol to address. A failed load leaves a
 * null handle and an error text, and later address lookups return null. Windows and the other
 * platforms have separate loader bodies behind the same methods, while the lookup by list name is
 * shared.
 */
#include "numerics_client.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstring>
#include <map>

#include "numerics_version.h"

namespace numerics_client {

const char *BuildName(Build build) { return build == Build::Stk ? "stk" : "reg"; }

// The indexes below and their callers keep pointers to the elements, so the list must not grow or
// be reordered once this initializer has returned.
const std::vector<ExportInfo> &AllExports() {
  static const std::vector<ExportInfo> list = [] {
    std::vector<ExportInfo> l;
// Both macros ignore the type column and store the text as the signature; function and data rows
// differ only in the last flag.
#define NUMERICS_FUNCTION(name, family, type, text) l.push_back({name, family, text, false});
#define NUMERICS_DATA(name, family, type, text) l.push_back({name, family, text, true});
#include "export_table.inc"
#undef NUMERICS_FUNCTION
#undef NUMERICS_DATA
    // The symbols, one row each in the same order.
    size_t row = 0;
// Rows are paired by position and the name is checked as well: where the names differ, that row
// keeps null symbols, and the counter still advances so that later rows stay aligned.
#define NUMERICS_SYMBOLS(list_name, stk, reg)                                                              \
  if (row < l.size() && std::strcmp(l[row].name, list_name) == 0) l[row].stk_symbol = stk, l[row].reg_symbol = reg; \
  ++row;
#include "export_symbols.inc"
#undef NUMERICS_SYMBOLS
    return l;
  }();
  return list;
}

const ExportInfo *FindExport(const std::string &name) {
  static const std::map<std::string, const ExportInfo *> index = [] {
    std::map<std::string, const ExportInfo *> m;
    // Should a name occur twice, the later row wins.
    for (const ExportInfo &e : AllExports()) m[e.name] = &e;
    return m;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

const ExportInfo *FindBySymbol(Build build, const std::string &symbol) {
  // Element 0 is stk and element 1 is reg, matching the choice made below. Rows without a symbol
  // are skipped because a null pointer cannot become a std::string key.
  static const std::map<std::string, const ExportInfo *> index[2] = {
      [] {
        std::map<std::string, const ExportInfo *> m;
        for (const ExportInfo &e : AllExports())
          if (e.stk_symbol) m[e.stk_symbol] = &e;
        return m;
      }(),
      [] {
        std::map<std::string, const ExportInfo *> m;
        for (const ExportInfo &e : AllExports())
          if (e.reg_symbol) m[e.reg_symbol] = &e;
        return m;
      }(),
  };
  const auto &m = index[build == Build::Stk ? 0 : 1];
  auto it = m.find(symbol);
  return it == m.end() ? nullptr : it->second;
}

std::string SymbolName(Build build, const ExportInfo &info) {
  // Testing the stk symbol is enough for the compiled-in rows, since the table fill sets both
  // symbols together.
  const ExportInfo *row = info.stk_symbol ? &info : FindExport(info.name);
  if (!row || !row->stk_symbol) return "";
  return build == Build::Stk ? row->stk_symbol : row->reg_symbol;
}

bool UsesRegparm(Build build, const ExportInfo &info) {
#if defined(__i386__)
  // Both conditions are needed: in the reg build the other families keep the plain convention, and
  // in the stk build every family does.
  return build == Build::Reg && std::strcmp(info.family, "clevel") == 0;
#else
  (void)build;
  (void)info;
  return false;
#endif
}

#if defined(_WIN32)
// numerics_<build>.dll, loaded by its full path with the altered search order, so that the runtime
// stand-in it imports is found in the DLL's own folder first. GetProcAddress takes every export name as
// spelled, the '@' names included.
std::string LibraryFileName(Build build) { return std::string("numerics_") + BuildName(build) + ".dll"; }

std::string SystemMessage(unsigned long code) {
  char text[512];
  // No arguments are passed for placeholders such as %1 in the system's text, so the call must be
  // told to leave them alone.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
  return n > 0 ? std::string(text, n) : "error " + std::to_string(code);
}

namespace {

// The DLLs that the image at `path` imports and the system cannot find (in the image's folder, then
// the standard search order): what makes its load fail with "module not found" when the image itself
// is there. The image is mapped without resolving its imports, and its import directory read.
std::vector<std::string> MissingImports(const std::string &path) {
  std::vector<std::string> missing;
  HMODULE image = LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (!image) return missing;
  // Keeps the trailing backslash; for a path without one, npos + 1 wraps to 0 and the folder is
  // empty.
  const std::string dir = path.substr(0, path.find_last_of('\\') + 1);
  const auto *base = reinterpret_cast<const unsigned char *>(image);
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  // The handle is the address the image is mapped at, so the offsets stored in its headers are
  // added to it directly.
  const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress != 0) {
    // The descriptor array carries no count; an entry with a zero Name ends it.
    for (const auto *d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress); d->Name; ++d) {
      const std::string name = reinterpret_cast<const char *>(base + d->Name);
      char found[MAX_PATH];
      // SearchPathA returns 0 only when it finds nothing. A path too long for the buffer gives the
      // needed size, which still counts as found.
      if (GetFileAttributesA((dir + name).c_str()) == INVALID_FILE_ATTRIBUTES &&
          SearchPathA(nullptr, name.c_str(), nullptr, sizeof found, found, nullptr) == 0)
        missing.push_back(name);
    }
  }
  // The names were copied into strings, so nothing in the result points into the image being
  // released.
  FreeLibrary(image);
  return missing;
}

}  // namespace

LoadedLibrary::LoadedLibrary(Build build, const std::string &dir) : build_(build) {
  std::string native = dir + "\\" + LibraryFileName(build);
  for (char &c : native)
    if (c == '/') c = '\\';
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(native.c_str(), sizeof full, full, nullptr);
  // When the buffer is too small the call returns the size it needs, and the path then stays as it
  // was joined.
  if (n > 0 && n < sizeof full) native = full;
  path_ = native;
  handle_ = reinterpret_cast<void *>(LoadLibraryExA(native.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!handle_) {
    // Read before any other system call, which could overwrite the thread's last error.
    const DWORD code = GetLastError();
    error_ = SystemMessage(code);
    // The same code is reported for an absent file and for an absent dependency; only when the
    // file itself exists are its imports examined.
    if (code == ERROR_MOD_NOT_FOUND && GetFileAttributesA(native.c_str()) != INVALID_FILE_ATTRIBUTES) {
      const std::vector<std::string> missing = MissingImports(native);
      std::string names;
      for (const std::string &m : missing) names += (names.empty() ? "" : ", ") + m;
      if (!missing.empty())
        error_ = "it imports " + names + ", which " + (missing.size() == 1 ? "is" : "are") + " not found: " + error_;
    }
    return;
  }
  // Finds only a module that is already loaded and takes no reference to it, so this must follow
  // the load and relies on the library staying loaded.
  runtime_ = reinterpret_cast<void *>(GetModuleHandleA((std::string("cruntime_") + BuildName(build) + ".dll").c_str()));
}

void *LoadedLibrary::Address(const ExportInfo &info) const {
  if (!handle_) return nullptr;
  const std::string symbol = SymbolName(build_, info);
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle_), symbol.c_str()));
}

// The DLL's own exports do not include its imports: the runtime's symbols come from cruntime_<build>.dll,
// which the library's load brought in.
void *LoadedLibrary::RuntimeSymbol(const char *name) const {
  return runtime_ ? reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(runtime_), name)) : nullptr;
}
#else
std::string LibraryFileName(Build build) {
  return std::string("libnumerics_") + BuildName(build) + ".so." + std::to_string(NUMERICS_VERSION_MAJOR);
}

LoadedLibrary::LoadedLibrary(Build build, const std::string &dir)
    : build_(build), path_(dir + "/" + LibraryFileName(build)) {
  // RTLD_NOW makes an unresolved function fail here, where the reason is recorded, instead of at
  // its first call. RTLD_LOCAL keeps this build's symbols from resolving references in libraries
  // loaded later, such as the other build.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) error_ = dlerror();
}

void *LoadedLibrary::Address(const ExportInfo &info) const {
  if (!handle_) return nullptr;
  const std::string symbol = SymbolName(build_, info);
  // The part before the '@' is the symbol and the part after it the version: "IF@DSIN" asks for IF
  // at version DSIN.
  const size_t at = symbol.find('@');
  if (at != std::string::npos)
    return dlvsym(handle_, symbol.substr(0, at).c_str(), symbol.substr(at + 1).c_str());
  return dlsym(handle_, symbol.c_str());
}

void *LoadedLibrary::RuntimeSymbol(const char *name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

#endif

// Resolves the name in the compiled-in list first, so a symbol the library exports under an
// unlisted name gives null.
void *LoadedLibrary::Address(const std::string &name) const {
  const ExportInfo *info = FindExport(name);
  return info ? Address(*info) : nullptr;
}

}  // namespace numerics_client
