// The platform layer's command-line rebuild and split: any argument vector joined into a raw command
// line and split again gives back exactly the same vector. The fuzzer's bytes are cut into arguments
// at NUL bytes; the first is the program name, whose quotes the line cannot carry.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) args.emplace_back();
    else args.back() += static_cast<char>(data[i]);
  }
  std::string &name = args[0];
  std::string kept;
  for (char c : name)
    if (c != '"') kept += c;
  name = kept;
  std::vector<const char *> argv;
  for (const std::string &a : args) argv.push_back(a.c_str());
  const std::string line = JoinArguments(static_cast<int>(argv.size()), argv.data());
  if (SplitArguments(line.c_str()) != args) abort();
  return 0;
}
