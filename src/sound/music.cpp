// Music and master volumes: one music at a time, as an Ogg stream or a WAV static buffer.
#include <cstring>
#include <strings.h>

#include "script/register_file.h"
#include "sound/dsl.h"
#include "sound/ogg_stream.h"
#include "sound/sound.h"
#include "sound/sound_io.h"

// Resolves a music name to a file and a kind, then works down from Ogg through WAV to the kinds
// that make no sound, as far as the music level allows, and writes the outcome to Sound.music and
// Sound.pageMusic. The stop clears that record, so it comes before a new piece is opened and the
// recording comes last. Rows keep volumes as requested, before the master is applied, which lets a
// master change or a restart compute the output again from them.
int32_t (*SNDmusicKeyHook)(const char* name) = nullptr;

namespace {

bool validChannel(int ch) { return ch >= 0 && ch < SND_CHANNELS; }

// Returns a pointer into path itself, which setExt writes through. Only a dot in the file part
// counts: "a.b\song" gives the empty end of the string, and so does a path whose only dot is its
// first character.
const char* extOf(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == ':') name = p + 1;
  const char* dot = std::strrchr(name, '.');
  return dot && dot != path ? dot + 1 : path + std::strlen(path);
}

// Replaces the extension in place, adding a dot first if there is none. An empty ext leaves the
// dot: "song.ogg" becomes "song.", and a later call reuses that dot, giving "song.WAV".
void setExt(char* work, size_t cap, const char* ext) {
  if (!work[0]) return;
  char* e = const_cast<char*>(extOf(work));
  if (!(e > work && e[-1] == '.')) {
    const size_t n = std::strlen(work);
    // The dot and its terminator need two bytes past the name; without them the name stays as it
    // was.
    if (n + 1 >= cap) return;
    work[n] = '.';
    work[n + 1] = 0;
    e = work + n + 1;
  }
  std::snprintf(e, cap - static_cast<size_t>(e - work), "%s", ext);
}

void scaled(int32_t left, int32_t right, int32_t& sl, int32_t& sr) {
  // Percent of a percent, in whole numbers: a master of 80 and a left of 50 give 40.
  sl = Sound.levels.bgmMaster[0] * left / 100;
  sr = Sound.levels.bgmMaster[1] * right / 100;
}

// The registry entry of the music: the first used entry whose name begins with the music's
// name without its extension.
void registryLink(int channel, const SoundParams* row) {
  PageMusicRecord& pm = Sound.pageMusic;
  const int32_t key = SNDmusicKeyHook ? SNDmusicKeyHook(Sound.music.musicName) : 0;
  // No hook or no entry clears the whole page record, so registryKey != 0 elsewhere means that the
  // record follows this music.
  if (key == 0) {
    pm = PageMusicRecord{};
    return;
  }
  pm.registryKey = key;
  pm.kind = Sound.music.musicKind;
  pm.channel = channel;
  // A load has no row, so the loop points and volumes already in the page record stay.
  if (row) {
    pm.loopStart = row->loopStart;
    pm.loopEnd = row->loopEnd;
    pm.left = row->left;
    pm.right = row->right;
  }
}

void recordMusic(const char* work, int32_t kind, int channel, const SoundParams* row) {
  MusicRecord& m = Sound.music;
  std::snprintf(m.musicName, sizeof m.musicName, "%s", work);
  m.musicKind = kind;
  if (row) m.musicParams[kind] = *row;
  else m.musicParams[kind].channel = channel;
  // Comes after the name and kind are stored, because registryLink reads both from Sound.music.
  registryLink(channel, row);
}

bool sameMusic(int32_t kind, const char* work) {
  return Sound.music.musicKind == kind && strcasecmp(Sound.music.musicName, work) == 0;
}

// Kinds 2 and 1 of every music function: found but never played.
int32_t lowerKinds(char* work, size_t cap, int32_t kind, int32_t level) {
  // At level 2 or more a MID drops through both steps: "song.MID" becomes "song.DA", then "song."
  // with no kind. At level 1 a MID is returned unchanged.
  if (kind == SND_KIND_MID && level >= 2) {
    SNDstopMusic(0);
    setExt(work, cap, "DA");
    kind = SND_KIND_DA;
  }
  if (kind == SND_KIND_DA && level >= 1) {
    SNDstopMusic(0);
    setExt(work, cap, "");
    kind = SND_KIND_NONE;
  }
  return kind;
}

// Plays the music's file on channel with the row's loop points and volumes; the kind that plays.
int32_t startPiece(char* work, size_t cap, int32_t level, const SoundParams& row) {
  int32_t sl, sr;
  scaled(row.left, row.right, sl, sr);
  // Each try sets its own extension in work, so on success work names the file that plays. Level 4
  // falls back from Ogg to WAV; level 3 starts at WAV.
  if (level == 4) {
    setExt(work, cap, "ogg");
    if (OGSfileExists(work) && OGSopen(row.channel, work) &&
        OGSplay(row.channel, work, row.loopStart, row.loopEnd, sl, sr))
      return SND_KIND_OGG;
  }
  if (level == 3 || level == 4) {
    setExt(work, cap, "WAV");
    if (SNDdataExists(work) && DSLloadTable(row.channel, work) &&
        SNDplayStatic(row.channel, row.loopStart, row.loopEnd, sl, sr))
      return SND_KIND_WAV;
  }
  return SND_KIND_NONE;
}

}  // namespace

int SNDmusicChannel() {
  const MusicRecord& m = Sound.music;
  if (m.musicKind <= 0 || m.musicKind > 4) return -1;
  return m.musicParams[m.musicKind].channel;
}

// Picks the player by the recorded name's extension, not by musicKind, and takes the channel from
// that kind's row; the argument is not used. Returns the kind it found, after clearing the name,
// the kind, that row and the page record.
int32_t SNDstopMusic(int) {
  MusicRecord& m = Sound.music;
  const char* ext = extOf(m.musicName);
  int32_t kind = SND_KIND_NONE;
  if (!strcasecmp(ext, "ogg")) {
    OGSstop(m.musicParams[SND_KIND_OGG].channel);
    kind = SND_KIND_OGG;
  } else if (!strcasecmp(ext, "WAV")) {
    DSLstop(m.musicParams[SND_KIND_WAV].channel);
    kind = SND_KIND_WAV;
  } else if (!strcasecmp(ext, "MID")) {
    kind = SND_KIND_MID;
  } else if (!strcasecmp(ext, "DA")) {
    kind = SND_KIND_DA;
  }
  m.musicName[0] = 0;
  m.musicKind = 0;
  m.musicParams[kind] = SoundParams{};
  Sound.pageMusic = PageMusicRecord{};
  return kind;
}

int32_t SNDloadMusic(const char* name, int channel) {
  if (!validChannel(channel)) return 0;
  char work[SND_NAME_MAX];
  const int32_t level = Sound.levels.musicLevel;
  int32_t kind = SNDresolve(name, level, work, sizeof work);
  if (kind == SND_KIND_NONE) return 0;
  bool loaded = false;
  // At level 0 nothing is stopped or opened; the resolved name and kind are only recorded.
  if (level != 0) {
    if (kind == SND_KIND_OGG && level >= 4) {
      SNDstopMusic(channel);
      loaded = OGSopen(channel, work) != 0;
      // A failed open renames the piece and lets the next block try it: at level 4 a failed Ogg is
      // tried as WAV, then passes as MID to lowerKinds.
      if (!loaded) {
        setExt(work, sizeof work, "WAV");
        kind = SND_KIND_WAV;
      }
    }
    if (!loaded && kind == SND_KIND_WAV && level >= 3) {
      SNDstopMusic(channel);
      loaded = DSLloadTable(channel, work) != 0;
      if (!loaded) {
        setExt(work, sizeof work, "MID");
        kind = SND_KIND_MID;
      }
    }
    if (!loaded) kind = lowerKinds(work, sizeof work, kind, level);
  }
  // The null row stores only the channel; loop points and volumes come with the play call.
  recordMusic(work, kind, channel, nullptr);
  return kind;
}

namespace {

// With fresh set, the file is opened here and a piece already recorded under the same kind and
// name is left running. Without it, the channel must already hold the piece, and the piece starts
// again even if it is the recorded one.
int32_t playMusic(const char* name, int channel, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right,
                  bool fresh) {
  if (!validChannel(channel)) return 0;
  char work[SND_NAME_MAX];
  int32_t kind = SNDresolve(name, Sound.levels.musicLevel, work, sizeof work);
  if (kind == SND_KIND_NONE) return 0;
  int32_t sl, sr;
  scaled(left, right, sl, sr);
  // The row takes the unscaled volumes; sl and sr go only to the player.
  const SoundParams row{channel, loopStart, loopEnd, left, right};
  const bool looping = loopStart >= 0;
  bool playing = false;
  if (Sound.levels.musicLevel != 0) {
    if (kind == SND_KIND_OGG && Sound.levels.musicLevel >= 4) {
      if (fresh && sameMusic(kind, work)) {
        playing = true;  // the same piece goes on undisturbed
      } else {
        SNDstopMusic(channel);
        playing = (!fresh || OGSopen(channel, work)) && OGSplay(channel, work, loopStart, loopEnd, sl, sr);
      }
      if (!playing) {
        setExt(work, sizeof work, "WAV");
        kind = SND_KIND_WAV;
      }
    }
    if (!playing && kind == SND_KIND_WAV && Sound.levels.musicLevel >= 3) {
      if (fresh && sameMusic(kind, work)) {
        playing = true;
      } else {
        SNDstopMusic(channel);
        playing = (!fresh || DSLloadTable(channel, work)) && SNDplayStatic(channel, loopStart, loopEnd, sl, sr);
        (void)looping;
      }
      if (!playing) {
        setExt(work, sizeof work, "MID");
        kind = SND_KIND_MID;
      }
    }
    if (!playing) kind = lowerKinds(work, sizeof work, kind, Sound.levels.musicLevel);
  }
  recordMusic(work, kind, channel, &row);
  return kind;
}

}  // namespace

int32_t SNDplayLoadedMusic(const char* name, int channel, int32_t loopStart, int32_t loopEnd, int32_t left,
                           int32_t right) {
  return playMusic(name, channel, loopStart, loopEnd, left, right, false);
}

int32_t SNDplayMusic(const char* name, int channel, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right) {
  if (!name) return 0;
  return playMusic(name, channel, loopStart, loopEnd, left, right, true);
}

// The channel only selects the master volumes; the output goes to the recorded music's own
// channel. Low bits of 1 make left and right percentages of the row, and the top bit stores the
// result. With a row of 80, a request of 50 and a master of 50, the row value becomes 40 and 20 is
// sent.
int SNDsetMusicVolume(int channel, int32_t left, int32_t right, uint32_t mode) {
  MusicRecord& m = Sound.music;
  const int32_t kind = m.musicKind >= 0 && m.musicKind <= 4 ? m.musicKind : 0;
  SoundParams& row = m.musicParams[kind];
  const int32_t* masters = channel == SNDmusicChannel()  ? Sound.levels.bgmMaster
                           : SNDisSeName(m.musicName) ? Sound.levels.seMaster
                                                        : Sound.levels.voiceMaster;
  if ((mode & 0xF) == 1) {
    left = row.left * left / 100;
    right = row.right * right / 100;
  }
  const int32_t sl = masters[0] * left / 100, sr = masters[1] * right / 100;
  if (kind == SND_KIND_WAV) SNDapplyVolume(row.channel, sl, sr);
  else if (kind == SND_KIND_OGG) OGSsetVolume(m.musicParams[SND_KIND_OGG].channel, sl, sr);
  if (mode & 0x80000000u) {
    // Stored before the master is applied, or the next master change would scale it twice.
    // Relative calls that store add up: 50 percent twice takes 80 to 40, then 20.
    row.left = left;
    row.right = right;
    if (Sound.pageMusic.registryKey != 0) {
      Sound.pageMusic.left = left;
      Sound.pageMusic.right = right;
    }
  }
  return 1;
}

namespace {

void reapplyGroup(bool seGroup) {
  const int music = SNDmusicChannel();
  for (int ch = 0; ch < SND_CHANNELS; ++ch) {
    const PcmChannel& p = Sound.pcm[ch];
    // The music's channel is skipped because its volume follows bgmMaster. With no music the
    // number is -1 and matches no channel.
    if (!p.pcmName[0] || ch == music) continue;
    if ((SNDisSeName(p.pcmName) != 0) != seGroup) continue;
    SNDsetChannelVolume(ch, 100, 100, 1);
  }
}

}  // namespace

int SNDsetSeVolume(int32_t left, int32_t right) {
  Sound.levels.seMaster[0] = left;
  Sound.levels.seMaster[1] = right;
  reapplyGroup(true);
  return 1;
}

int SNDsetVoiceVolume(int32_t left, int32_t right) {
  Sound.levels.voiceMaster[0] = left;
  Sound.levels.voiceMaster[1] = right;
  reapplyGroup(false);
  return 1;
}

int SNDsetBgmVolume(int32_t left, int32_t right) {
  Sound.levels.bgmMaster[0] = left;
  Sound.levels.bgmMaster[1] = right;
  // 100 percent of the stored row, not saved back, so the new master is applied to the volumes as
  // requested. The master must already be set, since SNDsetMusicVolume reads it.
  if (Sound.music.musicName[0]) SNDsetMusicVolume(SNDmusicChannel(), 100, 100, 1);
  return 1;
}

// Stops the player directly: SNDstopMusic would erase the name and row needed to start the piece
// again.
void SNDrestartMusic() {
  MusicRecord& m = Sound.music;
  // The piece that was playing, on its own channel with its own loop points and volumes.
  const int32_t oldKind = m.musicKind >= 0 && m.musicKind <= 4 ? m.musicKind : 0;
  const SoundParams row = m.musicParams[oldKind];
  const char* ext = extOf(m.musicName);
  if (!strcasecmp(ext, "ogg")) OGSstop(m.musicParams[SND_KIND_OGG].channel);
  else if (!strcasecmp(ext, "WAV")) DSLstop(m.musicParams[SND_KIND_WAV].channel);
  if (!m.musicName[0]) return;
  const int32_t level = Sound.levels.musicLevel;
  char work[SND_NAME_MAX];
  std::snprintf(work, sizeof work, "%s", m.musicName);
  int32_t kind = SND_KIND_NONE;
  if (oldKind != SND_KIND_NONE && validChannel(row.channel)) kind = startPiece(work, sizeof work, level, row);
  if (kind == SND_KIND_NONE) {
    setExt(work, sizeof work, "");
    // Reported before the name is overwritten below, so the message shows the full old name.
    if (level >= 1) SNDdiag("music \"%s\" not found", m.musicName);
  }
  std::snprintf(m.musicName, sizeof m.musicName, "%s", work);
  // If nothing plays, the name loses its extension but the kind and row stay, so a later restart
  // at a higher level can still find the piece. If another kind plays, say WAV in place of Ogg,
  // the row moves to it and the old one is cleared.
  if (kind != SND_KIND_NONE && kind != oldKind) {
    m.musicParams[kind] = row;
    m.musicParams[oldKind] = SoundParams{};
    m.musicKind = kind;
    if (Sound.pageMusic.registryKey != 0) Sound.pageMusic.kind = kind;
  }
}

// Writes -1 when there is no music; for MID and DA the register keeps its old value.
void SNDgetMusicPosition(int32_t channel, int32_t reg) {
  if (!validChannel(channel) || reg < 0) return;
  const int32_t kind = Sound.music.musicKind;
  if (kind == SND_KIND_NONE) REGset(reg, -1);
  else if (kind == SND_KIND_WAV) REGset(reg, DSLgetPosition(channel));
  else if (kind == SND_KIND_OGG) REGset(reg, OGSgetPosition(channel));
}

int32_t SNDloadMusicCommand(int channel, const char* name, int32_t loopStart, int32_t loopEnd) {
  const int32_t kind = SNDloadMusic(name, channel);
  // Tests the recorded kind, not the requested one, because the load may have fallen back from Ogg
  // to WAV. The loop points go to the stream only; the load stores none in the row.
  if (Sound.music.musicKind == SND_KIND_OGG) OGSsetLoop(channel, loopStart, loopEnd);
  return kind;
}
