// Reading the compressed vector files: a gzip member (RFC 1952) holding deflate data (RFC 1951), decoded
// here so that the checker needs no compression library on any platform (mingw-w64 has none).
#pragma once

#include <string>

namespace conformance {

bool ReadWholeFile(const std::string &path, std::string &bytes);
// The data of the gzip members in `gz` (checked against their CRC-32 and length); false with the reason.
bool GunzipBytes(const std::string &gz, std::string &out, std::string &error);

}  // namespace conformance
