// The global save: its byte layout, the writing rule, the loader's refusals, the durable write.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "game_folder.h"
#include "gamestate/global_data.h"
#include "script/register_file.h"
#include "platform/files/scrambler.h"

namespace {

// Shared between the tests and the write hook: Writes counts started writes, and Failing with
// FailAt picks the step that is to fail. They outlive a test, so SetUp sets the first two back.
int Writes = 0;
WriteStep FailAt = WriteStep::Create;
bool Failing = false;

// Called by the file layer at the steps of a write; returning true makes that step fail. Counting
// at Create gives one per file however many steps follow, and a write that fails later still
// counts.
bool countWrites(WriteStep step) {
  if (step == WriteStep::Create) ++Writes;
  return Failing && step == FailAt;
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) { return TESTget32(&b[at]); }

class GlobalSave : public GameFolder {
 protected:
  void SetUp() override {
    GameFolder::SetUp();
    Writes = 0;
    Failing = false;
    FileLayer.WriteFault = countWrites;
  }
  // The defaults start-up sets before it reads the file.
  static void setDefaults() {
    SAVsetGlobalFlag(SAV_FLAG_FULLSCREEN);
    SAVsetGlobalFlag(SAV_FLAG_CURSOR_SOURCE);
    SAVsetGlobalValue(SAV_VAL_TEXT_OPTION, 0);
    SAVsetGlobalValue(SAV_VAL_SMOOTH, 1);
  }
  // Enables writing and writes the file once.
  void writeOnce() {
    // The first SAVcmdSaveGbl only turns writing on, so the file is written by the direct call
    // after it. Had the test enabled writing before, the command would write as well and Writes
    // would rise by two.
    SAVcmdSaveGbl();
    ASSERT_EQ(SAVwriteGlobalSave(), 1);
  }
};

// The offsets follow from the table sizes: a header of 28 bytes (0x1C), 5000 bytes of read-page
// bits up to 0x13A4, 400 bytes of flags up to 0x1534, 400 values of 4 bytes up to 0x1B74, and 200
// choice records of 8 bytes, which makes 8628.
TEST_F(GlobalSave, FileLayoutByBytes) {
  setDefaults();
  SAVsetGlobalValue(5, 0x12345678);
  SAVsetGlobalValue(399, -2);
  SAVsetGlobalFlag(3199);
  SAVmarkPageRead(9);
  SAVmarkPageRead(39999);
  GlobalData.ChoiceRecords[3] = {7, 0x80000001u};
  writeOnce();
  std::vector<uint8_t> f = read("KZR_gbl.dat");
  ASSERT_EQ(f.size(), 8628u);

  // read pages: page 9 is bit 1 of byte 1, page 39999 bit 7 of byte 4999
  EXPECT_EQ(f[0x1C + 1], 0x02);
  EXPECT_EQ(f[0x1C + 4999], 0x80);
  // flags: 11 is bit 3 of byte 1, 21 bit 5 of byte 2, 3199 bit 7 of byte 399
  EXPECT_EQ(f[0x13A4 + 0], 0x00);
  EXPECT_EQ(f[0x13A4 + 1], 0x08);
  EXPECT_EQ(f[0x13A4 + 2], 0x20);
  EXPECT_EQ(f[0x13A4 + 399], 0x80);
  // values, little-endian
  EXPECT_EQ(u32(f, 0x1534 + 4 * 5), 0x12345678u);
  EXPECT_EQ(u32(f, 0x1534 + 4 * 31), 0u);
  // The 1 that setDefaults stored under SAV_VAL_SMOOTH.
  EXPECT_EQ(u32(f, 0x1534 + 4 * 32), 1u);
  EXPECT_EQ(u32(f, 0x1534 + 4 * 399), 0xFFFFFFFEu);
  // choice records: {page, bits}
  EXPECT_EQ(u32(f, 0x1B74 + 8 * 3), 7u);
  EXPECT_EQ(u32(f, 0x1B74 + 8 * 3 + 4), 0x80000001u);

  // Only the 28 header bytes are scrambled: undone, they hold the time, the magic and the trailer.
  uint8_t header[28];
  std::memcpy(header, f.data(), 28);
  uint32_t length = 28;
  // Works in place and shortens the length from 28 to 20, since the last 8 bytes are the trailer:
  // the data length, then the trailer key. Both stay readable in the buffer and are checked below.
  ASSERT_EQ(SCMunscramble(header, &length), 1);
  EXPECT_EQ(length, 20u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 12), 8), "KZR1G100");
  const uint32_t year = TESTget16(header), month = TESTget16(header + 2);
  const uint32_t day = TESTget16(header + 4), hour = TESTget16(header + 6);
  // The time is that of the write itself, so the checks can only be ranges.
  EXPECT_GE(year, 2024u);
  EXPECT_TRUE(month >= 1 && month <= 12);
  EXPECT_TRUE(day >= 1 && day <= 31);
  EXPECT_LT(hour, 24u);
  EXPECT_EQ(TESTget32(header + 20), 20u);
  EXPECT_EQ(TESTget32(header + 24), Scrambler.TrailerKey);
}

TEST_F(GlobalSave, RoundTripReplacesAllFourTables) {
  SAVsetGlobalFlag(100);
  SAVsetGlobalValue(200, -7);
  SAVmarkPageRead(1234);
  GlobalData.ChoiceRecords[199] = {39999, 0xF0u};
  writeOnce();
  // A full copy to compare with, because the tables are emptied and given the defaults before the
  // load. Without that the old contents would pass for loaded ones.
  const GlobalDataState written = GlobalData;
  GlobalData.reset();
  setDefaults();
  ASSERT_EQ(SAVloadGlobalSave(), 1);
  EXPECT_EQ(std::memcmp(GlobalData.ReadPageBits, written.ReadPageBits, sizeof written.ReadPageBits), 0);
  EXPECT_EQ(std::memcmp(GlobalData.GlobalFlags, written.GlobalFlags, sizeof written.GlobalFlags), 0);
  EXPECT_EQ(std::memcmp(GlobalData.GlobalValues, written.GlobalValues, sizeof written.GlobalValues), 0);
  EXPECT_EQ(std::memcmp(GlobalData.ChoiceRecords, written.ChoiceRecords, sizeof written.ChoiceRecords), 0);
  // flags 11 and 21 were not set when written: the file's tables replace the defaults
  EXPECT_EQ(SAVtestGlobalFlag(SAV_FLAG_FULLSCREEN), 0);
  EXPECT_EQ(SAVgetGlobalValue(SAV_VAL_SMOOTH), 0);
}

TEST_F(GlobalSave, NothingIsWrittenUntilAScriptEnablesWriting) {
  setDefaults();
  SAVsetGlobalValue(40, 3);
  EXPECT_EQ(SAVflushGlobalSave(), 0);
  EXPECT_EQ(SAVwriteGlobalSave(), 0);
  // ISaveGbl writes only when writing was already enabled
  SAVcmdSaveGbl();
  // The first command turned writing on but wrote nothing, although flags and values had changed
  // before it.
  EXPECT_EQ(Writes, 0);
  EXPECT_FALSE(exists("KZR_gbl.dat"));
  SAVcmdSaveGbl();
  EXPECT_EQ(Writes, 1);
  EXPECT_TRUE(exists("KZR_gbl.dat"));
}

TEST_F(GlobalSave, ILoadGblEnablesWritingEvenWhenTheLoadFails) {
  // The folder is fresh and holds no save, so this load fails.
  SAVcmdLoadGbl();
  EXPECT_EQ(GlobalData.GlobalSaveWritable, 1);
  SAVsetGlobalFlag(3);
  EXPECT_EQ(SAVflushGlobalSave(), 1);
  EXPECT_EQ(Writes, 1);
}

TEST_F(GlobalSave, EveryKindOfChangeWritesOncePerTick) {
  SAVcmdSaveGbl();
  struct Change {
    const char* what;
    void (*apply)();
  };
  // The order of the rows matters, because setting an item to what it already holds writes
  // nothing: clearing flag 50 needs the row that set it, and so does flag 60. A choice record is
  // changed directly in its table, so that row has to report the change itself.
  const Change changes[] = {
      {"flag set", [] { SAVsetGlobalFlag(50); }},
      {"flag cleared", [] { SAVclearGlobalFlag(50); }},
      {"value", [] { SAVsetGlobalValue(7, 9); }},
      {"page read", [] { SAVmarkPageRead(77); }},
      {"IGblFlgSet", [] { SAVcmdGblFlgSet(60); }},
      {"IGblFlgSet 0", [] { SAVcmdGblFlgSet(60, 0); }},
      {"IGblFlgMsk", [] { SAVcmdGblFlgSet(61), SAVcmdGblFlgMsk(61); }},
      {"choice record", [] { GlobalData.ChoiceRecords[0].Bits = 1, SAVglobalDataChanged(); }},
  };
  for (const Change& c : changes) {
    Writes = 0;
    c.apply();
    SAVflushGlobalSave();
    EXPECT_EQ(Writes, 1) << c.what;
  }
}

TEST_F(GlobalSave, AnUnchangedItemWritesNothing) {
  SAVsetGlobalFlag(50);
  SAVsetGlobalValue(7, 9);
  SAVmarkPageRead(77);
  SAVcmdSaveGbl();
  // From here on writing is enabled, and the calls repeat what the tables already hold: flag 51
  // was clear all along, and the run of values has a count of 0.
  SAVsetGlobalFlag(50);
  SAVclearGlobalFlag(51);
  SAVsetGlobalValue(7, 9);
  SAVmarkPageRead(77);
  SAVcmdGblValSet(7, 100, 0);
  EXPECT_EQ(SAVflushGlobalSave(), 0);
  EXPECT_EQ(Writes, 0);
}

TEST_F(GlobalSave, FourHundredValuesCostOneRewrite) {
  SAVcmdSaveGbl();
  for (int32_t i = 0; i < 400; ++i) REGset(1000 + i, i + 1);
  SAVcmdGblValSet(0, 1000, 400);
  EXPECT_EQ(Writes, 0);
  EXPECT_EQ(SAVflushGlobalSave(), 1);
  EXPECT_EQ(Writes, 1);
  // The first flush took the pending mark with it, so a second one without a new change has
  // nothing to do.
  EXPECT_EQ(SAVflushGlobalSave(), 0);
  EXPECT_EQ(Writes, 1);
  std::vector<uint8_t> f = read("KZR_gbl.dat");
  EXPECT_EQ(u32(f, 0x1534 + 4 * 399), 400u);
}

TEST_F(GlobalSave, ALoadFirstWritesWhatIsPending) {
  SAVcmdSaveGbl();
  SAVsetGlobalValue(8, 44);  // not yet flushed
  SAVcmdLoadGbl();
  EXPECT_EQ(SAVgetGlobalValue(8), 44);
  // This count is what proves the flush. The value alone would also stay 44 if the load had failed
  // for want of a file.
  EXPECT_EQ(Writes, 1);
}

struct FaultCase {
  WriteStep step;
  const char* name;
};

class InterruptedWrite : public GlobalSave, public ::testing::WithParamInterface<FaultCase> {};

// Runs once for each step of a write. The flush must report failure, leave the old file byte for
// byte as it was and clean up after itself, and a later change must be written normally.
TEST_P(InterruptedWrite, OldFileSurvivesAndLaterWritesGoOn) {
  SAVsetGlobalValue(1, 111);
  writeOnce();
  const std::vector<uint8_t> before = read("KZR_gbl.dat");
  Failing = true;
  FailAt = GetParam().step;
  SAVsetGlobalValue(1, 222);
  EXPECT_EQ(SAVflushGlobalSave(), 0);
  EXPECT_EQ(read("KZR_gbl.dat"), before);
  // no temporary file is left beside it
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(path(""))) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
  Failing = false;
  // A failed write does not withdraw the permission, so the next change is enough to get the file
  // written again.
  EXPECT_EQ(GlobalData.GlobalSaveWritable, 1);
  SAVsetGlobalValue(1, 333);
  EXPECT_EQ(SAVflushGlobalSave(), 1);
  EXPECT_EQ(u32(read("KZR_gbl.dat"), 0x1534 + 4), 333u);
}

INSTANTIATE_TEST_SUITE_P(Steps, InterruptedWrite,
                         ::testing::Values(FaultCase{WriteStep::Create, "Create"}, FaultCase{WriteStep::Write, "Write"},
                                           FaultCase{WriteStep::Sync, "Sync"}, FaultCase{WriteStep::Rename, "Rename"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One way to spoil a valid save: the function edits the file's bytes in memory, and the name
// becomes the last part of the test's name.
struct RefusalCase {
  const char* name;
  void (*spoil)(std::vector<uint8_t>& file);
};

class RefusedLoad : public GlobalSave, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedLoad, DefaultsStay) {
  // A value the defaults do not set, so a load that went through by mistake would show.
  SAVsetGlobalValue(2, 99);
  writeOnce();
  std::vector<uint8_t> f = read("KZR_gbl.dat");
  GetParam().spoil(f);
  write("KZR_gbl.dat", f);
  GlobalData.reset();
  setDefaults();
  // The whole struct is compared, write permission included: SAVloadGlobalSave leaves that alone,
  // while the ILoadGbl command turns it on even after a failure.
  const GlobalDataState before = GlobalData;
  EXPECT_EQ(SAVloadGlobalSave(), 0);
  EXPECT_EQ(std::memcmp(&GlobalData, &before, sizeof before), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedLoad,
    ::testing::Values(RefusalCase{"Short", [](std::vector<uint8_t>& f) { f.pop_back(); }},
                      RefusalCase{"Long", [](std::vector<uint8_t>& f) { f.push_back(0); }},
                      RefusalCase{"Empty", [](std::vector<uint8_t>& f) { f.clear(); }},
                      RefusalCase{"HeaderOnly", [](std::vector<uint8_t>& f) { f.resize(28); }},
                      RefusalCase{"TrailerBroken",
                                  [](std::vector<uint8_t>& f) {
                                    f[20] ^= 0x5A;
                                    uint8_t h[28];
                                    std::memcpy(h, f.data(), 28);
                                    uint32_t n = 28;
                                    // Checks the premise of the case, so that the refusal is known
                                    // to come from the broken trailer.
                                    ASSERT_EQ(SCMunscramble(h, &n), 0) << "the spoilt trailer must not unscramble";
                                  }},
                      RefusalCase{"ForeignMagic",
                                  [](std::vector<uint8_t>& f) {
                                    // rewrite the header under another magic, scrambled as the writer does
                                    uint8_t h[28];
                                    std::memcpy(h, f.data(), 28);
                                    uint32_t n = 28;
                                    ASSERT_EQ(SCMunscramble(h, &n), 1);
                                    std::memcpy(h + 12, "KZR1G101", 8);
                                    // Unscrambling left 20 bytes of data, and scrambling adds the
                                    // 8 trailer bytes again, so the header comes back to its 28
                                    // bytes and the magic is the one thing wrong with it.
                                    n = 20;
                                    ASSERT_EQ(SCMscramble(h, &n), 1);
                                    std::memcpy(f.data(), h, 28);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalSave, AFileWrittenUnderOneMagicIsRefusedAfterIFNameSetChangesIt) {
  writeOnce();
  ASSERT_EQ(SAVcmdFNameSet(0, "", "KZR_gbl", "dat", "OTHERMAG"), 1);
  EXPECT_EQ(SAVloadGlobalSave(), 0);
  // With the old magic back the same file loads, so the refusal came from the magic and not from
  // the file.
  ASSERT_EQ(SAVcmdFNameSet(0, "", "KZR_gbl", "dat", "KZR1G100"), 1);
  EXPECT_EQ(SAVloadGlobalSave(), 1);
}

TEST_F(GlobalSave, ChangesPendingUnderTheOldNameAreWrittenThereFirst) {
  SAVcmdSaveGbl();
  SAVsetGlobalValue(3, 5);
  ASSERT_EQ(SAVcmdFNameSet(0, "Sys", "g", "dat", "KZR1G100"), 1);
  EXPECT_TRUE(exists("KZR_gbl.dat"));
  EXPECT_FALSE(exists("Sys/g.dat"));
  SAVsetGlobalValue(3, 6);
  SAVflushGlobalSave();
  EXPECT_TRUE(exists("Sys/g.dat"));
}

TEST_F(GlobalSave, NumbersOutsideTheTablesTouchNothing) {
  const GlobalDataState before = GlobalData;
  SAVcmdSaveGbl();
  // 3200 is the first flag past the table, as 400 and 40000 are for values and pages below. The
  // extreme numbers catch an index computed before the range check.
  for (int32_t n : {-1, 3200, INT_MIN, INT_MAX}) {
    SAVsetGlobalFlag(n);
    SAVcmdGblFlgSet(n, 1);
    EXPECT_EQ(SAVtestGlobalFlag(n), 0);
  }
  for (int32_t n : {-1, 400, INT_MIN, INT_MAX}) {
    SAVsetGlobalValue(n, 5);
    EXPECT_EQ(SAVgetGlobalValue(n), 0);
  }
  for (int32_t n : {-1, 40000, INT_MAX}) {
    SAVmarkPageRead(n);
    EXPECT_EQ(SAVisPageRead(n), 0);
  }
  GlobalDataState after = GlobalData;
  // SAVcmdSaveGbl turned writing on in between, so that one field is put back before the structs
  // are compared.
  after.GlobalSaveWritable = before.GlobalSaveWritable;
  EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
  EXPECT_EQ(Writes, 0);
}

TEST_F(GlobalSave, ValueRunsStayInsideBothTables) {
  for (int32_t i = 0; i < 400; ++i) GlobalData.GlobalValues[i] = 1000 + i;
  // registers 4998, 4999 receive values 0 and 1; the rest of the run lies outside the registers
  SAVcmdGblValGet(4998, 0, 10);
  EXPECT_EQ(REGget(4998), 1000);
  EXPECT_EQ(REGget(4999), 1001);
  // values -2 and -1 do not exist: registers 10 and 11 stay, 12.. receive values 0..2
  SAVcmdGblValGet(10, -2, 5);
  EXPECT_EQ(REGget(10), 0);
  EXPECT_EQ(REGget(11), 0);
  EXPECT_EQ(REGget(12), 1000);
  EXPECT_EQ(REGget(14), 1002);
  EXPECT_EQ(REGget(15), 0);
  // a huge count ends with the tables
  SAVcmdGblValGet(0, 398, INT_MAX);
  // Values 398 and 399 go to registers 0 and 1, and register 2 shows that the run stopped there.
  EXPECT_EQ(REGget(1), 1399);
  EXPECT_EQ(REGget(2), 0);
  // Any sum of a start and this count would overflow, so the run must be cut without forming it.
  SAVcmdGblValGet(INT_MAX, INT_MAX, INT_MAX);
  REGset(20, 55);
  REGset(21, 66);
  SAVcmdGblValSet(398, 20, 5);
  EXPECT_EQ(SAVgetGlobalValue(398), 55);
  EXPECT_EQ(SAVgetGlobalValue(399), 66);
  // Registers 20 to 23 are meant for values -3 to 0, and of these only value 0 exists. It held
  // 1000 from the loop above, so the 0 shows that the registers stay paired with their values when
  // the front of a run is cut off.
  SAVcmdGblValSet(-3, 20, 4);
  EXPECT_EQ(SAVgetGlobalValue(0), 0);  // register 23 held 0
}

TEST_F(GlobalSave, FlagCommands) {
  SAVcmdGblFlgSet(12);
  SAVcmdGblFlgGet(30, 12);
  EXPECT_EQ(REGget(30), 1);
  SAVcmdGblFlgSet(12, 0);
  SAVcmdGblFlgGet(30, 12);
  // The register held 1 from the first read, so the 0 was really written.
  EXPECT_EQ(REGget(30), 0);
  // A negative operand sets the flag, as only 0 clears it.
  SAVcmdGblFlgSet(12, -5);
  EXPECT_EQ(SAVtestGlobalFlag(12), 1);
  SAVcmdGblFlgMsk(12);
  EXPECT_EQ(SAVtestGlobalFlag(12), 0);
  SAVcmdGblFlgGet(5000, 12);  // a register outside the file is not written
}

}  // namespace
