// A deflate decoder for the checker's compressed vectors.
//
// Method: bits are read least significant first; each block is stored (copied), or Huffman-coded with the
// fixed codes or with codes sent in the block (code lengths coded themselves with a code of 19 symbols).
// A canonical code is decoded by length: per length the number of codes and the symbols sorted by code,
// so a code of n bits is found by comparing it with the first code of each length in turn (as in the
// deflate format's own description). Lengths and distances take their extra bits from the standard
// tables. The gzip wrapper: the header's optional fields skipped, each member's CRC-32 and size checked.
// Slow by the standards of a compression library (about 100 MB/s), ample for a few MB of vectors.
#include "inflate.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace conformance {

namespace {

class BitReader {
 public:
  BitReader(const unsigned char *data, size_t size, size_t at) : data_(data), size_(size), at_(at) {}
  bool Bits(int n, unsigned &value) {
    while (count_ < n) {
      if (at_ >= size_) return false;
      buffer_ |= static_cast<uint64_t>(data_[at_++]) << count_;
      count_ += 8;
    }
    value = static_cast<unsigned>(buffer_ & ((1ull << n) - 1));
    buffer_ >>= n;
    count_ -= n;
    return true;
  }
  void AlignToByte() {
    buffer_ >>= count_ % 8;
    count_ -= count_ % 8;
  }
  // The byte position after the bits consumed so far (whole bytes only).
  size_t BytePosition() const { return at_ - static_cast<size_t>(count_ / 8); }
  void Restart(size_t at) { at_ = at, buffer_ = 0, count_ = 0; }

 private:
  const unsigned char *data_;
  size_t size_, at_;
  uint64_t buffer_ = 0;
  int count_ = 0;
};

struct Huffman {
  uint16_t count[16] = {};
  std::vector<uint16_t> symbol;
  // From code lengths (0: unused); false for a set of lengths that oversubscribes the code space.
  bool Build(const uint8_t *lengths, int n) {
    for (int i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    int left = 1;
    for (int len = 1; len < 16; ++len) {
      left = left * 2 - count[len];
      if (left < 0) return false;
    }
    uint16_t offset[16] = {};
    for (int len = 1; len < 15; ++len) offset[len + 1] = static_cast<uint16_t>(offset[len] + count[len]);
    symbol.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
      if (lengths[i]) symbol[offset[lengths[i]]++] = static_cast<uint16_t>(i);
    return true;
  }
  bool Decode(BitReader &in, int &out) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      unsigned bit;
      if (!in.Bits(1, bit)) return false;
      code |= static_cast<int>(bit);
      const int n = count[len];
      if (code - n < first) {
        out = symbol[static_cast<size_t>(index + (code - first))];
        return true;
      }
      index += n;
      first = (first + n) << 1;
      code <<= 1;
    }
    return false;
  }
};

constexpr uint16_t kLengthBase[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                    35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

bool Codes(BitReader &in, std::string &out, const Huffman &lit, const Huffman &dist) {
  for (;;) {
    int sym;
    if (!lit.Decode(in, sym)) return false;
    if (sym < 256) {
      out += static_cast<char>(sym);
    } else if (sym == 256) {
      return true;
    } else {
      sym -= 257;
      if (sym >= 29) return false;
      unsigned extra;
      if (!in.Bits(kLengthExtra[sym], extra)) return false;
      const size_t length = kLengthBase[sym] + extra;
      int d;
      if (!dist.Decode(in, d) || d >= 30) return false;
      if (!in.Bits(kDistanceExtra[d], extra)) return false;
      const size_t distance = kDistanceBase[d] + extra;
      if (distance > out.size()) return false;
      const size_t from = out.size() - distance;
      for (size_t i = 0; i < length; ++i) out += out[from + i];
    }
  }
}

bool Dynamic(BitReader &in, std::string &out) {
  unsigned nlen, ndist, ncode;
  if (!in.Bits(5, nlen) || !in.Bits(5, ndist) || !in.Bits(4, ncode)) return false;
  nlen += 257, ndist += 1, ncode += 4;
  if (nlen > 286 || ndist > 30) return false;
  static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  uint8_t lengths[320] = {};
  for (unsigned i = 0; i < ncode; ++i) {
    unsigned v;
    if (!in.Bits(3, v)) return false;
    lengths[order[i]] = static_cast<uint8_t>(v);
  }
  Huffman lencode;
  if (!lencode.Build(lengths, 19)) return false;
  unsigned i = 0;
  while (i < nlen + ndist) {
    int sym;
    if (!lencode.Decode(in, sym)) return false;
    if (sym < 16) {
      lengths[i++] = static_cast<uint8_t>(sym);
      continue;
    }
    uint8_t value = 0;
    unsigned repeat;
    if (sym == 16) {
      if (i == 0 || !in.Bits(2, repeat)) return false;
      value = lengths[i - 1], repeat += 3;
    } else if (sym == 17) {
      if (!in.Bits(3, repeat)) return false;
      repeat += 3;
    } else {
      if (!in.Bits(7, repeat)) return false;
      repeat += 11;
    }
    if (i + repeat > nlen + ndist) return false;
    while (repeat--) lengths[i++] = value;
  }
  Huffman lit, dist;
  if (!lit.Build(lengths, static_cast<int>(nlen)) || !dist.Build(lengths + nlen, static_cast<int>(ndist))) return false;
  return Codes(in, out, lit, dist);
}

bool Fixed(BitReader &in, std::string &out) {
  static const auto codes = [] {
    std::pair<Huffman, Huffman> c;
    uint8_t lengths[288];
    for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    c.first.Build(lengths, 288);
    uint8_t d[30];
    for (uint8_t &x : d) x = 5;
    c.second.Build(d, 30);
    return c;
  }();
  return Codes(in, out, codes.first, codes.second);
}

uint32_t Crc32(const std::string &data, size_t from) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < data.size(); ++i) c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace

bool ReadWholeFile(const std::string &path, std::string &bytes) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[1 << 16];
  bytes.clear();
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool GunzipBytes(const std::string &gz, std::string &out, std::string &error) {
  const auto *p = reinterpret_cast<const unsigned char *>(gz.data());
  const size_t size = gz.size();
  size_t at = 0;
  out.clear();
  while (at < size) {
    if (size - at < 18 || p[at] != 0x1F || p[at + 1] != 0x8B || p[at + 2] != 8) {
      error = "not a gzip file (or a damaged one)";
      return false;
    }
    const unsigned flags = p[at + 3];
    size_t pos = at + 10;
    if (flags & 4) pos += 2 + (p[pos] | (p[pos + 1] << 8));      // extra field
    if (flags & 8) while (pos < size && p[pos++]) {}                // file name
    if (flags & 16) while (pos < size && p[pos++]) {}               // comment
    if (flags & 2) pos += 2;                                        // header CRC
    const size_t member_start = out.size();
    BitReader in(p, size, pos);
    for (unsigned last = 0; !last;) {
      unsigned type;
      if (!in.Bits(1, last) || !in.Bits(2, type)) break;
      bool ok = false;
      if (type == 0) {
        in.AlignToByte();
        const size_t b = in.BytePosition();
        if (b + 4 <= size) {
          const unsigned len = p[b] | (p[b + 1] << 8), nlen = p[b + 2] | (p[b + 3] << 8);
          if ((len ^ 0xFFFF) == nlen && b + 4 + len <= size) {
            out.append(reinterpret_cast<const char *>(p + b + 4), len);
            in.Restart(b + 4 + len);
            ok = true;
          }
        }
      } else if (type == 1) {
        ok = Fixed(in, out);
      } else if (type == 2) {
        ok = Dynamic(in, out);
      }
      if (!ok) {
        error = "damaged compressed data";
        return false;
      }
    }
    in.AlignToByte();
    const size_t end = in.BytePosition();
    if (end + 8 > size) {
      error = "a gzip member without its trailer";
      return false;
    }
    const uint32_t crc = p[end] | (p[end + 1] << 8) | (p[end + 2] << 16) | (static_cast<uint32_t>(p[end + 3]) << 24);
    const uint32_t isize = p[end + 4] | (p[end + 5] << 8) | (p[end + 6] << 16) | (static_cast<uint32_t>(p[end + 7]) << 24);
    if (crc != Crc32(out, member_start) || isize != static_cast<uint32_t>(out.size() - member_start)) {
      error = "the data does not match its CRC-32 or length";
      return false;
    }
    at = end + 8;
  }
  return true;
}

}  // namespace conformance
