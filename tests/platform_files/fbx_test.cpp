// FBX streams built by hand from the tag table, damaged streams, and our packer's round trip.
#include <random>

#include "platform/files/fbx.h"
#include "tests/platform_files/fixture.h"

namespace {

Bytes header(uint32_t size, uint8_t version = 1) {
  Bytes h = {'F', 'B', 'X', version, 'T', 'X', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  TESTput32(h, 12, size);
  return h;
}

Bytes stream(uint32_t size, std::initializer_list<uint8_t> body) {
  Bytes b = header(size);
  b.insert(b.end(), body);
  return b;
}

bool unpack(const Bytes& packed, Bytes& out) {
  out.assign(FBXgetSize(packed.data(), packed.size()), 0xEE);
  return FBXdecompress(out.data(), packed.data(), uint32_t(packed.size())) == 1;
}

TEST(Fbx, LiteralTags) {
  Bytes out;
  // 0x00: four tag-0 literals; then a control byte 0x0F: two separators end the block.
  ASSERT_TRUE(unpack(stream(4, {0x00, 'a', 'b', 'c', 'd', 0x03, 0xC0, 0x03, 0xC0}), out));
  EXPECT_EQ(out, bytesOf("abcd"));
  // Tag 1 with k = 0: two literals.
  ASSERT_TRUE(unpack(stream(2, {0x0D, 0x00, 'x', 'y', 0xC0, 0x03, 0xC0}), out));
  EXPECT_EQ(out, bytesOf("xy"));
  // Tag 3 with b = 0x00 and k = 0: 258 literals.
  Bytes s = stream(258, {0x0F, 0x00, 0x00});
  for (int i = 0; i < 258; ++i) s.push_back(uint8_t(i));
  s.insert(s.end(), {0xC0, 0x03, 0xC0});
  ASSERT_TRUE(unpack(s, out));
  EXPECT_EQ(out[257], 1);
}

TEST(Fbx, BackReferences) {
  Bytes out;
  // 'a' then tag 2 with 0x00 0x00: four bytes from distance 1; tags 0, 2, 3 in 0x38.
  ASSERT_TRUE(unpack(stream(5, {0x38, 'a', 0x00, 0x00, 0xC0, 0x03, 0xC0}), out));
  EXPECT_EQ(out, bytesOf("aaaaa"));
  // "ab" then tag 2 with w = (1 << 5) | 3: 7 bytes from distance 2 repeat the pattern.
  ASSERT_TRUE(unpack(stream(9, {0x39, 0x00, 'a', 'b', 0x00, 0x23, 0xC0, 0x03, 0xC0}), out));
  EXPECT_EQ(out, bytesOf("ababababa"));
  // Tag 3 with b = 0x7F, 0xFF 0xFF: 2083 bytes from distance 2048.
  Bytes s = header(2048 + 2083);
  // Tags 3, 3, 3: 2048 literals ((0x06 << 8) + 0xFE + 258), the copy, a separator.
  s.insert(s.end(), {0x3F, 0x06, 0xFE});
  for (int i = 0; i < 2048; ++i) s.push_back(uint8_t(i * 7));
  s.insert(s.end(), {0x7F, 0xFF, 0xFF, 0xC0, 0x03, 0xC0});
  ASSERT_TRUE(unpack(s, out));
  for (int i = 0; i < 2083; ++i) ASSERT_EQ(out[2048 + size_t(i)], out[size_t(i) % 2048]) << i;
}

TEST(Fbx, BlockEnds) {
  Bytes out;
  // 0xC2 skips two bytes and a new control byte follows; its first tag 3 with 0xC0 ends the
  // block. The second block (another literal) is decoded because output is still short.
  ASSERT_TRUE(unpack(stream(2, {0x0C, 'a', 0xC2, 0x55, 0x66, 0x03, 0xC0, 0x3C, 'b', 0xC0, 0x03, 0xC0}), out));
  EXPECT_EQ(out, bytesOf("ab"));
  // A no-operation (0x80) between the separators does not prevent the end.
  ASSERT_TRUE(unpack(stream(1, {0x3C, 'a', 0xC0, 0x3F, 0x80, 0xC0}), out));
  // A literal between them does: the block goes on, and the extra literal overflows the size.
  EXPECT_FALSE(unpack(stream(1, {0x0C, 'a', 0xC0, 0x30, 'z', 0x80, 0xC0, 0x03, 0xC0}), out));
  // A block that produces nothing before the size is reached fails.
  EXPECT_FALSE(unpack(stream(1, {0x0F, 0xC0, 0xC0}), out));
  // The stream may end once the output is complete.
  ASSERT_TRUE(unpack(stream(1, {0x00, 'q'}), out));
}

TEST(Fbx, DamagedStreamsFail) {
  Bytes out;
  struct Case {
    const char* what;
    Bytes data;
  };
  const Case cases[] = {
      {"literal past the input", stream(4, {0x00, 'a', 'b'})},
      {"run past the input", stream(10, {0x01, 0x08, 'a'})},
      {"copy before the first byte", stream(4, {0x02, 0x00, 0x00})},
      {"copy past the size", stream(3, {0x08, 'a', 0x00, 0x00})},
      {"literal past the size", stream(1, {0x00, 'a', 'b'})},
      {"separator skip past the input", stream(1, {0x03, 0xC5, 1})},
      {"missing control byte", stream(1, {})},
      {"version 2", Bytes{'F', 'B', 'X', 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x00, 'a'}},
      {"short header", Bytes{'F', 'B', 'X', 1}},
  };
  for (const Case& c : cases) {
    out.assign(64, 0);
    EXPECT_EQ(FBXdecompress(out.data(), c.data.data(), uint32_t(c.data.size())), 0) << c.what;
  }
  EXPECT_EQ(FBXgetSize(Bytes{'F', 'B', 'X', 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}.data()), 0u);
  // An unpacked size of 0 writes nothing and succeeds.
  EXPECT_EQ(FBXdecompress(nullptr, header(0).data(), 16), 1);
}

TEST(Fbx, PackerRoundTripsAndShrinks) {
  std::mt19937 rng(7);
  std::vector<Bytes> inputs;
  inputs.push_back(Bytes{});
  inputs.push_back(bytesOf("x"));
  Bytes text;
  for (int i = 0; i < 5000; ++i) text.push_back(uint8_t("the quick brown fox "[i % 20]));
  inputs.push_back(text);
  Bytes noise(40000);
  for (auto& b : noise) b = uint8_t(rng());
  inputs.push_back(noise);
  Bytes mixed;
  for (int i = 0; i < 30000; ++i) mixed.push_back(uint8_t((rng() % 4) ? i / 100 : rng()));
  inputs.push_back(mixed);
  Bytes runs(70000, 0);
  inputs.push_back(runs);
  for (const Bytes& in : inputs) {
    const Bytes packed = FBXpack(in, "BIN");
    EXPECT_EQ(FBXgetSize(packed.data(), packed.size()), in.size());
    Bytes out(in.size());
    ASSERT_EQ(FBXdecompress(out.data(), packed.data(), uint32_t(packed.size())), 1) << in.size();
    EXPECT_EQ(out, in);
  }
  EXPECT_LT(FBXpack(text, "TXT").size(), text.size() / 10);
  EXPECT_LT(FBXpack(runs, "BIN").size(), runs.size() / 20);
}

}  // namespace
