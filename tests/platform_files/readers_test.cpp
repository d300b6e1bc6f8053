// The readers: slices, FBX unpacking by name, unscrambling of flagged entries, failures, and
// the whole route from a packed archive through the resolver.
#include "platform/files/readers.h"

#include "platform/files/fbx.h"
#include "platform/files/resolve.h"
#include "support/diag_capture.h"
#include "tests/platform_files/fixture.h"

namespace {

class Readers : public FilesTest {
 protected:
  void SetUp() override {
    // The base class has to run first, as it creates the game folder and points the file layer at
    // it. The key is derived before any test body scrambles data.
    FilesTest::SetUp();
    SCMsetKeyMode(SCM_KEY_VALUE);
    SCMderiveKey(SCMengineKeyValue());
  }
  Bytes scrambled(Bytes payload) {
    uint32_t n = uint32_t(payload.size());
    // Scrambling needs room behind the payload: the length rounded up to a multiple of 4, plus 8
    // bytes. 12 bytes grow to 20 and 100 to 108, while n still carries the true length.
    payload.resize(((n + 3) & ~3u) + 8);
    SCMscramble(payload.data(), &n);
    return payload;
  }
  std::string read(const char* name, uint32_t* size, uint32_t offset = 0, uint32_t length = 0) {
    // The defaults of 0 for offset and length ask for the whole content. "<null>" marks a refused
    // read, as opposed to an empty string for a buffer with no bytes in it.
    uint8_t* buf = FILreadFile(name, size, offset, length);
    if (!buf) return "<null>";
    std::string s(reinterpret_cast<char*>(buf), *size);
    FILfreeBuffer(buf);
    return s;
  }
};

TEST_F(Readers, SlicesOfPlainFiles) {
  put("game/f.bin", bytesOf("0123456789abcdefghijklmno"));  // 25 bytes
  uint32_t size = 0;
  // From offset 10 a file of 25 bytes has 15 left, so the 20 asked for are cut to 15 and size
  // reports that.
  EXPECT_EQ(read("f.bin", &size, 10, 20), "abcdefghijklmno");
  EXPECT_EQ(size, 15u);
  EXPECT_EQ(read("f.bin", &size, 2, 3), "234");
  EXPECT_EQ(read("f.bin", &size), "0123456789abcdefghijklmno");
  EXPECT_EQ(read("f.bin", &size, 30, 5), "");  // an offset past the end delivers nothing
  put("game/empty.bin", Bytes{});
  // Preset to 9 to prove that reading an empty file succeeds and writes 0, unlike a missing file,
  // which leaves size alone.
  size = 9;
  EXPECT_EQ(read("empty.bin", &size), "");
  EXPECT_EQ(size, 0u);
  char into[32] = {};
  size = 77;
  // The call takes no capacity, so the caller must make the buffer large enough for the slice.
  FILreadFileInto("f.bin", into, &size, 10, 20);
  EXPECT_EQ(size, 15u);
  EXPECT_EQ(std::string(into, 15), "abcdefghijklmno");
}

TEST_F(Readers, MissingFilesLeaveTheSizeAlone) {
  uint32_t size = 1234;
  EXPECT_EQ(FILreadFile("nothing.bin", &size, 0, 0), nullptr);
  EXPECT_EQ(size, 1234u);
  char buf[4];
  FILreadFileInto("nothing.bin", buf, &size, 0, 0);
  EXPECT_EQ(size, 1234u);
  uint64_t t = 5;
  EXPECT_EQ(FILgetTime(&t, "nothing.bin"), 0);
}

TEST_F(Readers, FbxNamesAreUnpacked) {
  const Bytes content = bytesOf("picture picture picture picture data");
  const Bytes packed = FBXpack(content, "BMP");
  put("game/bg01.FBX", packed);
  // The same packed bytes under another extension: the name decides about unpacking, so these come
  // back as stored.
  put("game/bg01.bin", packed);
  uint32_t size = 0;
  EXPECT_EQ(read("bg01.fbx", &size), std::string(content.begin(), content.end()));
  // Offset and length count in unpacked bytes: position 8 is the start of the second "picture".
  EXPECT_EQ(read("BG01.Fbx", &size, 8, 7), "picture");
  EXPECT_EQ(read("bg01.bin", &size), std::string(packed.begin(), packed.end()));
  std::vector<char> into(content.size());
  size = 0;
  FILreadFileInto("bg01.fbx", into.data(), &size, 0, 0);
  EXPECT_EQ(size, content.size());
  EXPECT_EQ(std::string(into.begin(), into.end()), std::string(content.begin(), content.end()));
  // Not an FBX image, or one that unpacks to nothing: null and nothing written.
  put("game/raw.fbx", bytesOf("not packed at all"));
  put("game/zero.fbx", FBXpack({}, "TXT"));
  size = 42;
  EXPECT_EQ(FILreadFile("raw.fbx", &size, 0, 0), nullptr);
  EXPECT_EQ(FILreadFile("zero.fbx", &size, 0, 0), nullptr);
  FILreadFileInto("raw.fbx", into.data(), &size, 0, 0);
  EXPECT_EQ(size, 42u);
  Bytes cut = packed;
  // Half a stream passes the header check but breaks off while unpacking, and that must count as a
  // failure too, not deliver a partial result.
  cut.resize(cut.size() / 2);
  put("game/cut.fbx", cut);
  EXPECT_EQ(FILreadFile("cut.fbx", &size, 0, 0), nullptr);
  EXPECT_EQ(size, 42u);
}

// The densest stream there is: one literal, then copies of 2083 bytes of three bytes each.
Bytes densest(uint32_t copies, uint32_t claimed) {
  Bytes b = {'F', 'B', 'X', 1, 'T', 'X', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  TESTput32(b, 12, claimed);
  // Tags are taken from the low bits up, two bits each: 0xFC is 11 11 11 00, one literal and then
  // three copies.
  b.insert(b.end(), {0xFC, 'a'});  // tags 0, 3, 3, 3
  for (uint32_t i = 0; i < copies; ++i) {
    // A control byte serves four tags. The first one covers the literal and copies 0 to 2, so a
    // new one is due before copies 3, 7, 11 and so on.
    if (i >= 3 && (i - 3) % 4 == 0) b.push_back(0xFF);
    b.insert(b.end(), {0x7F, 0x00, 0x1F});  // 63 x 32 + 31 + 36 bytes from distance 1
  }
  return b;
}

TEST_F(Readers, FbxClaimsBeyondWhatTheStreamCanHoldAreRefusedBeforeAllocating) {
  const uint32_t copies = 4000;
  // 8332001 bytes out of a stream of 13018. Such a ratio is legitimate, so the limit on claims
  // must let it through.
  const uint32_t full = 1 + copies * 2083;
  put("game/dense.fbx", densest(copies, full));
  uint32_t size = 0;
  EXPECT_EQ(read("dense.fbx", &size), std::string(full, 'a'));
  // The header of a stream cut short still claims its old size: about 4 GiB, or just too much.
  const Bytes cut = densest(2, 0xFFFFFFF0u);
  Bytes over = cut;
  // One byte more than a stream of this length could yield, which tests the limit at its edge,
  // whereas huge.fbx is far beyond it.
  TESTput32(over, 12, uint32_t(FBXmostUnpacked(cut.size())) + 1);
  put("game/huge.fbx", cut);
  put("game/over.fbx", over);
  DiagCapture diag;
  size = 42;
  EXPECT_EQ(FILreadFile("huge.fbx", &size, 0, 0), nullptr);
  EXPECT_EQ(FILreadFbxW(u"over.fbx", &size, 0, 0), nullptr);
  EXPECT_EQ(size, 42u);
  // Each refusal writes one diagnostic line. The capture starts after dense.fbx was read, so these
  // two lines belong to the two refused files.
  ASSERT_EQ(diag.lines.size(), 2u);
  EXPECT_NE(diag.lines[0].find("\"huge.fbx\" refused: it claims 4294967280 bytes"), std::string::npos)
      << diag.lines[0];
  EXPECT_NE(diag.lines[1].find("\"over.fbx\" refused"), std::string::npos) << diag.lines[1];
}

TEST_F(Readers, ScrambledEntriesAreUnscrambled) {
  Bytes payload(100);
  for (int i = 0; i < 100; ++i) payload[size_t(i)] = uint8_t(i);
  // 12 bytes of text are stored as 20. The changed length word makes the trailer check fail, and
  // the read then returns those 20 bytes and not an error.
  Bytes bad = scrambled(bytesOf("twelve bytes"));
  bad[0] ^= 0xFF;
  bad[bad.size() - 5] ^= 0x01;  // the length word
  put("game/s.fpk", buildFpk({{"p.bin", scrambled(payload), FPK_FLAG_SCRAMBLED},
                              {"bad.bin", bad, FPK_FLAG_SCRAMBLED},
                              {"pic.fbx", scrambled(FBXpack(payload, "BIN")), FPK_FLAG_SCRAMBLED}}));
  ASSERT_EQ(FPKopen("s.fpk", 0), 1);
  uint32_t size = 0;
  uint8_t* buf = FILreadFile("p.bin", &size, 0, 0);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(Bytes(buf, buf + 100), payload);
  FILfreeBuffer(buf);
  // A trailer that does not check: the transformed bytes with the stored count.
  EXPECT_EQ(read("bad.bin", &size).size(), 20u);
  EXPECT_EQ(size, 20u);
  // Packed first and scrambled second when written, so the reader has to undo the two in the
  // opposite order.
  EXPECT_EQ(read("PIC.FBX", &size), std::string(payload.begin(), payload.end()));
  // Room for the 108 stored bytes, although size comes back as 100.
  std::vector<uint8_t> into(108);
  FILreadFileInto("p.bin", into.data(), &size, 0, 0);
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(Bytes(into.begin(), into.begin() + 100), payload);
}

TEST_F(Readers, TimesComeFromTheFileThatHoldsTheData) {
  put("game/t.fpk", buildFpk({{"in.txt", bytesOf("x")}}));
  ASSERT_EQ(FPKopen("t.fpk", 0), 1);
  const std::string path = game_ + "/t.fpk";
  timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 500}};  // 2020-09-13 12:26:40 UTC
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  uint64_t t = 0;
  ASSERT_EQ(FILgetTime(&t, "in.txt"), 1);
  // Seconds are moved from the 1970 epoch to 1601 and counted in units of 100 ns. The 500 ns set
  // above become the final 5.
  EXPECT_EQ(t, (1600000000ULL + 11644473600ULL) * 10000000ULL + 5);
}

TEST_F(Readers, PackedArchiveThroughResolverAndReader) {
  const Bytes voice = bytesOf("RIFF voice data");
  Bytes picture(3000);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t((i / 7) & 0xFF);
  const Bytes script = bytesOf("GSX1 script image....");
  const Bytes nested = buildFpk({{"v001.WAV", scrambled(voice), FPK_FLAG_SCRAMBLED}}, "Sound\\");
  put("game/KZR_Sys.fpk", buildFpk({{"_system.gkx", scrambled(script), FPK_FLAG_SCRAMBLED}}, "ScrBin\\"));
  put("game/KZR_Grp.fpk", buildFpk({{"bg01.FBX", FBXpack(picture, "BMP")}, {"vo.fpk", nested}}, "Graph\\"));
  ASSERT_EQ(FPKopen("KZR_Sys.fpk", 0), 1);
  // Two rows, 1 for this archive and 2 for the nested vo.fpk, which is why the voice file is later
  // found in row 2.
  ASSERT_EQ(FPKopen("KZR_Grp.fpk", 1), 2);

  struct Case {
    const char* name;
    const char* kind;
    const char* path;
    uint32_t flags;
    Bytes data;
  };
  const Case cases[] = {
      {"bg01", "Graph", "Graph\\bg01.FBX", RESOLVE_KIND | RESOLVE_ARCHIVE, picture},
      {"_system", "ScrBin", "ScrBin\\_system.GKX", RESOLVE_KIND | RESOLVE_ARCHIVE | RESOLVE_SCRAMBLED, script},
      {"sound\\V001", "Graph", "Graph\\sound\\V001.WAV", 0, {}},
  };
  for (const Case& c : cases) {
    char path[260];
    uint32_t flags = 0;
    const int found = FILresolvePath(path, sizeof path, &flags, c.name, c.kind, RESOLVE_USUAL);
    // Empty data marks a name that must not resolve. Its path and flags are not looked at.
    if (c.data.empty()) {
      EXPECT_EQ(found, 0) << c.name;
      continue;
    }
    ASSERT_EQ(found, 1) << c.name;
    // The path need not repeat the entry's spelling: "_system.gkx" resolves with ".GKX". The
    // reader still finds it, because archive names match in any case.
    EXPECT_STREQ(path, c.path);
    EXPECT_EQ(flags, c.flags) << c.name;
    uint32_t size = 0;
    uint8_t* buf = FILreadFile(path, &size, 0, 0);
    ASSERT_NE(buf, nullptr) << c.name;
    EXPECT_EQ(Bytes(buf, buf + size), c.data) << c.name;
    FILfreeBuffer(buf);
  }
  // The nested archive's entry carries both prefixes.
  char path[260];
  uint32_t flags = 0;
  // The name brings its own folders, so "Voice" does not appear in the path.
  ASSERT_EQ(FILresolvePath(path, sizeof path, &flags, "Graph\\Sound\\v001", "Voice", RESOLVE_USUAL), 1);
  EXPECT_STREQ(path, "Graph\\Sound\\v001.WAV");
  EXPECT_EQ(flags, RESOLVE_KIND | RESOLVE_ARCHIVE | RESOLVE_SCRAMBLED);
  EXPECT_EQ(FILfound().Row, 2);
  uint32_t size = 0;
  uint8_t* buf = FILreadFile(path, &size, 0, 0);
  ASSERT_NE(buf, nullptr);
  // Takes the whole route at once: a nested archive, joined prefixes, a rebased offset and
  // unscrambling.
  EXPECT_EQ(Bytes(buf, buf + size), voice);
  FILfreeBuffer(buf);
}

}  // namespace
