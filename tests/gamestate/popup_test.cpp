// Popup menus: the command queue's operations and their rules for a command not found, and
// the menus as state machines over ticks of input (open, hover, decide, cancel, keyboard,
// close-from, quit, the one-command stop, modal ticks, what an open saves and a close restores).
#include <gtest/gtest.h>

#include <vector>

#include "gamestate/cell_menu.h"
#include "gamestate/popup.h"
#include "render/compositor.h"
#include "render/cursor_state.h"
#include "script/cells.h"
#include "script/engine_flags.h"
#include "script/input_state.h"
#include "script/register_file.h"

namespace {

constexpr uint32_t kDecide = 1u << 4, kCancel = 1u << 5, kDown = 1u << 3, kUp = 1u << 2;

std::vector<int32_t> queue() { return {Popup.Queue, Popup.Queue + Popup.QueueCount}; }
void setQueue(const std::vector<int32_t>& q) {
  Popup.QueueCount = 0;
  for (int32_t c : q) Popup.Queue[Popup.QueueCount++] = c;
}
int32_t op(int32_t type, int32_t menu, int32_t k, int32_t value = 0) { return POPqueueOp(type, menu, k, &value); }

struct QueueCase {
  int32_t type, menu, k, value;
  int32_t result;
  std::vector<int32_t> after;
};

class PopupQueueOps : public ::testing::TestWithParam<QueueCase> {};

// The queue [2:a, 2:b, 5:c, 2:d] with a..d = 0x10, 0x11, 0x12, 0x13.
TEST_P(PopupQueueOps, FollowTheRulesForFoundAndMissingCommands) {
  setQueue({0x210, 0x211, 0x512, 0x213});
  const QueueCase& c = GetParam();
  EXPECT_EQ(op(c.type, c.menu, c.k, c.value), c.result);
  EXPECT_EQ(queue(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PopupQueueOps,
    ::testing::Values(
        QueueCase{16, 2, 0, 0, 0, {0x512}}, QueueCase{16, -1, 0, 0, 0, {}},
        QueueCase{17, 2, 0, 0, 3, {0x210, 0x211, 0x512, 0x213}},
        QueueCase{17, -1, 0, 0, 4, {0x210, 0x211, 0x512, 0x213}},
        // Menu 5 has one of the four: k 1 to 3 give its count, k 4 and more its last command.
        QueueCase{18, 5, 0, 0, 0x512, {0x210, 0x211, 0x512, 0x213}},
        QueueCase{18, 5, 1, 0, 1, {0x210, 0x211, 0x512, 0x213}},
        QueueCase{18, 5, 3, 0, 1, {0x210, 0x211, 0x512, 0x213}},
        QueueCase{18, 5, 4, 0, 0x512, {0x210, 0x211, 0x512, 0x213}},
        QueueCase{18, 2, -1, 0, 0x210, {0x210, 0x211, 0x512, 0x213}},
        QueueCase{18, 7, 9, 0, 0, {0x210, 0x211, 0x512, 0x213}},
        // Insertions: before the k-th; past it at the end, or after the menu's last for k >= 4.
        QueueCase{19, 2, 2, 0x2FF, 2, {0x210, 0x211, 0x512, 0x2FF, 0x213}},
        QueueCase{19, 2, -5, 0x2FF, 0, {0x2FF, 0x210, 0x211, 0x512, 0x213}},
        QueueCase{19, 5, 2, 0x5FF, 1, {0x210, 0x211, 0x512, 0x213, 0x5FF}},
        QueueCase{19, 5, 4, 0x5FF, 1, {0x210, 0x211, 0x512, 0x5FF, 0x213}},
        QueueCase{19, 7, 0, 0x7FF, 0, {0x210, 0x211, 0x512, 0x213, 0x7FF}},
        QueueCase{20, 2, 1, 0x2EE, 1, {0x210, 0x2EE, 0x512, 0x213}},
        QueueCase{20, 5, 9, 0x5EE, 0, {0x210, 0x211, 0x5EE, 0x213}},
        QueueCase{20, 5, 2, 0x5EE, 1, {0x210, 0x211, 0x512, 0x213}},
        QueueCase{21, 2, 0, 0, 0, {0x211, 0x512, 0x213}},
        QueueCase{21, 2, 4, 0, 2, {0x210, 0x211, 0x512}},
        QueueCase{21, 2, 3, 0, 3, {0x210, 0x211, 0x512, 0x213}},
        QueueCase{99, 2, 0, 0, 0, {0x210, 0x211, 0x512, 0x213}}));

TEST(PopupQueue, AFullQueueDropsItsLastOrRefusesTheEnd) {
  std::vector<int32_t> full;
  for (int32_t i = 0; i < POP_QUEUE_SIZE; ++i) full.push_back(0x300 + i);
  setQueue(full);
  op(19, 4, 0, 0x401);  // no command of menu 4: at the end, which a full queue does not store
  EXPECT_EQ(queue(), full);
  op(19, 3, 0, 0x3AA);
  std::vector<int32_t> shifted{0x3AA};
  shifted.insert(shifted.end(), full.begin(), full.end() - 1);
  EXPECT_EQ(queue(), shifted);
}

TEST(PopupQueue, RecordsAreWrittenByLinesAndReadInRange) {
  int32_t values[POP_VALUES];
  for (int32_t i = 0; i < POP_VALUES; ++i) values[i] = 100 + i;
  POPqueueOp(1, 3, 4, values);
  int32_t index = 31;
  EXPECT_EQ(POPqueueOp(2, 3, 4, &index), 131);
  EXPECT_TRUE(POPrecordInUse(3));
  // Outside menus 0 to 15, lines 0 to 15 and indices 0 to 31: nothing written, 0 read.
  POPqueueOp(1, 16, 0, values);
  POPqueueOp(1, 3, 16, values);
  POPqueueOp(1, -1, 0, values);
  index = 32;
  EXPECT_EQ(POPqueueOp(2, 3, 4, &index), 0);
  index = -1;
  EXPECT_EQ(POPqueueOp(2, 3, 4, &index), 0);
  index = 0;
  EXPECT_EQ(POPqueueOp(2, 16, 0, &index), 0);
  setQueue({0x101});
  POPqueueOp(0, 0, 0, nullptr);
  EXPECT_FALSE(POPrecordInUse(3));
  EXPECT_TRUE(queue().empty());
}

// Menu m: frame cell 60 + 10m at (x, y) 200 x 100, items of 100 x 20 in cells 61 + 10m ...
// stacked by their source rectangles' origins, decide commands 0x10 + j, cancel 0x1F.
void defineMenu(int32_t m, uint32_t extra, int32_t items, int32_t x = 300, int32_t y = 200) {
  int32_t* l0 = Popup.Menus[m][0];
  l0[0] = int32_t(POP_DEFINED | extra);
  l0[1] = items;
  l0[4] = (m << 8) | 0x1F;
  for (int32_t j = 0; j < POP_ITEMS; ++j) l0[6 + 2 * j] = (m << 8) | (0x10 + j);
  int32_t* frame = Popup.Menus[m][1];
  frame[0] = 1;
  frame[1] = -1;
  frame[2] = 60 + 10 * m;
  frame[5] = 200;
  frame[6] = 100;
  frame[9] = x;
  frame[10] = y;
  for (int32_t j = 0; j < POP_ITEMS; ++j) {
    int32_t* normal = Popup.Menus[m][2 + 2 * j];
    int32_t* hover = Popup.Menus[m][3 + 2 * j];
    normal[0] = 2;
    normal[1] = -1;
    normal[2] = 61 + 10 * m + j;
    normal[5] = 100;
    normal[6] = 20;
    normal[8] = -10 - 30 * j;  // item j covers y + 10 + 30j up to y + 30 + 30j
    hover[0] = 3;
    hover[1] = -1;
    hover[5] = 100;
    hover[6] = 20;
    hover[8] = normal[8];
  }
}

struct Tick {
  int32_t x, y;
  uint32_t pressed = 0, released = 0, repeat = 0;
};

uint32_t tick(const Tick& t) {
  Input.MousePos[0] = t.x;
  Input.MousePos[1] = t.y;
  Input.BtnPressed = t.pressed;
  Input.BtnReleased = t.released;
  Input.BtnRepeat = t.repeat;
  return POPupdate();
}

bool isOpen(int32_t m) { return (uint32_t(Popup.Menus[m][0][0]) & POP_OPEN) != 0; }

class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    warps.clear();
    MENUsetMousePosHook = [](int32_t x, int32_t y) { warps.push_back({x, y}); };
  }
  void TearDown() override { MENUsetMousePosHook = nullptr; }
  static inline std::vector<std::pair<int32_t, int32_t>> warps;
};

TEST_F(PopupMenuTest, OpenHoverDecideAndCloseOverTicks) {
  defineMenu(2, POP_MODAL | POP_WARP_ON_OPEN, 3);
  Popup.Menus[2][0][2] = 1;  // current item
  Cursor.CursorForced = 0;
  Compositor.OverlayMerge = 0;
  Engine.CursorHideFlag = 0x5;
  op(19, -1, -1, 0x201);
  EXPECT_EQ(tick({0, 0}), 1u);  // opened this tick, and modal
  ASSERT_TRUE(isOpen(2));
  ASSERT_NE(SCRcell(60 + 20), nullptr);
  EXPECT_EQ(SCRcell(82)->y, 200);
  EXPECT_EQ(SCRcell(84), nullptr);  // three items only
  EXPECT_EQ(Cursor.CursorForced, 1);
  EXPECT_EQ(Compositor.OverlayMerge, 1);
  EXPECT_EQ(Engine.CursorHideFlag, 0x808005u);
  ASSERT_EQ(warps.size(), 1u);
  EXPECT_EQ(warps[0], std::make_pair(350, 250));  // item 1's centre: 300 + 50, 200 + 40 + 10

  // Hover on item 1 gives its hover look and bit; a decide released off every item queues nothing.
  EXPECT_EQ(tick({350, 250}), 1u);
  EXPECT_EQ(Popup.Menus[2][0][0] & 0x7F, 0x2);
  EXPECT_EQ(SCRcell(82)->source, 3);
  EXPECT_EQ(SCRcell(81)->source, 2);
  tick({10, 10, 0, kDecide});
  EXPECT_TRUE(queue().empty());
  EXPECT_EQ(SCRcell(82)->source, 2);
  // A decide released on item 2 queues its command; the press alone does not (no 0x10000).
  tick({350, 280, kDecide});
  EXPECT_TRUE(queue().empty());
  tick({350, 280, 0, kDecide});
  EXPECT_EQ(queue(), std::vector<int32_t>{0x212});
  EXPECT_EQ(Popup.Menus[2][0][31], 0x212);
  // The script's value is removed without effect at the next tick; a close restores the state.
  op(19, -1, -1, 0x200);
  EXPECT_EQ(tick({0, 0}), 0u);
  EXPECT_FALSE(isOpen(2));
  EXPECT_TRUE(queue().empty());
  EXPECT_EQ(SCRcell(80), nullptr);
  EXPECT_EQ(SCRcell(81), nullptr);
  EXPECT_EQ(Cursor.CursorForced, 0);
  EXPECT_EQ(Compositor.OverlayMerge, 0);
  EXPECT_EQ(Engine.CursorHideFlag, 0x5u);
}

TEST_F(PopupMenuTest, CancelAndKeyboardMoves) {
  defineMenu(1, POP_ON_PRESS, 3);
  op(19, -1, -1, 0x101);
  tick({0, 0});
  // No item under the pointer: the keyboard goes to the current item (0).
  tick({0, 0, 0, 0, kDown});
  ASSERT_EQ(warps.size(), 1u);
  EXPECT_EQ(warps.back(), std::make_pair(350, 220));
  // From item 0, up wraps to item 2; down from item 2 wraps to item 0; both: backwards.
  tick({350, 220, 0, 0, kUp});
  EXPECT_EQ(warps.back(), std::make_pair(350, 280));
  tick({350, 280, 0, 0, kDown});
  EXPECT_EQ(warps.back(), std::make_pair(350, 220));
  tick({350, 250, 0, 0, kDown | kUp});
  EXPECT_EQ(warps.back(), std::make_pair(350, 220));
  // Cancel on the press, wherever the pointer is.
  tick({5, 5, kCancel});
  EXPECT_EQ(queue(), std::vector<int32_t>{0x11F});
}

TEST_F(PopupMenuTest, CloseFromQuitsWithTheExitVoiceOfRecordFifteen) {
  for (int32_t m : {2, 3, 5}) defineMenu(m, 0, 1);
  Popup.Menus[15][15][0] = 7;
  setQueue({0x201, 0x301, 0x501});
  tick({0, 0});
  ASSERT_TRUE(isOpen(2) && isOpen(3) && isOpen(5));
  // The closes go behind the commands already queued, 5 before 3, and run in the same phase.
  setQueue({0x3F1, 0x2AA});
  tick({0, 0});
  EXPECT_EQ(REGget(REG_QUIT), 1);
  EXPECT_EQ(Popup.ExitVoiceSet, 7);
  EXPECT_FALSE(isOpen(5));
  EXPECT_FALSE(isOpen(3));
  EXPECT_TRUE(isOpen(2));
  EXPECT_TRUE(queue().empty());
  // With the one-command stop on menu 3, the closes wait behind for the next ticks.
  setQueue({0x301, 0x501, 0x3F0, 0x2AA});
  Popup.Menus[3][0][0] |= int32_t(POP_ONE_COMMAND);
  tick({0, 0});
  EXPECT_EQ(queue(), (std::vector<int32_t>{0x501, 0x3F0, 0x2AA}));
  tick({0, 0});
  EXPECT_EQ(queue(), (std::vector<int32_t>{0x2AA, 0x500, 0x300}));
  tick({0, 0});
  EXPECT_FALSE(isOpen(5));
  EXPECT_FALSE(isOpen(3));
  EXPECT_TRUE(queue().empty());
}

TEST_F(PopupMenuTest, OneCommandStopsTheQueueAndBadMenusOnlyDoTheirFirstStep) {
  defineMenu(1, POP_ONE_COMMAND, 1);
  defineMenu(4, 0, 1);
  setQueue({0x101, 0x401});
  tick({0, 0});
  EXPECT_TRUE(isOpen(1));
  EXPECT_FALSE(isOpen(4));
  tick({0, 0});
  EXPECT_TRUE(isOpen(4));
  // Menu 20 has no record: 255 still sets the quit register, and opening it does nothing.
  setQueue({0x1401, 0x14FF, 0x1400});
  tick({0, 0});
  EXPECT_EQ(REGget(REG_QUIT), 1);
  EXPECT_TRUE(queue().empty());
  // Opening an open menu and closing a closed one change nothing.
  setQueue({0x401, 0x300});
  tick({0, 0});
  EXPECT_TRUE(isOpen(4));
  EXPECT_TRUE(queue().empty());
}

TEST_F(PopupMenuTest, PlacementAtTheMouseIsClampedToTheScreen) {
  defineMenu(1, POP_AT_MOUSE, 1);
  Popup.Menus[1][1][5] = 900;  // wider than the screen: its right edge goes to 800
  op(19, -1, -1, 0x101);
  tick({400, 590});
  EXPECT_EQ(SCRcell(70)->x, -100);
  EXPECT_EQ(SCRcell(70)->y, 500);
  EXPECT_EQ(SCRcell(71)->x, -100);
  // Without the flag the frame's own position, pulled inside at the top left.
  defineMenu(2, 0, 0, -50, -20);
  Popup.Menus[2][1][7] = 5;
  op(19, -1, -1, 0x201);
  tick({0, 0});
  EXPECT_EQ(SCRcell(80)->x, 5);
  EXPECT_EQ(SCRcell(80)->y, 0);
}

TEST_F(PopupMenuTest, HigherMenusAreHiddenAndLoseHover) {
  defineMenu(1, POP_HIDE_ABOVE | POP_NO_HOVER_ABOVE, 1);
  defineMenu(2, 0, 1);
  setQueue({0x101, 0x201});
  tick({350, 220});
  EXPECT_EQ(SCRcell(80)->visible, 0);
  EXPECT_EQ(SCRcell(81)->visible, 0);
  EXPECT_EQ(Popup.Menus[2][0][0] & 0x7F, 0);
  EXPECT_EQ(Popup.Menus[1][0][0] & 0x7F, 1);
  Popup.Menus[1][0][0] &= ~int32_t(POP_HIDE_ABOVE | POP_NO_HOVER_ABOVE);
  tick({350, 220});
  EXPECT_EQ(SCRcell(80)->visible, 1);
  EXPECT_EQ(Popup.Menus[2][0][0] & 0x7F, 1);
}

TEST_F(PopupMenuTest, CountsAndCurrentItemsOutsideTheSevenAreBounded) {
  defineMenu(1, POP_WARP_ON_OPEN, 12);
  Popup.Menus[1][0][2] = 40;  // taken as item 0
  op(19, -1, -1, 0x101);
  tick({0, 0});
  EXPECT_NE(SCRcell(77), nullptr);  // seven items
  EXPECT_EQ(SCRcell(78), nullptr);
  ASSERT_EQ(warps.size(), 1u);
  EXPECT_EQ(warps[0], std::make_pair(350, 220));
  // Item 6 is the last one hovered and decided.
  tick({350, 400, 0, kDecide});
  EXPECT_EQ(queue(), std::vector<int32_t>{0x116});
}

TEST_F(PopupMenuTest, RecordZeroOpensAndClosesWithoutTicks) {
  defineMenu(0, POP_MODAL, 1);
  op(19, -1, -1, 0x001);
  EXPECT_EQ(tick({350, 220, 0, kDecide}), 0u);
  EXPECT_TRUE(isOpen(0));
  EXPECT_TRUE(queue().empty());
  op(19, -1, -1, 0x000);
  tick({0, 0});
  EXPECT_FALSE(isOpen(0));
}

}  // namespace

namespace {

struct VoiceCase {
  int32_t v, mode;
  int played, set, selector;
};

// Codes of 100 and more name set and entry; below, global value 27 chooses: 1 a weighted draw
// (or the last entry played, for a negative code), else that value is the entry.
TEST(PopupVoices, CodesNameASetAndAnEntry) {
  const VoiceCase cases[] = {{0, 1, 0, 0, 0},     {305, 0, 1, 5, 3},   {1299, 1, 1, 99, 12}, {7, 1, 1, 7, -1},
                             {-7, 1, 1, 7, -3},   {7, 4, 1, 7, 4},     {-7, 4, 0, 0, 0},     {99, 0, 1, 99, 0},
                             {100, 1, 1, 0, 1}};
  for (const VoiceCase& c : cases) {
    int32_t set = 0, selector = 0;
    EXPECT_EQ(POPvoiceChoice(c.v, c.mode, set, selector), c.played) << c.v;
    if (!c.played) continue;
    EXPECT_EQ(set, c.set) << c.v;
    EXPECT_EQ(selector, c.selector) << c.v;
  }
}

}  // namespace
