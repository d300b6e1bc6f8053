// The town map: background, hit mask, two location pictures that grow out of the pointed
// icon and shrink back, and one animated character icon per location with a waiting event.
#pragma once
#include <cstddef>
#include <cstdint>

enum : int32_t {
  EVT_MAP_ITEMS = 64,
  EVT_SURF_ICONS = 500,
  EVT_SURF_ICON_MASK = 501,
  EVT_SURF_MAP = 502,
  EVT_SURF_HITMASK = 503,
  EVT_SURF_PLACE1 = 510,
  EVT_SURF_PLACE2 = 511,
  EVT_CELL_MAP = 502,
  EVT_CELL_HITMASK = 503,
  EVT_CELL_PLACE = 515,
  EVT_CELL_ICON = 520,
  EVT_ICONS = 10,
  EVT_NO_PICTURE = 999,
  MAP_BACKGROUND = 0x1100,
  MAP_HITMASK = 0x1200,
  MAP_PICTURE1 = 0x1300,
  MAP_PICTURE2 = 0x1400,
  MAP_ICON = 0x2100,
  MAP_IDLE = 0,
  MAP_GROWING = 0x100,
  MAP_SHOWN = 0x200,
  MAP_SHRINKING = 0x300,
  MAP_DECIDE_BUTTON = 0x10,
};

// One item as the page state stores it.
struct MapItem {
  int32_t code;
  int32_t event;
  int32_t character;
  int32_t location;
  int32_t cell;
  int32_t state;
  int32_t counter;
  int32_t wantedSet;
  int32_t currentSet;
  int32_t frame;
  int32_t frameTime;
};
static_assert(offsetof(MapItem, cell) == 16);
static_assert(offsetof(MapItem, frameTime) == 40);
static_assert(sizeof(MapItem) == 44);

struct MapItems {
  MapItem items[EVT_MAP_ITEMS];
  int32_t count;
};
static_assert(offsetof(MapItems, count) == 2816);
static_assert(sizeof(MapItems) == 2820);

struct TownMapState {
  MapItems map = {};
  int32_t riseDelay[EVT_MAP_ITEMS] = {};
  void reset() { *this = TownMapState{}; }
};
extern TownMapState TownMap;

int EVTloadLocationPicture(int32_t surface, int32_t locationId);
bool EVTmapAnimSkipped();
// The show word of a phase: 0x1 background, 0x4000 moving pictures, 0x1000 icons.
int32_t EVTmapShowWord(int32_t phase);
void EVTbuildMap();
void EVTmapStep(int32_t stateReg, int32_t selected);
void EVTmapHitTest(int32_t modeReg, int32_t codeReg, int32_t eventReg, int32_t itemReg, int32_t xReg, int32_t yReg);

// The page state's bytes of the items and their count, and back. Refused whole (false, the
// map left as it was) for another size, a count above 64 or any field outside its table.
void EVTmapItemsToBytes(uint8_t out[sizeof(MapItems)]);
bool EVTmapItemsFromBytes(const uint8_t* in, size_t size);
// The same checks, nothing taken.
bool EVTmapItemsCheckBytes(const uint8_t* in, size_t size);
