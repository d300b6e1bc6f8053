// Slot saves, the deferred load, the snapshot ring with its file, and thumbnails.
#pragma once
#include <cstdint>
#include <memory>

#include "gamestate/page_state.h"

struct ArgCursor;

enum : uint32_t {
  SLOT_FILE_SIZE = 284164,
  SLOT_PAYLOAD = 284156,
  SLOT_OFF_TIME = 0x04,
  SLOT_OFF_MAGIC = 0x10,
  SLOT_OFF_STATE = 0x18,
  RING_ENTRIES = 48,
  RING_FILE_SIZE = 13639136,
  RING_PAYLOAD = 0xD01DD8,
  RING_OFF_MAGIC = 0x04,
  RING_OFF_STATES = 0x0C,
  RING_OFF_TIMES = 0xD01ACC,
  RING_OFF_COUNT = 0xD01DCC,
  RING_OFF_POS = 0xD01DD0,
  RING_OFF_PUSHED = 0xD01DD4,
  SAVE_RING_BIT = 0x800000,
  SAVE_SLOT_TIMES = 256,
};
static_assert(SLOT_OFF_STATE + uint32_t(PAGE_STATE_SIZE) + 8 == SLOT_FILE_SIZE);
static_assert(RING_OFF_STATES + RING_ENTRIES * uint32_t(PAGE_STATE_SIZE) == RING_OFF_TIMES);
static_assert(RING_OFF_PUSHED + 4 + 8 == RING_FILE_SIZE);

// A SYSTEMTIME: year, month, weekday (0 Sunday), day, hour, minute, second, millisecond.
struct SaveTime {
  uint16_t year, month, weekday, day, hour, minute, second, millisecond;
};
static_assert(sizeof(SaveTime) == 16);

struct SavesState {
  SaveTime SlotTimes[SAVE_SLOT_TIMES] = {};
  // The snapshot ring, oldest first; its entries are made on the first push or ring read.
  std::unique_ptr<PageState[]> Ring;
  SaveTime RingTimes[RING_ENTRIES] = {};
  int32_t RingCount = 0;
  int32_t RingPos = 0;
  int32_t RingPushedFlag = 0;
  char LoadCallFile[260] = {};
  char LoadCallLabel[256] = {};
  void reset();
};
extern SavesState Saves;

int32_t SAVringPushedFlag();
void SAVsetRingPushedFlag(int32_t value);

// The sum of a page state's 71033 little-endian words.
uint32_t SAVpageChecksum(const PageState& state);
// Builds the slot file of a page state saved at time into image (SLOT_FILE_SIZE bytes),
// scrambled; 0 when the scrambler refuses.
int SAVbuildSlotImage(uint8_t* image, const PageState& state, const SaveTime& time);
// Checks a slot file image (size, scrambling, checksum, magic), unscrambling it in place, and
// copies its state and time out; 0 with a diagnostic naming shownName otherwise.
int SAVcheckSlotImage(uint8_t* image, uint32_t size, PageState* state, SaveTime* time, const char* shownName);
// Reads and checks the slot file of a save number; 0 when it is absent or invalid (a present
// but invalid file is reported).
int SAVreadSlot(int32_t slot, PageState* state, SaveTime* time);
// Writes the page block to the slot file; 0 with a diagnostic when the file cannot be written.
int SAVwriteSlot(int32_t slot);

int SAVrefreshThumbnail();
// The entry index, or -1 when a snapshot was already pushed on this page.
int SAVpushSnapshot();
// Performs the saved-game load pending in TriggerFlags; afterwards the load bit is clear.
// 1 when the game was restored.
int SAVrunPendingLoad();
int SAVloadRingFile();
// Writes the ring as extra save 0, when the extra-save kind has a name and the ring holds
// entries; run once at shutdown. 1 when written.
int SAVwriteRingFile();

// ---- script commands ----

void SAVrunSave(ArgCursor* cursor);
void SAVrunLoad(ArgCursor* cursor);
void SAVrunLoadCall(ArgCursor* cursor);
void SAVrunLoadReg(ArgCursor* cursor);
void SAVrunFileChk(ArgCursor* cursor);
void SAVrunChgSaveReg(ArgCursor* cursor);
void SAVrunQSaveCtrl(ArgCursor* cursor);
