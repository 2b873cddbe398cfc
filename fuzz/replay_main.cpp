// The replay driver: runs a fuzz target once on each input file named on the command line and prints a
// line per input, "<file name> <digest>", the digest of what every library call showed (fuzz_support.h).
// fuzz/replay compares these lines between the x86_64 and the i386 builds. FUZZ_REPLAY_TRACE=1 also
// writes every recorded piece to standard error, to find where two builds part.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fuzz::Digest &d = fuzz::CurrentDigest();
    d = fuzz::Digest{true, std::getenv("FUZZ_REPLAY_TRACE") != nullptr};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    const std::string path = argv[i];
    std::printf("%s %016llx\n", path.substr(path.find_last_of('/') + 1).c_str(),
                static_cast<unsigned long long>(d.hash));
    d.on = false;
  }
  return 0;
}
