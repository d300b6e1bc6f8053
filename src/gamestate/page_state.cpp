// The page state block, the page start that fills it, and the music record it carries.
#include "gamestate/page_state.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "gamestate/file_registry.h"
#include "gamestate/global_data.h"
#include "gamestate/history.h"
#include "gamestate/page_index.h"
#include "gamestate/saves.h"
#include "host/diag.h"
#include "platform/files/paths.h"
#include "render/compositor.h"
#include "render/cursor_state.h"
#include "render/surface_commands.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "script/flow.h"
#include "script/input_state.h"
#include "script/slots.h"
#include "text/msg_commands.h"
#include "text/msg_keys.h"
#include "text/page_read.h"

// Keeps one page state block up to date so that a save always has the start of a page to return
// to. The page start command drives it: it resets the text page, notes the page in the history,
// copies the live game words into the block and then settles the skip, auto and hook handling. The
// snapshot and the history are taken by separate methods, because a page may refresh the history
// while an older snapshot stays. The music commands maintain the small record that the next
// snapshot copies.
PageHooksState PageHooks;
PageWordsState PageWords;

namespace {

PageState Block;

// The extension of a name, after its last dot past any folder; "" without one.
const char* extensionOf(const char* name) {
  const char* base = name;
  // A dot in a folder name must not count, so the search for the last dot starts after the last
  // separator.
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  const char* dot = std::strrchr(base, '.');
  return dot ? dot + 1 : "";
}

// The registered picture a surface's name part came from: an entry whose name begins with
// the name up to its dot and goes on with that dot and a BMP or FBX extension.
int32_t pictureKey(const char* picture) {
  size_t base = 0;
  while (base < SURFACE_NAME_PART_SIZE && picture[base] && picture[base] != '.') ++base;
  // Without a name part any entry starting with a dot would match, so an empty one gives 0,
  // meaning no key.
  if (base == 0) return 0;
  for (const FileRegistryEntry& e : FileRegistry.Entries) {
    // For "bg01" the entry "BG01.bmp" matches, while "bg012.bmp" does not, since its fifth
    // character is no dot.
    if (e.Key == 0 || strncasecmp(e.Name, picture, base) != 0 || e.Name[base] != '.') continue;
    const char* ext = e.Name + base + 1;
    if (!strcasecmp(ext, "bmp") || !strcasecmp(ext, "fbx")) return e.Key;
  }
  return 0;
}

void completeSurfaceKeys() {
  for (int32_t i = 0; i < RST_LIST_SIZE; ++i) {
    const int32_t surface = RestoreLists.Lists[RST_SURFACES][i] - 1;
    if (surface < 0 || surface >= SURFACE_NAME_ENTRIES) continue;
    for (int32_t k = 0; k < SURF_OP_RECORDS; ++k) {
      const SurfOpRecord& r = SurfOpLog.Records[i][k];
      // A record that has a key and nonzero first two words is complete. For the others the key is
      // looked up by the picture's name, and it stays as it is when there is no name or no match.
      if (SurfOpLog.FileKeys[i][k] != 0 && r.Words[0] != 0 && r.Words[1] != 0) continue;
      char name[SURFACE_NAME_PART_SIZE + 1] = {};
      // A name part may fill its field without a zero; the extra byte in the buffer ends it.
      std::memcpy(name, SurfaceNames.SurfaceNameTable[surface][k], SURFACE_NAME_PART_SIZE);
      if (!name[0]) continue;
      if (const int32_t key = pictureKey(name)) SurfOpLog.FileKeys[i][k] = static_cast<uint32_t>(key);
    }
  }
}

void saveCells(PageState& b) {
  for (int32_t i = 0; i < PAGE_CELL_ENTRIES; ++i) {
    PageCellEntry& e = b.cells[i];
    std::memset(&e, 0, sizeof e);
    const Cell* c = SCRcell(RestoreLists.Lists[RST_CELLS][i] - 1);
    if (!c || RestoreLists.Lists[RST_CELLS][i] <= 0) {
      // With everything else zero, source -1 marks an entry that the restore passes over.
      e.cell.source = -1;
      continue;
    }
    e.cell = *c;
    const ScriptSlot* s = SCRslot(c->scriptSlot);
    const int32_t index = SCRcellPc(*c);
    // Counters are stored as byte offsets: index 3 becomes 3 * PAGE_INSTRUCTION_BYTES. A cell
    // without a usable script or counter gets -1, which the restore takes as no script to start.
    e.cell.pc = (!s || s->isFree() || index < 0) ? -1 : index * PAGE_INSTRUCTION_BYTES;
    // The effect record travels with the cell, as the restore acquires a new handle and needs the
    // parameters to fill it.
    if (c->effectHandle != 0)
      if (const EffectRecord* r = EFPrecord(c->effectHandle)) e.effect = *r;
  }
}

void saveCallStacks(PageState& b) {
  std::memcpy(b.callStacks, Interp.CallStacks, sizeof b.callStacks);
  std::memcpy(b.callDepths, Interp.CallDepths, sizeof b.callDepths);
  // The saved main stack returns to this page start; the live stack never holds that frame.
  const int32_t depth = Interp.CallDepths[CALLSTACK_MAIN];
  // Writes one frame past the live depth, so that depth must be below CALLSTACK_DEPTH;
  // PAGEtakeSnapshot tests this before it changes the block.
  CallFrame& f = b.callStacks[CALLSTACK_MAIN][depth];
  std::memset(&f, 0, sizeof f);
  const ScriptSlot* s = SCRslot(Interp.CurScriptSlot);
  PAGEcopyText(f.name, sizeof f.name, s && !s->isFree() ? s->fileName : Interp.CurScriptName);
  f.offset = PageWords.PageStartOffset;
  b.callDepths[CALLSTACK_MAIN] = depth + 1;
}

void saveText(PageState& b) {
  std::memcpy(b.msgWindows, Text.MsgWindowTable, sizeof b.msgWindows);
  std::memcpy(b.msgHideList, MsgHide.MsgHideList, sizeof b.msgHideList);
  b.msgHideWords[0] = MsgHide.MsgHideCount;
  b.msgHideWords[1] = MsgHide.MsgHideRequest;
  b.msgHideWords[2] = MsgHide.MsgShowRequest;
  b.msgHideWords[3] = Engine.MsgHideState;
  b.msgHideWords[4] = MsgHide.SavedTextScaleLock;
  std::memcpy(b.faceConv, Text.FaceConvTable, sizeof b.faceConv);
  std::memset(b.cursorFile, 0, sizeof b.cursorFile);
  PAGEcopyText(b.cursorFile, sizeof b.cursorFile, Cursor.CursorFile);
  b.cursorForced = Cursor.CursorForced;
  // Only whether a cursor handle existed is stored, not its value.
  b.cursorHandle = Cursor.CursorHandle ? 1 : 0;
  std::memcpy(b.restoreRect, PageWords.RestoreRect, sizeof b.restoreRect);
  b.overlayMerge = Compositor.OverlayMerge;
  b.textRestoreWord = Text.RestoreWord;
}

bool hookMatches(uint32_t flags) {
  // The register values line up with the top byte of the page flags: a value of 2 tests
  // 0x02000000. One shared bit is enough to match, and one bit of the mask register is enough to
  // stop it.
  const uint32_t want = static_cast<uint32_t>(REGget(REG_PAGE_HOOK)) << 24;
  const uint32_t refuse = static_cast<uint32_t>(REGget(REG_PAGE_HOOK_MASK)) << 24;
  return REGget(REG_PAGE_HOOK) != 0 && (flags & want) && !(flags & refuse);
}

// Sends the running thread into the page hook; its return frame is pushed only when the
// label is there, so a missing label leaves the stack as it was.
void runPageHook() {
  const int32_t stack = SCRcallStackOf(SCRthreadId());
  if (Interp.CallDepths[stack] >= CALLSTACK_DEPTH) {
    SCRerrorBox("Call stack over.\n");
    Interp.StepFlags |= STEP_FATAL;
    return;
  }
  CallFrame frame{};
  const ScriptSlot* here = SCRslot(Interp.CurScriptSlot);
  PAGEcopyText(frame.name, sizeof frame.name, here && !here->isFree() ? here->fileName : Interp.CurScriptName);
  // The hook returns to the statement after the page start. The frame is built before the running
  // slot changes, as it must name the script being left.
  frame.offset = Interp.NextPc * PAGE_INSTRUCTION_BYTES;
  int32_t slot = 0;
  const int32_t pc = SCRfindExtLabel(&slot, -1, PageWords.HookFile, PageWords.HookLabel, 1);
  const ScriptSlot* s = SCRslot(slot);
  if (pc < 0 || !s) return;
  Interp.CallStacks[stack][Interp.CallDepths[stack]++] = frame;
  if (Cell* c = SCRthreadCell()) {
    PAGEcopyText(c->scriptName, sizeof c->scriptName, s->baseName);
    c->scriptSlot = slot;
  }
  Interp.CurScriptSlot = slot;
  Interp.StatementPc = pc;
  Interp.StepFlags |= STEP_JUMP;
}

void dropCancelKeys(uint32_t cancel, uint32_t mode, uint32_t active, int32_t maskIndex) {
  Engine.EngineFlags &= ~(cancel | mode | active | ENG_KEY_HELD);
  // Takes the keys of this mask out of all five button words, so they no longer count as pressed
  // on the new page.
  const uint32_t m = ~MsgKeys.MsgKeyMasks[maskIndex];
  Input.BtnPressed &= m;
  Input.BtnReleased &= m;
  Input.BtnHeld &= m;
  Input.BtnRepeat &= m;
  Input.BtnRepeatSlow &= m;
}

}  // namespace

PageState& PageBlock = Block;

// Cuts the text to fit and always writes the final zero, so capacity must be at least 1. A null
// text gives an empty string.
void PAGEcopyText(char* out, size_t capacity, const char* text) {
  size_t n = 0;
  if (text)
    for (; n + 1 < capacity && text[n]; ++n) out[n] = text[n];
  out[n] = 0;
}

void PAGEresetBlock() { std::memset(static_cast<void*>(&Block), 0, sizeof Block); }

uint32_t PAGEflagsOf(int32_t page) {
  // A page outside the index has no flags of its own, but the mode flags still apply.
  if (page < 0 || page >= static_cast<int32_t>(PAGE_COUNT)) return PageWords.PageModeFlags;
  return static_cast<uint32_t>(PageIndex.PageFlags[page]) | PageWords.PageModeFlags;
}

bool PAGEcurrentFlags(uint32_t* flags) {
  // Between pages the result is false and the caller's flags are left untouched.
  if (PageWords.CurPageEntry == -1) return false;
  if (flags) *flags = PAGEflagsOf(static_cast<int32_t>(static_cast<uint32_t>(PageWords.CurPageEntry) & HIST_PAGE_MASK));
  return true;
}

int32_t PAGErunningScriptKey() {
  const char* name = Interp.CurScriptName;
  const ScriptSlot* s = SCRslot(Interp.CurScriptSlot);
  if (s && !s->isFree() && s->fileName[0]) name = s->fileName;
  name = SCRbaseName(name);
  const char* dot = std::strrchr(name, '.');
  if (!dot) return 0;
  // The dot is part of the comparison: "main." finds "main.gks" but not "main2.gks", and the
  // entry's extension does not matter.
  const size_t n = static_cast<size_t>(dot - name) + 1;
  for (const FileRegistryEntry& e : FileRegistry.Entries)
    if (e.Key != 0 && strncasecmp(e.Name, name, n) == 0) return e.Key;
  return 0;
}

int32_t PAGEstatementOffset() { return Interp.StatementPc < 0 ? 0 : Interp.StatementPc * PAGE_INSTRUCTION_BYTES; }

int PAGEtakeSnapshot() {
  // The saved main stack needs room for the frame back to this page.
  if (Interp.CallDepths[CALLSTACK_MAIN] < 0 || Interp.CallDepths[CALLSTACK_MAIN] >= CALLSTACK_DEPTH) {
    DIAGreport("page", "the main call stack is full; no page state taken");
    return 0;
  }
  PageState& b = Block;
  b.music = Sound.pageMusic;
  // Must run before the log is copied, because it fills in missing file keys in the live log.
  completeSurfaceKeys();
  std::memcpy(&b.surfOps, &SurfOpLog, sizeof b.surfOps);
  saveCells(b);
  // An area whose save hook is not set keeps the bytes already in the block.
  if (PageHooks.Chip.save) PageHooks.Chip.save(b.chip);
  b.pageStartOffset = PageWords.PageStartOffset;
  b.histTag = Text.PageKind;
  b.curPageEntry = PageWords.CurPageEntry;
  saveText(b);
  if (PageHooks.Menu.save) PageHooks.Menu.save(b.menu);
  saveCallStacks(b);
  std::memcpy(b.registers, Registers.RegisterFile, sizeof b.registers);
  if (PageHooks.Events.save) PageHooks.Events.save(b.events);
  b.thumbSource = PageWords.ThumbSource;
  if (PageHooks.MakeThumbnail) PageHooks.MakeThumbnail(b.thumbSource, b.thumbnail);
  PageWords.PageSnapshotTaken = 1;
  return 1;
}

void PAGEtakeHistory() {
  PageState& b = Block;
  std::memcpy(b.histEntries, History.Entries, sizeof b.histEntries);
  std::memcpy(b.histChoices, History.Choices, sizeof b.histChoices);
  b.histCount = History.Count;
}

void PAGEresetTextPage(bool carryOver) {
  if (carryOver) {
    // A carried-over page keeps its line positions and most of its text flags; otherwise text
    // starts again from the first line position.
    Text.PageTextFlags = (Text.PageTextFlags & ~0xE0u) | 0x10u;
  } else {
    Text.PageTextFlags = 1;
    Text.LinePos[0] = Text.LinePos[1] = 0;
  }
  Text.PageVoiceRecorded = 0;
}

// ---- music record ----

int32_t PAGErecordMusic(const char* name, int32_t channel, int32_t loopStart, int32_t loopEnd, int32_t left,
                        int32_t right) {
  if (!name || !name[0]) return 0;
  char work[SND_NAME_MAX];
  const int32_t level = Sound.levels.musicLevel;
  // The resolver reports a name it cannot find.
  if (SNDresolve(name, level, work, sizeof work) == SND_KIND_NONE) return 0;
  const char* ext = extensionOf(work);
  int32_t kind = !strcasecmp(ext, "ogg")   ? SND_KIND_OGG
                 : !strcasecmp(ext, "WAV") ? SND_KIND_WAV
                 : !strcasecmp(ext, "MID") ? SND_KIND_MID
                 : !strcasecmp(ext, "DA")  ? SND_KIND_DA
                                           : SND_KIND_NONE;
  if (kind == SND_KIND_NONE) return 0;
  MusicRecord& m = Sound.music;
  // Compares with the record as it was before this call, since asking for the same music again
  // must not change its kind.
  const bool same = m.musicKind == kind && strcasecmp(m.musicName, work) == 0;
  if (kind == SND_KIND_MID && level >= kind && !same) {
    char* e = const_cast<char*>(extensionOf(work));
    PAGEcopyText(e, sizeof work - static_cast<size_t>(e - work), "DA");
    kind = SND_KIND_DA;
  }
  // The name and kind may just have been changed to DA, so the comparison is made afresh. A newly
  // chosen DA name loses its extension here, and the kind becomes SND_KIND_NONE.
  if (kind == SND_KIND_DA && level >= kind && !(m.musicKind == kind && strcasecmp(m.musicName, work) == 0)) {
    char* e = const_cast<char*>(extensionOf(work));
    if (e > work && e[-1] == '.') e[-1] = 0;
    kind = SND_KIND_NONE;
  }
  PAGEcopyText(m.musicName, sizeof m.musicName, work);
  m.musicKind = kind;
  // The parameters are stored under the final kind, after the changes above.
  m.musicParams[kind] = SoundParams{channel, loopStart, loopEnd, left, right};
  const int32_t key = FREGfindKeyByBase(work);
  // Without a registered file the page record is emptied, so a snapshot never carries music that
  // has no key.
  Sound.pageMusic = key ? PageMusicRecord{key, kind, channel, loopStart, loopEnd, left, right} : PageMusicRecord{};
  return kind;
}

int32_t PAGEclearMusicRecord() {
  // Only the page's record is cleared. Sound.music stays, and the returned kind is read from the
  // extension of its name.
  const char* ext = extensionOf(Sound.music.musicName);
  Sound.pageMusic = PageMusicRecord{};
  if (!strcasecmp(ext, "ogg")) return SND_KIND_OGG;
  if (!strcasecmp(ext, "WAV")) return SND_KIND_WAV;
  if (!strcasecmp(ext, "MID")) return SND_KIND_MID;
  if (!strcasecmp(ext, "DA")) return SND_KIND_DA;
  return SND_KIND_NONE;
}

// ---- script commands ----

void PAGErunPageStart(ArgCursor* cursor) {
  int32_t page = 0;
  SCRreadArgs(cursor, page);
  SCRskipRest(cursor);
  const bool known = page >= 0 && page < static_cast<int32_t>(PAGE_COUNT);
  const uint32_t indexFlags = known ? static_cast<uint32_t>(PageIndex.PageFlags[page]) : 0;
  // Done before the replay guard and the range test, so the text page is reset in those cases too.
  PAGEresetTextPage(indexFlags & PAGE_NO_SNAPSHOT);
  if (SCRreplayGuard()) return;
  if (!known) {
    DIAGreport("page", "IPageStart of page %d outside 0..%u ignored", page, PAGE_COUNT - 1);
    return;
  }

  PageWords.PageStartOffset = PAGEstatementOffset();
  // The page kind goes above the 28 bits of the page number: page 12 of kind 2 gives 0x2000000C.
  PageWords.CurPageEntry = static_cast<int32_t>(static_cast<uint32_t>(page) | (static_cast<uint32_t>(Text.PageKind) << 28));
  const uint32_t flags = indexFlags | PageWords.PageModeFlags;

  // The page is appended before the history is copied, so the saved count includes it; the restore
  // relies on that when it takes one entry off.
  if (!(flags & PAGE_NO_HISTORY))
    if (const int32_t key = PAGErunningScriptKey()) HSTappendPage(static_cast<uint32_t>(PageWords.CurPageEntry), key);

  if (!(flags & (PAGE_NO_SNAPSHOT | PAGE_NO_STATE))) PAGEtakeSnapshot();
  // Also runs for a page with PAGE_NO_SNAPSHOT alone: the block then keeps its earlier page start
  // but gets the current history.
  if (!(flags & PAGE_NO_STATE)) PAGEtakeHistory();

  if (SAVringPushedFlag() == -1) SAVsetRingPushedFlag(1);
  else if (!(indexFlags & PAGE_NO_SNAPSHOT)) SAVsetRingPushedFlag(0);

  if (Engine.EngineFlags & ENG_AUTO_CANCEL) dropCancelKeys(ENG_AUTO_CANCEL, ENG_AUTO_MODE, ENG_AUTO_ACTIVE, MSGKEY_AUTO_CANCEL);
  if (Engine.EngineFlags & ENG_SKIP_CANCEL) dropCancelKeys(ENG_SKIP_CANCEL, ENG_SKIP_MODE, ENG_SKIP_ACTIVE, MSGKEY_SKIP_CANCEL);

  PageWords.PrevPageWasRead = PageReadFlag;
  PageReadFlag = SAVisPageRead(page);
  // Skipping stops at an unread page unless ENG_SKIP_UNREAD is set and the page before was unread
  // too. Coming from a read page, it stops even with that flag.
  if (!PageReadFlag && (!(Engine.EngineFlags & ENG_SKIP_UNREAD) || PageWords.PrevPageWasRead))
    Engine.EngineFlags &= ~(ENG_SKIP_MODE | ENG_SKIP_ACTIVE);

  PageWords.AutoWaitElapsed = 0;
  // Comes last because the hook changes the running slot and counter, which the steps above still
  // need to describe this page.
  if (hookMatches(flags)) runPageHook();
}

void PAGErunMPlay(ArgCursor* cursor) {
  int32_t channel = 0, loopStart = 0, loopEnd = 0, left = 0, right = 0;
  char file[SND_NAME_MAX] = {};
  SCRreadArgs(cursor, channel, SCRtext(file), loopStart, loopEnd, left, right);
  // The arguments are read before the guard, so the cursor has moved past them either way. Beyond
  // that the command only records the music and makes no play call itself.
  if (SCRreplayGuard()) return;
  PAGErecordMusic(file, channel, loopStart, loopEnd, left, right);
}

void PAGErunMStop(ArgCursor* cursor) {
  SCRskipRest(cursor);
  if (SCRreplayGuard()) return;
  PAGEclearMusicRecord();
}
