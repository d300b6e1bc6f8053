/*
 * Runs a clickable town map built from cells: a background, a hit mask, two location pictures and
 * a row of event icons. EVTbuildMap makes the item list in TownMap.map from the event queue, and
 * the step and the hit test both work on that list. EVTmapStep advances a phase and counter packed
 * into one script register and draws the items for it. EVTmapHitTest finds the icon under the
 * mouse and changes the animation set and picture states, which the next step turns into movement.
 * The item list can also be written to bytes and read back after range checks.
 */
#include "simulation/town_map.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gamestate/global_data.h"
#include "host/bytes.h"
#include "host/diag.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "render/screen_commands.h"
#include "render/kernels/effect_records.h"
#include "render/kernels/kernels.h"
#include "script/cells.h"
#include "script/engine_flags.h"
#include "script/input_state.h"
#include "script/math.h"
#include "script/register_file.h"
#include "simulation/event_queues.h"
#include "simulation/event_tables.h"
#include "sound/sound.h"

// The hit test, the step and the byte functions share this one state. Only its map member goes
// into the bytes; riseDelay stays outside.
TownMapState TownMap;

namespace {

// One phase of the map: what it shows, how many calls of EVTmapStep it lasts and which phase
// follows.
struct PhaseRow {
  int32_t phase;
  // Bit 0x1 shows the background and bit 0x4000 the pictures while they grow or shrink; a fully
  // grown picture needs only a word above 0.
  int32_t show;
  int32_t next;   // -1: the phase has no step
  int32_t calls;  // 0: at once
};

// A phase with next -1 rests until the script writes another one into the register. For example
// 0x200 runs 30 calls and moves to 0x201, which stays.
const PhaseRow kPhases[] = {
    {0, 0, 1, 0},           {2, 0, 3, 0},           {4, 0, 3, 0},           {1, 0, -1, 0},
    {3, 0, -1, 0},          {0x100, 0x1, 0x101, 90}, {0x101, 0x1, -1, 0},   {0x102, 0x1, 0x103, 0},
    {0x103, 0, -1, 0},      {0x104, 0x1, 0x103, 0}, {0x200, 0x1, 0x201, 30}, {0x201, 0x4001, -1, 0},
    {0x202, 0x4001, 0x203, 10}, {0x203, 0x1, -1, 0}, {0x204, 0x1, 0x203, 0}, {0x205, 0x1, 0x203, 0},
    {0x300, 0x1, 0x301, 0}, {0x301, 0x1, -1, 0},    {0x302, 0x1, 0x303, 0}, {0x304, 0x1, 0x303, 0},
    {0x303, 0, -1, 0},      {0x400, 0x1, 0x401, 0}, {0x401, 0, -1, 0},      {0x403, 0, -1, 0},
    {0x402, 0, 0x403, 0},   {0x404, 0, 0x403, 0},
};

// The table is not sorted by phase, so it is searched from the start. A phase without a row gives
// null, which callers treat as nothing shown and no step.
const PhaseRow* phaseRow(int32_t phase) {
  for (const PhaseRow& row : kPhases)
    if (row.phase == phase) return &row;
  return nullptr;
}

// The phases in which the icons stand on the map: those in which their heights are cut.
bool iconPhase(int32_t phase) {
  return (phase >= 0x200 && phase <= 0x204) || (phase >= 0x300 && phase <= 0x304) ||
         (phase >= 0x400 && phase <= 0x404);
}

MapItem* firstItem(int32_t code) {
  for (int32_t i = 0; i < TownMap.map.count && i < EVT_MAP_ITEMS; ++i)
    if (TownMap.map.items[i].code == code) return &TownMap.map.items[i];
  return nullptr;
}

// Both markers for no location give null here: -1 from makeIdle and locationCount from a failed
// search in EVTbuildMap.
const EventLocation* locationAt(int32_t index) {
  return index >= 0 && index < EventTables.locationCount ? &EventTables.locations[index] : nullptr;
}

const EventCharacter* characterAt(int32_t index) {
  return index >= 0 && index < EventTables.characterCount ? &EventTables.characters[index] : nullptr;
}

// Marks the cell changed only when the value differs, so calling it on each step costs nothing. A
// null cell is accepted.
void setVisible(Cell* c, int32_t visible) {
  if (!c || c->visible == visible) return;
  c->visible = visible;
  c->changed = 1;
}

// Puts the origin at the centre so that scaling grows the picture around its middle. A missing
// surface gives an empty rectangle.
void wholeSurface(Cell* c, int32_t surface) {
  const Surface* s = DXGLsurf(surface);
  const int32_t w = s ? s->width : 0, h = s ? s->height : 0;
  c->srcX = c->srcY = 0;
  c->srcW = w;
  c->srcH = h;
  c->originX = w / 2;
  c->originY = h / 2;
}

// Places a picture step eighths of the way from the icon to its final position. With iconX 100,
// pictureX 300 and step 2, x is (100 * 6 + 300 * 2) / 8 = 150 and the scale 0.25. From step 8 on
// it sits at full size; without a location both ends are 0.
void placeBetween(Cell* c, const EventLocation* loc, int32_t step) {
  if (!c) return;
  const int32_t ix = loc ? loc->iconX : 0, iy = loc ? loc->iconY : 0;
  const int32_t px = loc ? loc->pictureX : 0, py = loc ? loc->pictureY : 0;
  if (step >= 8) {
    c->x = px;
    c->y = py;
    c->scaleX = c->scaleY = 1.0f;
  } else {
    c->x = (ix * (8 - step) + px * step) / 8;
    c->y = (iy * (8 - step) + py * step) / 8;
    c->scaleX = c->scaleY = static_cast<float>(step * 0.125);
  }
  c->changed = 1;
}

// Moves the location of picture 1 to picture 2, which then shrinks back to the icon while picture
// 1 is free for another. Call it before changing p1, since everything is copied from there.
void handOver(MapItem& p1, MapItem* p2) {
  if (!p2) return;
  const EventLocation* loc = locationAt(p1.location);
  EVTloadLocationPicture(EVT_SURF_PLACE2, loc ? loc->id : EVT_NO_PICTURE);
  p2->state = MAP_SHRINKING;
  p2->event = p1.event;
  p2->location = p1.location;
  // A picture still growing shrinks from the size it had reached, for example from 3; any other
  // starts at the full 8.
  p2->counter = (p1.state >> 8 & 0xFF) == 1 ? p1.counter : 8;
}

// Location -1 is what the hit test and the step read as no picture open; event and counter keep
// their old values.
void makeIdle(MapItem& p1) {
  p1.state = MAP_IDLE;
  p1.location = -1;
}

// Frame n of an icon sheet: its pattern, or, on a sheet without a pattern table (a picture
// loaded and given none), the n-th square of the sheet's height from the left.
void selectFrame(int32_t cell, int32_t image, int32_t surface) {
  if (DXGLselectPattern(cell, image, surface)) return;
  Cell* c = SCRcell(cell);
  if (!c) return;
  const Surface* s = DXGLsurf(surface < 0 ? c->source : surface);
  // Widened to 64 bits so a large image number cannot overflow. On a sheet 480 wide and 48 high,
  // frame 9 ends at 480 and fits, while frame 10 would end at 528 and leaves the cell as it was.
  if (!s || s->patternTable || image < 0 || s->height <= 0 || int64_t(image + 1) * s->height > s->width) return;
  c->srcX = image * s->height;
  c->srcY = 0;
  c->srcW = c->srcH = s->height;
  c->originX = c->originY = 0;
  c->changed = 1;
}

// The hit-mask rank of a location: 3 red, 2 green, 1 blue, 0 none. A key with divisor 0 never
// matches: there is no channel value it could name.
int32_t keyRank(const EventLocation* loc, uint32_t p) {
  if (!loc) return 0;
  const int32_t channel[3] = {static_cast<int32_t>(p >> 16 & 0xFF), static_cast<int32_t>(p >> 8 & 0xFF),
                              static_cast<int32_t>(p & 0xFF)};
  for (int k = 0; k < 3; ++k) {
    const int32_t divisor = loc->keys[k][0], value = loc->keys[k][1];
    // The division lets one key cover a run of channel values: divisor 10 with value 13 matches
    // 130 to 139. A negative value switches the key off, and red is tried first, so the highest
    // rank wins.
    if (value >= 0 && divisor != 0 && channel[k] / divisor == value) return 3 - k;
  }
  return 0;
}

// Uses the cell's current source size, so the part of an icon cut away by stepIcon cannot be hit.
// The far edges are exclusive: x 100, origin 20, width 50 and scale 1 cover 80 up to but not
// including 130.
bool mouseInside(const Cell& c) {
  const double mx = Input.MousePos[0], my = Input.MousePos[1];
  return c.x - c.originX * double(c.scaleX) <= mx && mx < c.x + (c.srcW - c.originX) * double(c.scaleX) &&
         c.y - c.originY * double(c.scaleY) <= my && my < c.y + (c.srcH - c.originY) * double(c.scaleY);
}

// Advances the icon's animation, then cuts its height for the phase. index and selected are both
// positions in the item list, the number EVTmapHitTest reports in itemReg.
void stepIcon(MapItem& item, int32_t index, int32_t phase, int32_t counter, int32_t selected, bool shown) {
  Cell* c = SCRcell(item.cell);
  if (!c) return;
  setVisible(c, shown);
  const EventCharacter* ch = characterAt(item.character);
  // A change of set, asked for by the hit test, starts the new animation at its first frame.
  if (item.wantedSet != item.currentSet) {
    item.currentSet = item.wantedSet & 1;
    item.frame = 0;
    item.frameTime = 0;
  }
  const int32_t set = item.currentSet & 1;
  if (item.frame < 0 || item.frame >= EVT_FRAMES) item.frame = 0;
  if (ch) {
    ++item.frameTime;
    const int32_t d = std::abs(ch->anim[set][item.frame][1]);
    // A frame of duration 0 holds: it would otherwise advance without end.
    while (d > 0 && item.frameTime >= d) {
      item.frameTime -= d;
      ++item.frame;
      // A negative image is a jump relative to its own entry, which is how an animation loops: -3
      // in entry 3 leads back to frame 0.
      if (item.frame < EVT_FRAMES && ch->anim[set][item.frame][0] < 0) item.frame += ch->anim[set][item.frame][0];
      if (item.frame < 0 || item.frame >= EVT_FRAMES) item.frame = 0;
    }
  }
  const int32_t image = ch ? ch->anim[set][item.frame][0] : 0;
  selectFrame(item.cell, image, -1);
  // Read after the frame is selected, because the previous call left srcH shortened by its cut.
  const int32_t height = c->srcH;
  int32_t cut = 0;
  if (phase == 0x200) {
    // Each icon draws its own delay once, on the first call of the phase, and keeps it so that the
    // icons rise at different times.
    if (counter == 0) TownMap.riseDelay[index] = static_cast<int32_t>(MTHrandom(6)) * 5;
    const int32_t t = counter - TownMap.riseDelay[index];
    // With height 60 and delay 10, counter 5 hides the whole icon, counter 16 gives t = 6 and a
    // cut of 9 * 60 / 15 = 36, and from counter 25 nothing is cut.
    cut = t < 0 ? height : t < 15 ? (15 - t) * height / 15 : 0;
  } else if (phase == 0x202) {
    // The other icons sink over eight calls while the selected one stays whole: height 60 at
    // counter 4 is cut by 30.
    cut = index == selected ? 0 : counter >= 8 ? height : counter * height / 8;
  } else if (phase == 0x203 || phase == 0x204 || (phase >= 0x300 && phase <= 0x304) ||
             (phase >= 0x400 && phase <= 0x404)) {
    cut = index == selected ? 0 : height;
  }
  const EventLocation* loc = locationAt(item.location);
  c->srcH = height - cut;
  // Moving the top down by the amount cut keeps the lower edge in place, so the icon seems to rise
  // from or sink into the ground.
  c->y = (loc ? loc->iconY : c->y) + cut;
  c->changed = 1;
}

}  // namespace

// The number is padded to three digits, so location 7 loads mppos007. Callers without a location
// pass EVT_NO_PICTURE as the id.
int EVTloadLocationPicture(int32_t surface, int32_t locationId) {
  char name[32];
  std::snprintf(name, sizeof name, "mppos%03d", locationId);
  return DXGLloadSurf(surface, name, 0);
}

// True when the engine is skipping, the map animation setting is 0 or below, or a button is
// pressed; EVTmapStep then ends a timed phase on that call.
bool EVTmapAnimSkipped() {
  return (Engine.EngineFlags & ENG_SKIP_ACTIVE) || SAVgetGlobalValue(SAV_VAL_MAP_ANIM) <= 0 || Input.BtnPressed != 0;
}

int32_t EVTmapShowWord(int32_t phase) {
  const PhaseRow* row = phaseRow(phase);
  return row ? row->show : 0;
}

// Rebuilds the item list from nothing: first the four fixed items, then an icon for each distinct
// location in queue 2 until the budget runs out. Everything starts hidden, and EVTmapStep shows it
// by phase.
void EVTbuildMap() {
  MapItems& m = TownMap.map;
  for (int32_t i = 0; i < m.count && i < EVT_MAP_ITEMS; ++i) {
    // The effect handle is stored in the cell, so it has to be released before the cell is freed.
    if (Cell* c = SCRcell(m.items[i].cell)) c->effectHandle = EFPrelease(c->effectHandle);
    SCRfreeCell(m.items[i].cell);
  }
  m = MapItems{};
  auto add = [&m](int32_t code, int32_t cell) -> MapItem& {
    // Appends without a bounds check: EVT_MAP_ITEMS must have room for the four fixed items and
    // EVT_ICONS icons.
    MapItem& item = m.items[m.count++];
    item.code = code;
    item.cell = cell;
    return item;
  };
  auto full = [](Cell* c, uint32_t group, uint32_t depend, int32_t source) {
    if (!c) return;
    c->groupBits = group;
    c->dependMask = depend;
    c->source = source;
    c->srcX = c->srcY = 0;
    c->srcW = 800;
    c->srcH = 600;
    c->originX = c->originY = 0;
    c->x = c->y = 0;
    c->z = 0;
    c->visible = 0;
  };
  add(MAP_BACKGROUND, EVT_CELL_MAP);
  full(SCRallocCell(EVT_CELL_MAP), 18, 16, EVT_SURF_MAP);
  add(MAP_HITMASK, EVT_CELL_HITMASK);
  full(SCRallocCell(EVT_CELL_HITMASK), 0, 0, EVT_SURF_HITMASK);
  for (int k = 0; k < 2; ++k) {
    MapItem& item = add(k == 0 ? MAP_PICTURE1 : MAP_PICTURE2, EVT_CELL_PLACE + k);
    item.location = -1;
    const int32_t surface = k == 0 ? EVT_SURF_PLACE1 : EVT_SURF_PLACE2;
    EVTloadLocationPicture(surface, EVT_NO_PICTURE);
    Cell* c = SCRallocCell(EVT_CELL_PLACE + k);
    if (!c) continue;
    c->groupBits = 18;
    c->dependMask = 16;
    c->source = surface;
    wholeSurface(c, surface);
    c->x = c->y = 0;
    // The growing picture gets the higher z of the two, so it ranks above the one that shrinks.
    c->z = k == 0 ? 951 : 950;
    c->visible = 0;
  }
  const EventQueues& q = EventQueue.queues;
  int32_t budget = EVT_ICONS;
  int32_t placed = 0;
  int32_t placedLocations[EVT_ICONS];
  for (int32_t i = 0; i < q.counts[2] && i < EVT_QUEUE_SLOTS && budget > 0; ++i) {
    const EventDef* e = EVTevent(q.members[2][i]);
    if (!e) continue;
    bool seen = false;
    for (int32_t k = 0; k < placed; ++k) seen |= placedLocations[k] == e->locationId;
    // The first event in queue order keeps the location; later ones for the same place get no icon
    // and use no budget.
    if (seen) continue;
    placedLocations[placed] = e->locationId;
    MapItem& item = add(MAP_ICON + placed, EVT_CELL_ICON + placed);
    ++placed;
    item.event = q.members[2][i];
    const int32_t ch = EVTfindCharacter(e->characterId);
    const int32_t loc = EVTfindLocation(e->locationId);
    item.character = ch >= 0 ? ch : EventTables.characterCount;
    item.location = loc >= 0 ? loc : EventTables.locationCount;
    // An event's limit caps how many icons may still follow, itself included: with a budget of 10,
    // a limit of 3 leaves 2, and a limit of 1 ends the loop. The budget falls by at least 1 for
    // each icon, which keeps placedLocations within its size.
    budget = (e->iconLimit < budget ? e->iconLimit : budget) - 1;
    // The item stays in the list and has used its budget even when no cell is made for it.
    if (item.character <= 0) continue;
    Cell* c = SCRallocCell(item.cell);
    if (!c) continue;
    c->groupBits = 18;
    c->dependMask = 16;
    c->source = EVT_SURF_ICONS;
    const EventCharacter* chr = characterAt(item.character);
    selectFrame(item.cell, chr ? chr->anim[0][0][0] : 0, EVT_SURF_ICONS);
    if (const EventLocation* l = locationAt(item.location)) {
      c->x = l->iconX;
      c->y = l->iconY;
      c->z = l->iconZ;
    }
    c->effectHandle = EFPacquire(item.cell);
    c->effect = EFFECT_MASK + 1;
    EFPparamOp(c->effectHandle, 0, EVT_SURF_ICON_MASK, 0);
    EFPparamOp(c->effectHandle, 1, 1, 0);
    for (int p = 2; p <= 4; ++p) EFPparamOp(c->effectHandle, p, 0, 0);
    c->visible = 0;
  }
}

// Draws the items for the phase and counter in the register, then advances them: 0x02000005 is
// phase 0x200 at counter 5. A negative register number stands for phase 0, and nothing is written
// back.
void EVTmapStep(int32_t stateReg, int32_t selected) {
  const uint32_t v = static_cast<uint32_t>(stateReg >= 0 ? REGget(stateReg) : 0);
  int32_t phase = static_cast<int32_t>(v >> 16), counter = static_cast<int32_t>(v & 0xFFFF);
  const PhaseRow* row = phaseRow(phase);
  const int32_t show = row ? row->show : 0;
  MapItems& m = TownMap.map;
  for (int32_t i = 0; i < m.count && i < EVT_MAP_ITEMS; ++i) {
    MapItem& item = m.items[i];
    Cell* c = SCRcell(item.cell);
    const EventLocation* loc = locationAt(item.location);
    // Only the second byte of the code gives the kind; the low byte numbers the icons.
    switch (item.code >> 8 & 0xFF) {
      case MAP_BACKGROUND >> 8:
        if (!c) break;
        setVisible(c, show & 0x1);
        c->scaleX = c->scaleY = 1.0f;
        if (phase == 0x100) {
          const int32_t t = counter - 30;
          if (t < 0) {
            c->blend = BLEND_ALPHA;
            c->alpha = 0;
          } else if (t < 45) {
            c->blend = BLEND_ALPHA;
            // After 30 invisible calls the map fades in over 45 with a quadratic curve, 2025 being
            // 45 squared: t = 15 gives 28 and t = 44 gives 243. The last calls of the phase are
            // opaque.
            c->alpha = t * t * 255 / 2025;
            c->originX = c->x = 400;
            c->originY = c->y = 300;
          } else {
            c->blend = BLEND_OPAQUE;
            c->alpha = 255;
          }
          c->z = 999999;
        } else {
          c->blend = BLEND_OPAQUE;
          c->alpha = 255;
          c->z = 0;
        }
        c->changed = 1;
        break;
      case MAP_PICTURE1 >> 8:
        if ((item.state >> 8 & 0xFF) == 1) {
          setVisible(c, (show & 0x4000) != 0);
          // The picture is loaded on the first growing call, not by the hit test, which only
          // resets the counter. Steps 1 to 8 follow, one per call, and the state then becomes
          // MAP_SHOWN.
          if (item.counter == 0) {
            EVTloadLocationPicture(EVT_SURF_PLACE1, loc ? loc->id : EVT_NO_PICTURE);
            if (c) wholeSurface(c, EVT_SURF_PLACE1);
          }
          ++item.counter;
          placeBetween(c, loc, item.counter);
          if (item.counter >= 8) item.state = MAP_SHOWN;
        } else if ((item.state >> 8 & 0xFF) == 2) {
          setVisible(c, show > 0);
        } else {
          setVisible(c, 0);
        }
        break;
      case MAP_PICTURE2 >> 8:
        if ((item.state >> 8 & 0xFF) == 3) {
          setVisible(c, (show & 0x4000) != 0);
          // Shrinks at twice the growing speed: from 8 it is drawn at 6, 4 and 2 and hidden on the
          // fourth call.
          item.counter -= 2;
          if (item.counter <= 0) {
            setVisible(c, 0);
            item.state = MAP_IDLE;
          } else if (c) {
            wholeSurface(c, EVT_SURF_PLACE2);
            placeBetween(c, loc, item.counter);
          }
        } else {
          setVisible(c, 0);
        }
        break;
      case MAP_ICON >> 8:
        stepIcon(item, i, phase, counter, selected, iconPhase(phase));
        break;
      default: break;
    }
  }
  // As the icons begin to sink, an open picture is handed over too. This comes after the item
  // loop, so its shrinking starts on the next call.
  if (phase == 0x202 && counter == 0) {
    if (MapItem* p1 = firstItem(MAP_PICTURE1)) {
      if (p1->location >= 0) handOver(*p1, firstItem(MAP_PICTURE2));
      makeIdle(*p1);
    }
  }
  if (row && row->next >= 0) {
    // Counting from 0, a phase of 90 calls ends on the call that draws counter 89. A phase with 0
    // calls lasts a single call.
    if (EVTmapAnimSkipped() || row->calls == 0 || counter + 1 >= row->calls) {
      phase = row->next;
      counter = 0;
    } else {
      ++counter;
    }
  }
  // The mask keeps the counter from spilling into the phase in the upper half.
  if (stateReg >= 0) REGset(stateReg, static_cast<int32_t>((static_cast<uint32_t>(phase) << 16) | (counter & 0xFFFF)));
}

// Finds the pointed icon, opens its picture or closes the one left behind, and reports a click. A
// mode with any of its top eight bits set, or a negative mode register, points at nothing, so an
// open picture closes.
void EVTmapHitTest(int32_t modeReg, int32_t codeReg, int32_t eventReg, int32_t itemReg, int32_t xReg, int32_t yReg) {
  const int32_t mode = modeReg >= 0 ? REGget(modeReg) : -1;
  MapItems& m = TownMap.map;
  int32_t pointed = -1;
  if ((mode & 0xFF000000) == 0) {
    uint32_t p = CELpixelUnderMouse(EVT_CELL_HITMASK);
    // The key the pixel read took off comes back on; with no key nothing was taken.
    if (p != 0)
      if (const Cell* mask = SCRcell(EVT_CELL_HITMASK); mask && mask->colourKey != COLORKEY_NONE) p += mask->colourKey;
    int64_t best = 0;
    for (int32_t i = 0; i < m.count && i < EVT_MAP_ITEMS; ++i) {
      const MapItem& item = m.items[i];
      if ((item.code >> 8 & 0xFF) != (MAP_ICON >> 8)) continue;
      const Cell* c = SCRcell(item.cell);
      // An icon image under the mouse ranks by z plus 100, above the 1 to 3 of a mask key unless
      // its z is far below 0. Equal ranks keep the earlier item, and rank 0 never selects.
      const int64_t rank = c && mouseInside(*c) ? int64_t(c->z) + 100 : keyRank(locationAt(item.location), p);
      if (rank > best) {
        best = rank;
        pointed = i;
      }
    }
  }
  MapItem* p1 = firstItem(MAP_PICTURE1);
  MapItem* p2 = firstItem(MAP_PICTURE2);
  for (int32_t i = 0; i < m.count && i < EVT_MAP_ITEMS; ++i) {
    MapItem& item = m.items[i];
    if ((item.code >> 8 & 0xFF) != (MAP_ICON >> 8)) continue;
    if (i == pointed) {
      item.wantedSet = 1;
      // The picture is handed over once whichever icon comes first in the list. If the new one
      // does, p1 already has its location when the old one is reached; if the old one does, p1 is
      // idle and this branch skips the hand-over.
      if (p1 && p1->location != item.location) {
        if (p1->location >= 0) handOver(*p1, p2);
        p1->state = MAP_GROWING;
        p1->counter = 0;
        p1->event = item.event;
        p1->location = item.location;
        SNDplayLoaded("SEcmove", SND_CH_SE_MOVE, -1, -1, 100, 100);
      }
    } else {
      item.wantedSet = 0;
      if (p1 && p1->location >= 0 && p1->location == item.location) {
        handOver(*p1, p2);
        makeIdle(*p1);
        p1->event = item.event;
      }
    }
  }
  int32_t code = -1, event = -1, index = -1, x = -1, y = -1;
  // A click counts only in mode 0x100 and when the button is released. Otherwise all five results
  // are written as -1.
  if (mode == 0x100 && (Input.BtnReleased & MAP_DECIDE_BUTTON)) {
    for (int32_t i = 0; i < m.count && i < EVT_MAP_ITEMS; ++i) {
      const MapItem& item = m.items[i];
      if ((item.code >> 8 & 0xFF) != (MAP_ICON >> 8) || item.wantedSet != 1) continue;
      code = item.code;
      event = item.event;
      if (const Cell* c = SCRcell(item.cell)) {
        index = i;
        x = c->x;
        y = c->y;
      }
      break;
    }
  }
  if (modeReg >= 0) REGset(modeReg, mode);
  REGset(codeReg, code);
  REGset(eventReg, event);
  REGset(itemReg, index);
  REGset(xReg, x);
  REGset(yReg, y);
}

// Writes the item list as 32-bit words through HOSTwriteU32. MapItems must therefore consist of
// 32-bit fields only, and out must hold its full size. A field added to it changes the size that
// readMapItems accepts.
void EVTmapItemsToBytes(uint8_t out[sizeof(MapItems)]) {
  const auto* words = reinterpret_cast<const int32_t*>(&TownMap.map);
  for (size_t i = 0; i < sizeof(MapItems) / 4; ++i) HOSTwriteU32(out + 4 * i, static_cast<uint32_t>(words[i]));
}

namespace {

// The saved map items, when they are the record's size and every field is in range.
bool readMapItems(const uint8_t* in, size_t size, MapItems& loaded) {
  if (!in || size != sizeof(MapItems)) {
    DIAGreport("simulation", "town map of the saved page: %zu bytes, not %zu; refused", size, sizeof(MapItems));
    return false;
  }
  loaded = MapItems{};
  auto* words = reinterpret_cast<int32_t*>(&loaded);
  for (size_t i = 0; i < sizeof(MapItems) / 4; ++i) words[i] = HOSTreadI32(in + 4 * i);
  bool bad = loaded.count < 0 || loaded.count > EVT_MAP_ITEMS;
  // Checks the slots beyond count as well, so unused ones must hold values in range, as the zeros
  // of a fresh MapItems do.
  for (int32_t i = 0; i < EVT_MAP_ITEMS && !bad; ++i) {
    const MapItem& it = loaded.items[i];
    // The upper limits for character and location are inclusive because EVTbuildMap stores the
    // table's count for an entry it did not find; location -1 belongs to an idle picture.
    bad = it.event < 0 || it.event >= EVT_EVENTS || it.character < 0 || it.character > EVT_CHARACTERS ||
          it.location < -1 || it.location > EVT_LOCATIONS || it.cell < -1 || it.cell >= CELL_COUNT ||
          it.wantedSet < 0 || it.wantedSet > 1 || it.currentSet < 0 || it.currentSet > 1 || it.frame < 0 ||
          it.frame >= EVT_FRAMES;
  }
  if (bad) {
    DIAGreport("simulation", "town map of the saved page is out of range; refused");
    return false;
  }
  return true;
}

}  // namespace

// Runs the same checks as loading but drops the result, so a caller can test the bytes while
// TownMap keeps its present items.
bool EVTmapItemsCheckBytes(const uint8_t* in, size_t size) {
  MapItems loaded;
  return readMapItems(in, size, loaded);
}

// Reads into a local copy first, so refused bytes leave the present map whole. Only the item list
// is replaced; no cell is allocated and no picture loaded here.
bool EVTmapItemsFromBytes(const uint8_t* in, size_t size) {
  MapItems loaded;
  if (!readMapItems(in, size, loaded)) return false;
  TownMap.map = loaded;
  return true;
}
