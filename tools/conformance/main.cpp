// numerics-conformance: checks an implementation of the library against the conformance vectors, and
// makes the vectors from the reference build (scripts/conformance).
//
//   numerics-conformance [--vectors DIR] [--platform P] [--only NAMES] [--show N] LIBDIR
//   numerics-conformance generate --lib DIR --exports TSV --platform P --inputs N --seed S --out FILE
//   numerics-conformance merge --exports TSV --out DIR [--comment TEXT]... RUN...
//
// Check: every vector file of the folder (default: share/numerics/conformance beside the program's bin/)
// is read, each export's calls are made on the folder's two builds (run.h) and compared call by call with
// the vectors of this platform. Per export one line: calls, agreeing, differing; for a differing export
// its first differing inputs as the vectors hold them and as the implementation answered. Differences in
// the x87-path calls of an export marked x87-instructions are counted apart: they are the processor's.
// Exit status: 0 when every call agrees, 1 when a call differs, 3 when only x87-instruction results
// differ, 2 when the check could not run.
//
// Generate: one platform's run of every export of the list, as one untagged vector text (a "run").
// Merge: the runs of several platforms made into one file per family of the list (its "# --- title"
// sections), an input's blocks tagged with their platforms where these saw different outcomes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

#include "check.h"
#include "inflate.h"
#include "run.h"
#include "vectors.h"

#ifndef NUMERICS_CONFORMANCE_VECTORS
#define NUMERICS_CONFORMANCE_VECTORS "share/numerics/conformance"
#endif

namespace conformance {
namespace {

int Usage(FILE *to) {
  std::fprintf(to,
               "usage: numerics-conformance [--vectors DIR] [--platform P] [--only NAMES] [--show N] LIBDIR\n"
               "       numerics-conformance generate --lib DIR --exports TSV --platform P --inputs N --seed S --out FILE\n"
               "       numerics-conformance merge --exports TSV --out DIR [--comment TEXT]... RUN...\n"
               "Checks the libraries in LIBDIR (numerics_stk and numerics_reg with their runtimes: an installed\n"
               "library folder, the ZIP's bin, a build's lib) against the conformance vectors: every export\n"
               "in both builds, on the x87 and the software path, with accepting, declining and default\n"
               "handlers. Prints per export the calls, how many agree and differ, the first differences\n"
               "in the vectors' form, and a summary line. Exit status 0 when all agree, 1 when a call\n"
               "differs, 3 when only results of the x87's own instructions differ, 2 on an error.\n"
               "  --vectors DIR   the vector files (default: ../" NUMERICS_CONFORMANCE_VECTORS " from the program's folder)\n"
               "  --platform P    x86_64, i386 or win32 (default: this program's)\n"
               "  --only NAMES    these exports only (comma separated)\n"
               "  --show N        differing inputs shown per export (default 3)\n");
  return to == stdout ? 0 : 2;
}

std::vector<std::string> SplitList(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) if (!part.empty()) out.push_back(part);
  return out;
}

struct ListRow {
  std::string name, family, signature, section;
};

// The export list's rows with the section ("# --- title") each stands in.
bool ReadList(const std::string &path, std::vector<ListRow> &rows) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line, section = "frame";
  bool header = true;
  while (std::getline(in, line)) {
    if (line.rfind("# --- ", 0) == 0) {
      section = line.substr(6);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    if (header) {
      header = false;
      continue;
    }
    if (f.size() >= 4) rows.push_back({f[0], f[2], f[3], section});
  }
  return true;
}

// "frame: error reporting, ..." -> "frame"; "extended (80-bit ...)" -> "extended"; "square root and
// magnitude" -> "square-root-and-magnitude".
std::string FamilyFileName(const std::string &section) {
  std::string name;
  for (char c : section) {
    if (c == ':' || c == '(') break;
    name += c == ' ' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return name;
}

bool WriteText(const std::string &path, const std::string &text) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

int Generate(int argc, char **argv) {
  std::string lib, exports, platform, out;
  RunSettings settings;
  for (int i = 0; i < argc; ++i) {
    const std::string opt = argv[i];
    const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return Usage(stderr);
    if (opt == "--lib") lib = value;
    else if (opt == "--exports") exports = value;
    else if (opt == "--platform") platform = value;
    else if (opt == "--out") out = value;
    else if (opt == "--inputs") settings.random_inputs = std::atol(value);
    else if (opt == "--seed") settings.seed = std::strtoull(value, nullptr, 0);
    else return Usage(stderr);
    ++i;
  }
  std::vector<ListRow> rows;
  if (lib.empty() || platform.empty() || out.empty() || !ReadList(exports, rows)) return Usage(stderr);
  Implementation impl(lib);
  if (!impl.ok()) {
    std::fprintf(stderr, "numerics-conformance: %s\n", impl.error().c_str());
    return 2;
  }
  VectorFile run;
  run.comments.push_back("! platform=" + platform + " seed=" + std::to_string(settings.seed) +
                         " random=" + std::to_string(settings.random_inputs));
  for (const ListRow &row : rows) {
    ExportVectors e;
    std::string why;
    if (!impl.Run(row.name, row.signature, settings, e, why)) {
      impl.Complain("numerics-conformance: " + row.name + ": " + why + "\n");
      return 2;
    }
    // Marked: the x87 kernels, and the exports whose two paths differ on some input (but those whose
    // difference involves no transcendental instruction: the status readers, the square roots).
    e.x87_instructions = IsX87KernelName(row.name);
    if (!IsX87StateName(row.name))
      for (const InputBlock &b : e.inputs) {
        const std::vector<std::string> calls = b.PerCall();
        for (int bit = 0; bit < kCallsPerInput; ++bit)
          if (IsX87Call(bit) && calls[static_cast<size_t>(bit)] != calls[static_cast<size_t>(bit + 3)]) e.x87_instructions = true;
      }
    run.exports.push_back(std::move(e));
  }
  if (!WriteText(out, RenderFile(run))) {
    impl.Complain("numerics-conformance: cannot write " + out + "\n");
    return 2;
  }
  return 0;
}

int Merge(int argc, char **argv) {
  std::string exports, out;
  std::vector<std::string> comments, runs;
  for (int i = 0; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt.rfind("--", 0) != 0) {
      runs.push_back(opt);
      continue;
    }
    if (i + 1 >= argc) return Usage(stderr);
    if (opt == "--exports") exports = argv[++i];
    else if (opt == "--out") out = argv[++i];
    else if (opt == "--comment") comments.push_back(argv[++i]);
    else return Usage(stderr);
  }
  std::vector<ListRow> rows;
  if (out.empty() || runs.empty() || !ReadList(exports, rows)) return Usage(stderr);
  std::vector<std::pair<std::string, VectorFile>> files;
  std::string settings;
  for (const std::string &path : runs) {
    VectorFile f;
    std::string error;
    if (!ReadVectorFile(path, f, error)) {
      std::fprintf(stderr, "numerics-conformance: %s\n", error.c_str());
      return 2;
    }
    std::string platform, rest;
    for (const std::string &c : f.comments)
      if (c.rfind("! platform=", 0) == 0) {
        const size_t space = c.find(' ', 11);
        platform = c.substr(11, space - 11);
        rest = c.substr(space + 1);
      }
    if (platform.empty() || (!settings.empty() && rest != settings)) {
      std::fprintf(stderr, "numerics-conformance: %s: not a run, or a run with other settings\n", path.c_str());
      return 2;
    }
    settings = rest;
    files.push_back({platform, std::move(f)});
  }
  std::map<std::string, VectorFile> families;
  std::vector<std::string> order;
  for (const ListRow &row : rows) {
    std::vector<std::pair<std::string, ExportVectors>> per_platform;
    for (const auto &[platform, f] : files)
      for (const ExportVectors &e : f.exports)
        if (e.name == row.name) per_platform.push_back({platform, e});
    if (per_platform.size() != files.size()) {
      std::fprintf(stderr, "numerics-conformance: %s is not in every run\n", row.name.c_str());
      return 2;
    }
    const std::string family = FamilyFileName(row.section);
    if (!families.count(family)) {
      order.push_back(family);
      VectorFile &v = families[family];
      v.comments.push_back(" numerics conformance vectors: " + row.section);
      for (const std::string &c : comments) v.comments.push_back(" " + c);
      v.comments.push_back("! " + settings);
    }
    families[family].exports.push_back(MergePlatforms(per_platform));
  }
  for (const std::string &family : order)
    if (!WriteText(out + "/" + family + ".vec", RenderFile(families[family]))) {
      std::fprintf(stderr, "numerics-conformance: cannot write %s/%s.vec\n", out.c_str(), family.c_str());
      return 2;
    }
  return 0;
}

std::string ProgramDir(const char *argv0) {
#if defined(_WIN32)
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p = n > 0 && n < sizeof path ? std::string(path, n) : std::string(argv0);
  const size_t slash = p.find_last_of("\\/");
#else
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string p = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(argv0);
  const size_t slash = p.rfind('/');
#endif
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

// The vector files of a folder (*.vec and *.vec.gz), sorted by name.
std::vector<std::string> VectorFiles(const std::string &dir) {
  std::vector<std::string> names;
  auto wanted = [](const std::string &n) {
    auto ends = [&](const char *s) { return n.size() > std::strlen(s) && n.compare(n.size() - std::strlen(s), std::string::npos, s) == 0; };
    return ends(".vec") || ends(".vec.gz");
  };
#if defined(_WIN32)
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (wanted(data.cFileName)) names.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    FindClose(h);
  }
#else
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (wanted(e->d_name)) names.push_back(e->d_name);
    closedir(d);
  }
#endif
  std::sort(names.begin(), names.end());
  for (std::string &n : names) n = dir + "/" + n;
  return names;
}

const char *ThisPlatform() {
#if defined(_WIN32)
  return "win32";
#elif defined(__x86_64__)
  return "x86_64";
#else
  return "i386";
#endif
}

int Check(int argc, char **argv, const char *argv0) {
  CheckOptions options;
  options.platform = ThisPlatform();
  std::string vectors = ProgramDir(argv0) + "/../" NUMERICS_CONFORMANCE_VECTORS, lib;
  for (int i = 0; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "-h" || opt == "--help") return Usage(stdout);
    if (opt.rfind("--", 0) != 0) {
      if (!lib.empty()) return Usage(stderr);
      lib = opt;
      continue;
    }
    if (i + 1 >= argc) return Usage(stderr);
    const std::string value = argv[++i];
    if (opt == "--vectors") vectors = value;
    else if (opt == "--platform") options.platform = value;
    else if (opt == "--only") options.only = SplitList(value);
    else if (opt == "--show") options.show = std::atoi(value.c_str());
    else return Usage(stderr);
  }
  if (lib.empty()) return Usage(stderr);
  const std::vector<std::string> files = VectorFiles(vectors);
  if (files.empty()) {
    std::fprintf(stderr, "numerics-conformance: no vector files (*.vec, *.vec.gz) in %s\n", vectors.c_str());
    return 2;
  }
  return RunCheck(files, lib, options);
}

}  // namespace
}  // namespace conformance

int main(int argc, char **argv) {
  if (argc >= 2 && std::strcmp(argv[1], "generate") == 0) return conformance::Generate(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "merge") == 0) return conformance::Merge(argc - 2, argv + 2);
  return conformance::Check(argc - 1, argv + 1, argv[0]);
}
