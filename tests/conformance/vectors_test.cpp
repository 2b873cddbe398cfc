// The vector format's own pieces: every set of an input's twelve calls is listed so that it reads back
// as itself; a vector text reads back into the blocks it was rendered from; gzip members of each block
// kind the committed files do not use (stored, fixed codes) decode, and a damaged one is refused.
// (Dynamic codes: every committed vector file, in conformance.vectors.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inflate.h"
#include "vectors.h"

namespace {

using conformance::CallSet;

TEST(ConformanceVectors, EveryCallSetReadsBackAsItself) {
  for (CallSet set = 1; set < (1u << conformance::kCallsPerInput); ++set) {
    const std::string text = conformance::CallSetText(set);
    CallSet back = 0;
    ASSERT_TRUE(conformance::ParseCallSet(text, back)) << text;
    EXPECT_EQ(back, set) << text;
  }
  EXPECT_EQ(conformance::CallSetText(0xFFF), "*");
  EXPECT_EQ(conformance::CallSetText(0x007 | 0x1C0), "*/x87/*");
  EXPECT_EQ(conformance::CallSetText(0x001), "stk/x87/accept");
  CallSet none;
  EXPECT_FALSE(conformance::ParseCallSet("stk/x87/accepting", none));
}

TEST(ConformanceVectors, TextReadsBackIntoItsBlocks) {
  const std::string text =
      "# a comment\n"
      "#! seed=1 random=2\n"
      "= sin\tdouble(double)\tx87-instructions\n"
      "#12\td=3FEFFFFFFFFFFFFF cw=37F\n"
      "\t*/x87/*\tresult=3FEAED548F090CED\n"
      "\t*/soft/*\tresult=3FEAED548F090CEE\n"
      "#13@i386,win32\td=1 cw=37F\n"
      "\t*\t-\n"
      "= __d_infinity\tdouble\tdata\n"
      ": a note\n"
      "#0\tvalue\n"
      "\t*\tvalue=000000000000F07F\n";
  conformance::VectorFile file;
  std::string error;
  ASSERT_TRUE(conformance::ParseVectorText(text, file, error)) << error;
  ASSERT_EQ(file.exports.size(), 2u);
  EXPECT_TRUE(file.exports[0].x87_instructions);
  EXPECT_TRUE(file.exports[1].data);
  ASSERT_EQ(file.exports[0].inputs.size(), 2u);
  const conformance::InputBlock &b = file.exports[0].inputs[1];
  EXPECT_EQ(b.index, 13);
  EXPECT_TRUE(b.Holds("win32"));
  EXPECT_FALSE(b.Holds("x86_64"));
  const std::vector<std::string> calls = file.exports[0].inputs[0].PerCall();
  EXPECT_EQ(calls[0], "result=3FEAED548F090CED");   // stk/x87/accept
  EXPECT_EQ(calls[11], "result=3FEAED548F090CEE");  // reg/soft/default
  EXPECT_EQ(conformance::RenderFile(file), text);

  for (const char *bad : {"= sin\n", "\tx\ty\n", "= f\tint(void)\n#x\ty\n", "= f\tint(void)\n#0\ty\n\tall\tz\n",
                          "= f\tint(void)\tmarked\n"}) {
    conformance::VectorFile f;
    EXPECT_FALSE(conformance::ParseVectorText(bad, f, error)) << bad;
  }
}

TEST(ConformanceVectors, CompactObservationLeavesOutTheUsualValues) {
  EXPECT_EQ(conformance::CompactObservation("d=0 cw=37F", "errno=0 cw=37F top=0 raised=0 stderr=\"\" result=0"),
            "result=0");
  EXPECT_EQ(conformance::CompactObservation("d=0 cw=27F", "errno=21 cw=37F top=0 raised=1 stderr=\"Domain error in a b\\x0A\""),
            "errno=21 cw=37F raised=1 stderr=\"Domain error in a b\\x0A\"");
  EXPECT_EQ(conformance::CompactObservation("cw=37F", "errno=0 cw=37F"), "-");
}

// "= sin\tdouble(double)\n#0\td=0 cw=37F\n\t*\tresult=0\n" as gzip members: a stored block, fixed codes.
const std::string kText = "= sin\tdouble(double)\n#0\td=0 cw=37F\n\t*\tresult=0\n";
const unsigned char kStored[] = {
    0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x2F, 0x00, 0xD0, 0xFF, 0x3D, 0x20, 0x73,
    0x69, 0x6E, 0x09, 0x64, 0x6F, 0x75, 0x62, 0x6C, 0x65, 0x28, 0x64, 0x6F, 0x75, 0x62, 0x6C, 0x65, 0x29, 0x0A,
    0x23, 0x30, 0x09, 0x64, 0x3D, 0x30, 0x20, 0x63, 0x77, 0x3D, 0x33, 0x37, 0x46, 0x0A, 0x09, 0x2A, 0x09, 0x72,
    0x65, 0x73, 0x75, 0x6C, 0x74, 0x3D, 0x30, 0x0A, 0x59, 0x76, 0x33, 0x7A, 0x2F, 0x00, 0x00, 0x00};
const unsigned char kFixed[] = {
    0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xB3, 0x55, 0x28, 0xCE, 0xCC, 0xE3, 0x4C, 0xC9,
    0x2F, 0x4D, 0xCA, 0x49, 0xD5, 0x80, 0x50, 0x9A, 0x5C, 0xCA, 0x06, 0x9C, 0x29, 0xB6, 0x06, 0x0A, 0xC9, 0xE5,
    0xB6, 0xC6, 0xE6, 0x6E, 0x5C, 0x9C, 0x5A, 0x9C, 0x45, 0xA9, 0xC5, 0xA5, 0x39, 0x25, 0xB6, 0x06, 0x5C, 0x00,
    0x59, 0x76, 0x33, 0x7A, 0x2F, 0x00, 0x00, 0x00};

TEST(ConformanceVectors, GzipMembersDecode) {
  struct Case {
    const char *what;
    std::string bytes;
  };
  const std::string stored(reinterpret_cast<const char *>(kStored), sizeof kStored);
  const std::string fixed(reinterpret_cast<const char *>(kFixed), sizeof kFixed);
  for (const Case &c : {Case{"stored", stored}, Case{"fixed codes", fixed}, Case{"two members", stored + fixed}}) {
    std::string out, error;
    ASSERT_TRUE(conformance::GunzipBytes(c.bytes, out, error)) << c.what << ": " << error;
    EXPECT_EQ(out, c.what == std::string("two members") ? kText + kText : kText) << c.what;
  }
  std::string damaged = fixed, out, error;
  damaged[20] = static_cast<char>(damaged[20] ^ 0x10);
  EXPECT_FALSE(conformance::GunzipBytes(damaged, out, error));
  EXPECT_FALSE(conformance::GunzipBytes(fixed.substr(0, fixed.size() - 4), out, error));
  EXPECT_FALSE(conformance::GunzipBytes("plain text", out, error));
}

}  // namespace
