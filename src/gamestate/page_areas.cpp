// The page state's areas that the layers at and below the page state fill.
#include <cstring>
#include <span>

#include "gamestate/cell_menu.h"
#include "gamestate/page_state.h"
#include "render/chips.h"
#include "render/image_utils.h"

// Saves, checks and restores the menu, chip and thumbnail areas of a page state by handing them to
// the modules that own the records. The areas come as bare pointers, so the caller must supply the
// full size of each.
void PAGEsaveMenu(uint8_t* area) { MENUsaveRecord(area); }
bool PAGEcheckMenu(const uint8_t* area) { return MENUcheckRecord(area); }
void PAGErestoreMenu(const uint8_t* area) { MENUrestoreRecord(area); }

// Both sides name the size separately; a mismatch would let a record run past its area.
static_assert(int32_t(PAGE_MENU_BYTES) == int32_t(MENU_STORED_BYTES));
static_assert(int32_t(PAGE_CHIP_BYTES) == int32_t(CHIP_RECORD_BYTES));

void PAGEsaveChip(uint8_t* area) { CHPsaveEmitter(std::span<uint8_t, CHIP_RECORD_BYTES>(area, CHIP_RECORD_BYTES)); }
bool PAGEcheckChip(const uint8_t* area) {
  return CHPcheckEmitter(std::span<const uint8_t, CHIP_RECORD_BYTES>(area, CHIP_RECORD_BYTES));
}
void PAGErestoreChip(const uint8_t* area) {
  // The free has to come first, or it would act on what the record has just brought back.
  CHPfree(0);
  CHPrestoreEmitter(std::span<const uint8_t, CHIP_RECORD_BYTES>(area, CHIP_RECORD_BYTES));
}

static_assert(PAGE_THUMB_BYTES == sizeof ImageUtils.PageThumbnail);
// Goes through the shared PageThumbnail, so that picture is replaced as well as out being filled.
void PAGEmakeThumbnail(int32_t surface, uint8_t* out) {
  PIXmakeThumbnail(ImageUtils.PageThumbnail, surface, PAGE_THUMB_WIDTH, PAGE_THUMB_HEIGHT, 2, 2);
  std::memcpy(out, ImageUtils.PageThumbnail, PAGE_THUMB_BYTES);
}
void PAGErestoreThumbnail(const uint8_t* area) { std::memcpy(ImageUtils.PageThumbnail, area, PAGE_THUMB_BYTES); }
void PAGErestorePreview(const uint8_t* area) { std::memcpy(ImageUtils.PreviewThumbnail, area, PAGE_THUMB_BYTES); }

// Filters the surface in place. Twelve bytes must be readable at curves; each is widened to an int
// from 0 to 255.
void PAGEcolourFilter(int32_t surface, int32_t strength, int32_t mode, const uint8_t* curves) {
  int32_t c[12];
  for (int i = 0; i < 12; ++i) c[i] = curves[i];
  PIXcolourFilter(surface, surface, strength, mode, c);
}
