// Archive rows: reading indexes, nesting, prefixes, row order, the found-state, broken input
// and the collation the packer writes.
#include <algorithm>

#include "tests/platform_files/fixture.h"

namespace {

// Writes small archives into a scratch game folder, opens them into rows of the global
// ArchiveTable and reads entries back by name. A name is looked up in the rows in ascending order
// and then among plain files, and FILfound tells where the last lookup ended. Broken archives are
// made by patching single fields of a good one. Tests that open into the same row again reset the
// table first, so that rows from an earlier attempt cannot satisfy a check. The collation test
// needs no files and compares strings directly.
class Archives : public FilesTest {
 protected:
  std::string readAll(const char* name) {
    uint32_t size = 0;
    FileHandle h = FILopenData(name, &size);
    if (!h) return "<none>";
    std::string s(size, '\0');
    if (!h.readExact(s.data(), size)) return "<short>";
    return s;
  }
};

TEST_F(Archives, FirstOpenedArchiveWins) {
  put("game/A.fpk", buildFpk({{"same.txt", bytesOf("from A")}}));
  put("game/B.fpk", buildFpk({{"only.txt", bytesOf("B only")}, {"same.txt", bytesOf("from B")}}));
  put("game/same.txt", bytesOf("from disk"));
  EXPECT_EQ(FPKopen("A.fpk", 0), 1);
  EXPECT_EQ(FPKopen("B.fpk", 1), 1);
  // Three places hold this name. Row 0 beats row 1, and both beat the file on disk.
  EXPECT_EQ(readAll("SAME.TXT"), "from A");
  EXPECT_EQ(FILfound().Row, 0);
  EXPECT_EQ(FILfound().FoundInArchive, 1);
  EXPECT_EQ(readAll("only.txt"), "B only");
  EXPECT_EQ(FILfound().Row, 1);
}

TEST_F(Archives, PrefixesComeFromHeaderAndFolder) {
  put("game/data/pack.fpk", buildFpk({{"bg01.PNG", bytesOf("png")}}, "Graph\\"));
  ASSERT_EQ(FPKopen("data\\pack.fpk", 0), 1);
  // The archive's own folder comes first, then the prefix from its header. Entries answer to the
  // full joined name, so neither "bg01.PNG" nor "Graph\bg01.PNG" is found.
  EXPECT_EQ(ArchiveTable.Rows[0].Prefix, "data\\Graph\\");
  EXPECT_EQ(readAll("data\\Graph\\bg01.PNG"), "png");
  EXPECT_EQ(readAll("DATA\\graph\\BG01.png"), "png");
  EXPECT_EQ(readAll("bg01.PNG"), "<none>");
  EXPECT_EQ(readAll("Graph\\bg01.PNG"), "<none>");
}

TEST_F(Archives, NestedArchivesTakeTheNextRowsWithRebasedOffsets) {
  const Bytes inner2 = buildFpk({{"deep.txt", bytesOf("deep")}}, "D\\");
  const Bytes inner = buildFpk({{"v1.txt", bytesOf("voice 1")}, {"z.fpk", inner2}}, "V\\");
  const Bytes other = buildFpk({{"o.txt", bytesOf("other")}});
  put("game/outer.fpk", buildFpk({{"a.txt", bytesOf("outer a")}, {"voice.FPK", inner}, {"w.fpk", other}}, "P\\"));
  // The result counts the rows filled: the outer archive in row 5 and three nested ones in rows 6
  // to 8.
  ASSERT_EQ(FPKopen("outer.fpk", 5), 4);
  // Breadth first: voice.FPK and w.fpk, then z.fpk nested in voice.FPK.
  EXPECT_EQ(ArchiveTable.Rows[6].Prefix, "P\\V\\");
  EXPECT_EQ(ArchiveTable.Rows[7].Prefix, "P\\");
  EXPECT_EQ(ArchiveTable.Rows[8].Prefix, "P\\V\\D\\");
  // A nested archive has no file of its own, so its row names the outermost file and its entry
  // offsets must count from the start of that file.
  EXPECT_EQ(ArchiveTable.Rows[8].PathSjis, "outer.fpk");
  EXPECT_EQ(readAll("P\\V\\v1.txt"), "voice 1");
  EXPECT_EQ(readAll("p\\v\\d\\DEEP.txt"), "deep");
  EXPECT_EQ(FILfound().Row, 8);
  EXPECT_EQ(readAll("P\\o.txt"), "other");
  EXPECT_EQ(readAll("P\\a.txt"), "outer a");
  // The nested archive itself is an ordinary entry too.
  EXPECT_EQ(readAll("P\\voice.fpk").size(), inner.size());
}

TEST_F(Archives, TwelveByteNamesAndRepeatedKeys) {
  // "abcdefgh.txt" fills the 12-byte name field and leaves no terminator. A lookup must therefore
  // stop at 12 bytes, yet must not accept a 13-byte name that merely starts the same.
  put("game/n.fpk", buildFpk({{"abcdefgh.txt", bytesOf("twelve")},
                              {"dup.txt", bytesOf("first")},
                              {"DUP.TXT", bytesOf("second")}}));
  ASSERT_EQ(FPKopen("n.fpk", 0), 1);
  EXPECT_EQ(readAll("abcdefgh.txt"), "twelve");
  EXPECT_EQ(readAll("abcdefgh.txtx"), "<none>");
  EXPECT_EQ(readAll("dup.txt"), "first");
  uint32_t index = 99;
  EXPECT_EQ(FPKfind("Dup.Txt", &index, 0), 1);
  // Of two entries that differ only in case, the one earlier in the index is found: "dup.txt" at
  // 1, not "DUP.TXT" at 2.
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(FPKfindW(u"ABCDEFGH.TXT", &index, 0), 1);
  EXPECT_EQ(index, 0u);
}

TEST_F(Archives, DoubleByteTrailBytesAreNotFolded) {
  // 0x83 0x41 and 0x83 0x61 are two katakana; folding the trail byte would join them.
  put("game/k.fpk", buildFpk({{"\x83\x41.txt", bytesOf("a")}, {"\x83\x61.txt", bytesOf("b")}}));
  ASSERT_EQ(FPKopen("k.fpk", 0), 1);
  // Single-byte letters still fold, so ".TXT" finds ".txt" while the trail byte stays as it is.
  EXPECT_EQ(readAll("\x83\x41.TXT"), "a");
  EXPECT_EQ(readAll("\x83\x61.TXT"), "b");
}

TEST_F(Archives, EmptyArchiveFillsItsRowButAnswersNothing) {
  put("game/e.fpk", buildFpk({}));
  EXPECT_EQ(FPKopen("e.fpk", 0), 1);
  EXPECT_TRUE(ArchiveTable.Rows[0].Filled);
  EXPECT_EQ(FPKfind("x", nullptr, 0), 0);
}

TEST_F(Archives, DiscFolderArchivesAndFiles) {
  put("disc/Bellwort/d.fpk", buildFpk({{"in.txt", bytesOf("disc archive")}}));
  put("disc/Bellwort/Dat/plain.txt", bytesOf("disc file"));
  FILsetFolders(game_, root_ + "/disc/Bellwort");
  EXPECT_EQ(FPKopen("D.FPK", 0), 1);
  EXPECT_EQ(readAll("in.txt"), "disc archive");
  EXPECT_EQ(readAll("dat\\plain.txt"), "disc file");
  EXPECT_EQ(FILfound().FoundInArchive, 0);
  EXPECT_EQ(FILfound().Place, FOUND_ALT_FOLDER);
  EXPECT_EQ(readAll("nowhere.txt"), "<none>");
  // A failed lookup also rewrites the found-state, so nothing of the previous hit remains in
  // Place.
  EXPECT_EQ(FILfound().Place, FOUND_NOWHERE);
}

TEST_F(Archives, UnreadableArchiveFallsThroughToLaterRowsAndDisk) {
  put("game/gone.fpk", buildFpk({{"x.txt", bytesOf("archived")}}));
  put("game/x.txt", bytesOf("on disk"));
  ASSERT_EQ(FPKopen("gone.fpk", 0), 1);
  // Removed after opening: the row still lists x.txt, but its data can no longer be read, and the
  // lookup has to go on to the disk.
  std::filesystem::remove(game_ + "/gone.fpk");
  EXPECT_EQ(readAll("x.txt"), "on disk");
  EXPECT_EQ(FILdataExists("x.txt"), 1);
  EXPECT_EQ(FILdataExists("y.txt"), 0);
}

TEST_F(Archives, BrokenArchivesAreRefused) {
  // The layout behind the patches: 20 fixed bytes, "p\" and a terminator make a header of 23. One
  // index entry of 24 bytes follows, then 4 data bytes from 47 to the end at 51.
  const Bytes good = buildFpk({{"a.txt", bytesOf("aaaa")}}, "p\\");
  struct Case {
    const char* what;
    Bytes data;
  };
  std::vector<Case> cases;
  cases.push_back({"version 0101", buildFpk({{"a.txt", bytesOf("a")}}, "", "0101")});
  cases.push_back({"empty file", Bytes{}});
  cases.push_back({"short header", Bytes(good.begin(), good.begin() + 10)});
  Bytes magic = good;
  magic[3] = 'X';
  cases.push_back({"bad magic", magic});
  Bytes small = good;
  TESTput32(small, 8, 20);
  cases.push_back({"header size 20", small});
  Bytes big = good;
  TESTput32(big, 8, 281);
  cases.push_back({"header size 281", big});
  Bytes noTerm = good;
  TESTput32(noTerm, 8, 22);  // "p\" fills the header without its terminator
  cases.push_back({"prefix without terminator", noTerm});
  Bytes count = good;
  TESTput32(count, 12, 0x10000000);
  cases.push_back({"count past the end", count});
  Bytes offset = good;
  TESTput32(offset, 23 + 4, 0xFFFFFFF0);
  cases.push_back({"offset past the end", offset});
  Bytes size = good;
  // The data starts at 47, so a size of 5 would end at 52, one byte past the file.
  TESTput32(size, 23 + 8, 5);
  cases.push_back({"size past the end", size});
  // 30 bytes hold the whole header but just 7 of the 24 bytes of the index entry.
  cases.push_back({"cut index", Bytes(good.begin(), good.begin() + 30)});
  for (const Case& c : cases) {
    ArchiveTable.reset();
    put("game/bad.fpk", c.data);
    EXPECT_EQ(FPKopen("bad.fpk", 0), 0) << c.what;
    EXPECT_FALSE(ArchiveTable.Rows[0].Filled) << c.what;
  }
  EXPECT_EQ(FPKopen("missing.fpk", 0), 0);
  EXPECT_EQ(FPKopen("bad.fpk", 64), 0);
  EXPECT_EQ(FPKopen("bad.fpk", -1), 0);
}

TEST_F(Archives, NestingThatLoopsRunsOutOfRows) {
  // An entry whose data is its own archive: every pass nests it once more.
  Bytes self = buildFpk({{"self.fpk", Bytes(1, 0)}});
  TESTput32(self, 21 + 4, 0);
  // The header takes 21 bytes here, so these patches hit the entry's offset and size. Offset 0
  // with the full 46 bytes makes the entry cover the file it stands in.
  TESTput32(self, 21 + 8, uint32_t(self.size()));
  put("game/loop.fpk", self);
  EXPECT_EQ(FPKopen("loop.fpk", 0), 0);
  EXPECT_TRUE(ArchiveTable.Rows[63].Filled);  // the rows it filled stay valid

  // Sixty-four rows are enough from row 0; from row 1 they are not.
  Bytes nest = buildFpk({{"leaf.txt", bytesOf("leaf")}});
  // 63 wrappers around the leaf archive make 64 archives, one for each row from 0 to 63.
  for (int i = 0; i < 63; ++i) nest = buildFpk({{"n.fpk", nest}});
  put("game/deep.fpk", nest);
  ArchiveTable.reset();
  EXPECT_EQ(FPKopen("deep.fpk", 0), 64);
  EXPECT_EQ(readAll("leaf.txt"), "leaf");
  ArchiveTable.reset();
  EXPECT_EQ(FPKopen("deep.fpk", 1), 0);
}

TEST(Collation, OrdersWorkedOutByHand) {
  // Punctuation before digits before letters, case ignored, "-" and "'" only break ties.
  const std::vector<std::string> sorted = {
      "_a.txt", "~a", "+a", "0a", "9", "A_", "a1", "AB", "ab-", "b", "co-op", "cop", "z", "\xB1", "\x82\xA0"};
  for (size_t i = 0; i + 1 < sorted.size(); ++i)
    EXPECT_LT(FPKcollate(sorted[i], sorted[i + 1]), 0) << sorted[i] << " < " << sorted[i + 1];
  EXPECT_EQ(FPKcollate("BG01.png", "bg01.PNG"), 0);
  // Without the hyphen both read "coop", and the tie goes to the plain spelling. "co-op" still
  // sorts before "cop" because "coop" does.
  EXPECT_LT(FPKcollate("coop", "co-op"), 0);
  EXPECT_LT(FPKcollate("bg", "bg01"), 0);
  EXPECT_LT(FPKcollate("bg_1", "bg01"), 0);  // unlike byte order, where "_" follows digits
  EXPECT_LT(FPKcollate("bg[", "bga"), 0);    // unlike strcasecmp, where "[" follows "A".."Z" only
  // No two strings in the list collate as equal, so sorting the reversed list has one right
  // result.
  std::vector<std::string> shuffled(sorted.rbegin(), sorted.rend());
  std::sort(shuffled.begin(), shuffled.end(),
            [](const std::string& a, const std::string& b) { return FPKcollate(a, b) < 0; });
  EXPECT_EQ(shuffled, sorted);
}

}  // namespace
