// Standard error captured in memory on POSIX systems, for the equivalence side and the conformance
// checker: an anonymous file, zero-filled and mapped, becomes descriptor 2 and is written from offset 0,
// so the text of a call is the bytes up to the first zero, read without a system call when there is none.
// The original standard error stays open for the program's own complaints.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "observe.h"

namespace equivalence {

class MappedStderr : public StderrCapture {
 public:
  static constexpr size_t kSize = 1 << 20;
  // Redirects standard error into the mapped file (named `name` for the system's listings).
  bool Open(const char *name) {
    saved_ = dup(2);
    const int capture = memfd_create(name, 0);
    if (saved_ < 0 || capture < 0 || ftruncate(capture, kSize) != 0) return false;
    void *map = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, capture, 0);
    if (map == MAP_FAILED || dup2(capture, 2) < 0) return false;
    close(capture);
    map_ = static_cast<char *>(map);
    setvbuf(stderr, nullptr, _IONBF, 0);
    return true;
  }
  std::string Take() override {
    std::fflush(stderr);
    if (map_[0] == 0) return std::string();
    const size_t n = strnlen(map_, kSize);
    std::string text(map_, n);
    std::memset(map_, 0, n);
    if (lseek(2, 0, SEEK_SET) != 0) std::abort();
    return text;
  }
  // A line to the original standard error.
  void Complain(const std::string &text) {
    if (saved_ >= 0 && write(saved_, text.data(), text.size()) < 0) {}
  }

 private:
  char *map_ = nullptr;
  int saved_ = -1;
};

}  // namespace equivalence
