// Settings and application info: the free configuration sets, the engine settings of the
// settings screens, the voice-wait options and the keyed product texts and numbers.
#include "gamestate/settings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gamestate/app_info.h"
#include "gamestate/global_data.h"
#include "gamestate/page_state.h"
#include "host/codepage.h"
#include "host/window.h"
#include "render/cursor_state.h"
#include "script/command_api.h"
#include "script/frame_state.h"
#include "sound/sound.h"
#include "text/fonts.h"
#include "text/msg_commands.h"
#include "text/msg_window.h"
#include "text/settings.h"
#include "text/voice_settings.h"

// Script commands read their operands through the cursor, stop if the replay guard holds, and then
// move values between registers and the configuration sets, the sound and text settings, or the
// product info. CFGcmdCfgCtrl chooses the direction by its first operand: small numbers store a
// set or read one item back, and 0xFF00 hands the rest to engineSetting. Operands are read before
// the guard is asked, so the cursor has passed them even when nothing is applied. Display mode and
// cursor loading go through CFGshellHooks, whose pointers may be null.
SettingsState Settings;
SettingsShellHooks CFGshellHooks;

// Halving the volume costs about 1000: index 100 holds 0, 50 holds -1000 and 25 holds -2000. Index
// 0 leaves the curve and holds the floor, -10000.
const int32_t VolumeTable[VOLUME_STEPS] = {
    -10000, -6644, -5644, -5059, -4644, -4322, -4059, -3837, -3644, -3474, -3322, -3184, -3059,
    -2943, -2837, -2737, -2644, -2556, -2474, -2396, -2322, -2252, -2184, -2120, -2059, -2000,
    -1943, -1889, -1837, -1786, -1737, -1690, -1644, -1599, -1556, -1515, -1474, -1434, -1396,
    -1358, -1322, -1286, -1252, -1218, -1184, -1152, -1120, -1089, -1059, -1029, -1000, -971, -943,
    -916, -889, -862, -837, -811, -786, -761, -737, -713, -690, -667, -644, -621, -599, -578, -556,
    -535, -515, -494, -474, -454, -434, -415, -396, -377, -358, -340, -322, -304, -286, -269, -252,
    -234, -218, -201, -184, -168, -152, -136, -120, -105, -89, -74, -59, -44, -29, -14, 0
};

namespace {

bool validRegister(int32_t reg) { return reg >= 0 && reg < REG_COUNT; }

// Text from the registers, at most 255 bytes, cut where a character ends.
std::string registerText(int32_t reg) {
  // The buffer is larger than the 255 bytes kept, so long text is shortened by HOSTcutSjis at a
  // character's end, not by the buffer.
  char buffer[1024] = {};
  REGreadText(reg, buffer, sizeof buffer);
  std::string text(buffer);
  HOSTcutSjis(text, CONFIG_TEXT_BYTES - 1);
  return text;
}

// The longest prefix of text within limit bytes that splits no double-byte character.
size_t characterCut(const char* text, size_t length, size_t limit) {
  size_t i = 0;
  while (i < length && i < limit) {
    const size_t step = HOSTisLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < length ? 2 : 1;
    // With limit 3 and two double-byte characters, the second would end at 4, so the result is 2.
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

void engineSetting(int32_t sub, ArgCursor* cursor) {
  int32_t value = 0;
  // Sub 18 takes eight operands and the others one, so it is handled before the shared read below.
  if (sub == 18) {
    int32_t values[8] = {};
    for (int32_t& v : values) SCRreadArg(cursor, v);
    if (SCRreplayGuard()) return;
    for (int32_t i = 0; i < 8; ++i) REGset(REG_MSG_SETTINGS + i, values[i]);
    const int32_t regs[8] = {15, 16, 17, 18, 19, 20, 21, 22};
    TXTsyncSettings(1, regs);
    return;
  }
  SCRreadArg(cursor, value);
  if (SCRreplayGuard()) return;
  switch (sub) {
    case 0:
      if (CFGshellHooks.setDisplayMode) CFGshellHooks.setDisplayMode(value);
      return;
    case 1:
      Frame.FrameSkipCap = CFGframeSkipCap(value);
      return;
    case 2:
      REGset(REG_CURSOR_KIND, value);
      if (CFGshellHooks.loadCursor) {
        // One byte more than the field, and zeroed, so the name is terminated even when it fills
        // CursorFile.
        char name[CURSOR_FILE_BYTES + 1] = {};
        std::memcpy(name, Cursor.CursorFile, CURSOR_FILE_BYTES);
        CFGshellHooks.loadCursor(name);
      }
      return;
    case 16:
      // The page clear takes the base font from the mirrored global value.
      TextSettings.TextOption = value;
      SAVsetGlobalValue(SAV_VAL_TEXT_OPTION, value);
      return;
    case 17:
      // The sense is inverted: a setting of 0 turns the off flag on.
      TextSettings.SmoothTextOff = value == 0 ? 1 : 0;
      return;
    case 32:
      // The register keeps the raw setting, while the sound side gets the converted level: 50 is
      // stored as 50 and passed on as 90.
      REGset(REG_VOL_BGM, value);
      SNDsetBgmVolume(CFGvolumeLevel(value), CFGvolumeLevel(value));
      return;
    case 33:
      REGset(REG_VOL_SE, value);
      SNDsetSeVolume(CFGvolumeLevel(value), CFGvolumeLevel(value));
      return;
    case 34:
      REGset(REG_VOL_VOICE, value);
      SNDsetVoiceVolume(CFGvolumeLevel(value), CFGvolumeLevel(value));
      return;
    case 48:
      REGset(REG_PAGE_HOOK, value);
      PageWords.PageHookWord = value;
      return;
    // An unknown sub has still consumed its one operand, but changes nothing.
    default:
      return;
  }
}

}  // namespace

// The table's range of -10000 to 0 is shifted and scaled to 0 to 100, so the level is not linear:
// 25 gives 80, 50 gives 90, and 0 gives 0.
int32_t CFGvolumeLevel(int32_t volume) {
  const int32_t v = std::clamp(volume, 0, VOLUME_STEPS - 1);
  return (VolumeTable[v] + 10000) / 100;
}

int32_t CFGframeSkipCap(int32_t value) {
  switch (value) {
    case 0:
    case -1:
    case 255: return 1;
    case 1: return 4;
    case 3: return 16;
    // Setting 2 lands here as well as values without a case of their own.
    default: return 8;
  }
}

// The base font number fills the top byte and slot s fills byte s. Base 2 with slot bytes 0, 5 and
// 255 gives 0x02FF0500.
uint32_t CFGfontWord() {
  uint32_t word = uint32_t(Text.BaseFontNumber & 0xFF) << 24;
  for (int32_t s = 0; s < 3; ++s) {
    uint32_t byte = 255;
    for (int32_t size = 0; size < FONT_SIZES; ++size) {
      // The first size with a chosen face decides for the whole slot; if no size has one, the byte
      // stays 255.
      if (Fonts.ChosenFace[s][size] < 0) continue;
      const int32_t used = Fonts.FallbackUsed[s][size];
      // An index outside the fallback list means no fallback applies, and the slot's own number is
      // reported.
      byte = used >= 0 && used < FONT_FALLBACKS ? uint32_t(Fonts.FontFallbackLists[s][used]) & 0xFF : uint32_t(s);
      break;
    }
    word |= byte << (8 * s);
  }
  return word;
}

// The pointer leads into the stored string, so it must not be kept across a change of that text.
const char* CFGboxCaption() { return AppInfo.texts[0][0].c_str(); }

void CFGsyncCaption() { HOSTsetWindowTitle(HOSTsjisToUtf8(AppInfo.texts[0][0]).c_str()); }

void CFGcmdCfgCtrl(ArgCursor* cursor) {
  int32_t op = 0;
  SCRreadArg(cursor, op);
  if (op == 0xFF00) {
    int32_t sub = -1;
    SCRreadArg(cursor, sub);
    engineSetting(sub, cursor);
    return;
  }
  // The matching reads use op numbers 16 higher: 1 is read by 17, 2 by 18 and 3 by 19.
  if (op == 1 || op == 3) {
    int32_t set = -1, numbers[CONFIG_ITEMS] = {};
    SCRreadArg(cursor, set);
    for (int32_t& n : numbers) SCRreadArg(cursor, n);
    // The set is checked only after all its numbers are read, so a bad set number does not leave
    // operands behind in the script.
    if (SCRreplayGuard() || set < 0 || set >= CONFIG_SETS) return;
    std::memcpy(op == 1 ? Settings.ConfigSets[set].listA : Settings.ConfigSets[set].listB, numbers, sizeof numbers);
    return;
  }
  if (op == 2) {
    int32_t set = -1;
    // Static storage keeps these 16 KB off the stack; the contents survive between calls, hence
    // the clearing on the next line.
    static char texts[CONFIG_ITEMS][1024];
    std::memset(texts, 0, sizeof texts);
    SCRreadArg(cursor, set);
    for (auto& t : texts) SCRreadArg(cursor, SCRtext(t));
    if (SCRreplayGuard() || set < 0 || set >= CONFIG_SETS) return;
    for (int32_t i = 0; i < CONFIG_ITEMS; ++i)
      HOSTcopySjisField(Settings.ConfigSets[set].texts[i], CONFIG_TEXT_BYTES, texts[i]);
    return;
  }
  int32_t reg = -1, set = -1, index = -1;
  SCRreadArgs(cursor, reg, set, index);
  if (SCRreplayGuard() || !validRegister(reg)) return;
  if (op == 0xFE00) {
    // Here the second operand selects what to report instead of a configuration set, and the index
    // is read but not used.
    if (set == 16) REGset(reg, int32_t(CFGfontWord()));
    return;
  }
  if (set < 0 || set >= CONFIG_SETS || index < 0 || index >= CONFIG_ITEMS) return;
  const ConfigSet& c = Settings.ConfigSets[set];
  if (op == 17) REGset(reg, c.listA[index]);
  else if (op == 19) REGset(reg, c.listB[index]);
  else if (op == 18) REGwriteText(reg, c.texts[index]);
}

void CFGcmdSEKWaitSet(ArgCursor* cursor) {
  int32_t op = 0, value = 0, channels[4] = {-1, -1, -1, -1};
  SCRreadArgs(cursor, op, value, channels[0], channels[1], channels[2], channels[3]);
  if (SCRreplayGuard()) return;
  int32_t word = int32_t(VoiceSettings.VoiceWaitWord);
  // TXTapplyOp works on a signed word, so the unsigned setting is copied out and back around it.
  // The four channels are replaced whatever the op is.
  TXTapplyOp(op, word, value);
  VoiceSettings.VoiceWaitWord = uint32_t(word);
  std::copy(std::begin(channels), std::end(channels), VoiceSettings.VoiceChannels);
}

void CFGcmdGetAppInfo(ArgCursor* cursor) {
  int32_t reg = -1, count = 0, key = -1;
  SCRreadArgs(cursor, reg, count, key);
  if (SCRreplayGuard() || !validRegister(reg) || count < 1) return;
  // Number keys are tried first; a key that is neither number nor text leaves the registers as
  // they were.
  if (int32_t* number = APPinfoNumber(key)) {
    REGset(reg, *number);
    return;
  }
  const std::string* text = APPinfoText(key);
  if (!text) return;
  // The run of registers ends within the table.
  count = std::min(count, REG_COUNT - reg);
  // A register holds four bytes, so these are byte positions: reg 10 with count 2 gives base 40
  // and room 8.
  const int64_t base = int64_t(reg) * 4, room = int64_t(count) * 4;
  const size_t length = std::min(text->size(), size_t(APP_INFO_TEXT_MAX));
  if (int64_t(length) + 1 <= room) {
    for (size_t i = 0; i < length; ++i) REGsetByte(base + int64_t(i), uint8_t((*text)[i]));
    REGsetByte(base + int64_t(length), 0);
    return;
  }
  // One byte is held back for the terminator. Eight bytes of double-byte text in room 8 are cut at
  // 6, and the terminator goes to base + 6.
  const size_t cut = characterCut(text->data(), length, size_t(room - 1));
  for (size_t i = 0; i < cut; ++i) REGsetByte(base + int64_t(i), uint8_t((*text)[i]));
  // A double-byte character split by the run leaves its lead byte's place for the terminator.
  REGsetByte(cut == size_t(room - 1) ? base + room - 1 : base + int64_t(cut), 0);
}

void CFGcmdSetAppInfo(ArgCursor* cursor) {
  int32_t key = -1, reg = -1;
  SCRreadArgs(cursor, key, reg);
  if (SCRreplayGuard()) return;
  if (validRegister(reg)) {
    if (std::string* text = APPinfoText(key)) *text = registerText(reg);
    else if (int32_t* number = APPinfoNumber(key)) *number = REGget(reg);
  }
  // This runs even when the register was invalid; the title is then set again from the unchanged
  // text.
  if (key == 0) CFGsyncCaption();
}
