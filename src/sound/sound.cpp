// PCM sound channels, the format ladder, sound groups and levels.
#include "sound/sound.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "text/page_read.h"
#include "script/register_file.h"
#include "host/codepage.h"
#include "text/voice_settings.h"
#include "sound/dsl.h"
#include "sound/movie.h"
#include "sound/ogg_stream.h"
#include "sound/sound_io.h"

// Turns a sound name into a file and a kind, then plays or loads it on a channel by going down a
// ladder: Ogg, WAV, MIDI, CD audio. SNDresolve picks the starting rung, the group's level limits
// which rungs may be tried, and each failure changes the extension and moves one rung down. The
// outcome is recorded in Sound.pcm, which the stop, volume and position calls read to choose
// between the static buffer and the stream. Sound.levels holds the levels and master volumes for
// effects, voices and music.
SoundState Sound;

namespace {

bool validChannel(int ch) { return ch >= 0 && ch < SND_CHANNELS; }


// Offset of the file-name part: after the last backslash or colon, double-byte aware.
size_t nameOffset(const char* path) {
  size_t start = 0;
  for (size_t i = 0; path[i];) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // The second byte of a double-byte character can have the value of a backslash, as in
    // Shift-JIS, so the pair is skipped whole. The check on the next byte keeps a lone lead byte
    // at the end from carrying the index past the terminator.
    if (HOSTisLeadByte(c) && path[i + 1]) {
      i += 2;
      continue;
    }
    if (c == '\\' || c == ':') start = i + 1;
    ++i;
  }
  return start;
}

// Offset just after the last dot of the file-name part (not its first character), or the
// offset of the terminating zero.
size_t extOffset(const char* path) {
  const size_t name = nameOffset(path);
  size_t dot = 0;
  bool found = false;
  for (size_t i = name; path[i];) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (HOSTisLeadByte(c) && path[i + 1]) {
      i += 2;
      continue;
    }
    // The last dot wins: "a.b.ogg" gives offset 4. Only index 0 of the whole path is barred, so
    // ".ogg" counts as having no extension.
    if (c == '.' && i > 0) {
      dot = i;
      found = true;
    }
    ++i;
  }
  return found ? dot + 1 : std::strlen(path);
}

// Replaces the extension; a name without one gets a "." first, an empty name gets none.
void setExt(char* work, uint32_t cap, const char* ext) {
  if (!work[0]) return;
  size_t e = extOffset(work);
  if (!(e > 0 && work[e - 1] == '.' && e <= std::strlen(work))) {
    e = std::strlen(work);
    // The dot and the terminator both need room; without it the name stays as it was.
    if (e + 1 >= cap) return;
    work[e++] = '.';
  }
  std::snprintf(work + e, cap - e, "%s", ext);
}

int32_t kindOfExt(const char* work) {
  const char* ext = work + extOffset(work);
  if (!strcasecmp(ext, "ogg")) return SND_KIND_OGG;
  if (!strcasecmp(ext, "WAV")) return SND_KIND_WAV;
  if (!strcasecmp(ext, "MID")) return SND_KIND_MID;
  if (!strcasecmp(ext, "DA")) return SND_KIND_DA;
  return SND_KIND_NONE;
}

// The ladder's last rungs: MIDI and CD audio are found but never played, so a sound that gets
// there ends with no kind. A sound that loaded or played stopped at a higher rung.
int32_t lowerKinds(int channel, char* work, uint32_t cap, int32_t kind, int32_t level) {
  // Both steps can run in one call: at level 2 or more "x.MID" becomes "x.DA" and then "x.", with
  // no kind. A kind the level does not reach comes back unchanged.
  if (kind == SND_KIND_MID && level >= 2) {
    SNDstopChannel(channel);
    setExt(work, cap, "DA");
    kind = SND_KIND_DA;
  }
  if (kind == SND_KIND_DA && level >= 1) {
    SNDstopChannel(channel);
    setExt(work, cap, "");
    kind = SND_KIND_NONE;
  }
  return kind;
}

// Level 0 lets every kind be found: the play and load calls then skip the ladder but still record
// the sound.
bool admits(int32_t level, int32_t kind) { return level == 0 || level >= kind; }

bool tryCandidates(char* work, uint32_t cap, int32_t level) {
  setExt(work, cap, "ogg");
  if (admits(level, SND_KIND_OGG) && OGSfileExists(work)) return true;
  setExt(work, cap, "WAV");
  if (admits(level, SND_KIND_WAV) && SNDdataExists(work)) return true;
  setExt(work, cap, "MID");
  if (admits(level, SND_KIND_MID) && SNDdataExists(work)) return true;
  // On failure work is left with this extension, so SNDresolve writes the name afresh before going
  // on.
  setExt(work, cap, "DA");
  return false;
}

const int32_t* mastersFor(const char* name) {
  return SNDisSeName(name) ? Sound.levels.seMaster : Sound.levels.voiceMaster;
}

int32_t levelFor(const char* name) { return SNDisSeName(name) ? Sound.levels.seLevel : Sound.levels.voiceLevel; }

// Levels are percentages and the division truncates: a master of 55 with a left of 33 gives 18.
void scale(const int32_t* masters, int32_t left, int32_t right, int32_t& sl, int32_t& sr) {
  sl = masters[0] * left / 100;
  sr = masters[1] * right / 100;
}

// The stream pair exists only while decoding and is closed on failure too. The decoded sound stays
// in the channel's static buffer, which is why the caller can start it with DSLplay afterwards.
int decodeOggInto(int channel, const char* work) {
  const int ok = OGSopen(channel, work) && OGSdecodeToBuffer(channel) == 1;
  OGSclose(channel);
  return ok;
}

// With whole set, the full row for this kind is replaced; otherwise only its channel number is
// written, as a load has no volumes or loop points to give.
void record(int channel, const char* work, int32_t kind, const SoundParams& row, bool whole) {
  PcmChannel& p = Sound.pcm[channel];
  std::snprintf(p.pcmName, sizeof p.pcmName, "%s", work);
  p.pcmKind = kind;
  if (whole) p.pcmParams[kind] = row;
  else p.pcmParams[kind].channel = channel;
}

// A text held in registers from reg on, four bytes each.
void registerText(int32_t reg, int32_t count, char* out, size_t cap) {
  size_t n = 0;
  for (int32_t r = reg; r < reg + count && n + 1 < cap; ++r) {
    const uint32_t v = static_cast<uint32_t>(REGget(r));
    // The lowest byte comes first: a register holding 0x4553 yields "SE" and then two zero bytes,
    // which end the text.
    for (int b = 0; b < 4 && n + 1 < cap; ++b) out[n++] = static_cast<char>((v >> (8 * b)) & 0xFF);
  }
  out[n] = 0;
}

}  // namespace

// The louder side becomes the volume and the difference the pan: 80 left and 50 right give volume
// 80 and pan -30.
void SNDapplyVolume(int channel, int32_t sl, int32_t sr) {
  DSLsetVolume(channel, sl > sr ? sl : sr);
  DSLsetPan(channel, sr - sl);
}

int SNDplayStatic(int channel, int32_t loopStart, int32_t loopEnd, int32_t sl, int32_t sr) {
  ChannelRecord& c = Dsl.channels[channel];
  // A format with no block size yet would divide by zero; 1 counts bytes as frames instead. With
  // 4-byte frames, 176400 bytes make 44100 frames.
  const uint32_t align = c.format.blockAlign ? c.format.blockAlign : 1;
  c.totalFrames.store(static_cast<int32_t>(c.pcmBytes / align));
  c.foldStart.store(-1);
  c.foldEnd.store(-1);
  c.loopStart = loopStart;
  c.loopEnd = loopEnd;
  SNDapplyVolume(channel, sl, sr);
  // A negative loopStart means play once.
  return DSLplay(channel, loopStart >= 0 ? 1 : 0);
}

// Tests only the file-name part and ignores case, so "Sound\se01.ogg" is an effect, but so is
// "setup.wav". All other names, and null, are treated as voices by the callers here.
int SNDisSeName(const char* name) {
  if (!name) return 0;
  const char* f = name + nameOffset(name);
  return (f[0] == 'S' || f[0] == 's') && (f[1] == 'E' || f[1] == 'e');
}

// The exact name is tried first, at any level; then the name with each admitted extension; then
// the same under "Sound\". So "door" may end as "Sound\door.WAV". When nothing is found, work
// holds the original name with its extension emptied. The name must not overlap work, as it is
// read again after work has been rewritten.
int32_t SNDresolve(const char* name, int32_t level, char* work, uint32_t cap) {
  if (!work || cap == 0) return 0;
  std::snprintf(work, cap, "%s", name ? name : "");
  if (!(work[0] && SNDdataExists(work))) {
    bool found = work[0] && tryCandidates(work, cap, level);
    if (!found && name && name[0]) {
      std::snprintf(work, cap, "Sound\\%s", name);
      found = tryCandidates(work, cap, level);
    }
    if (!found) {
      if (!name) work[0] = 0;
      else std::snprintf(work, cap, "%s", name);
      if (work[0]) setExt(work, cap, "");
      if (name && name[0]) SNDdiag("sound \"%s\" not found", name);
      return SND_KIND_NONE;
    }
  }
  return kindOfExt(work);
}

int32_t SNDstopChannel(int channel) {
  if (!validChannel(channel)) return 0;
  PcmChannel& p = Sound.pcm[channel];
  const int32_t old = p.pcmKind;
  // A decoded Ogg is recorded as WAV, so it is stopped through DSLstop like other static sounds.
  if (old == SND_KIND_OGG) OGSstop(channel);
  else if (old == SND_KIND_WAV) DSLstop(channel);
  p.pcmName[0] = 0;
  p.pcmKind = 0;
  // Only the row of the kind just stopped is cleared; an out-of-range kind falls back to row 0 to
  // stay inside the array.
  p.pcmParams[(old >= 0 && old <= 4) ? old : 0] = SoundParams{};
  return old == SND_KIND_WAV || old == SND_KIND_OGG ? old : 0;
}

// At level 4, an Ogg file that fails to decode or start is retried as "x.WAV"; if that fails too,
// the name passes through "x.MID" and "x.DA" to "x." and 0 is returned. At level 0 nothing is
// played, yet the sound is recorded and its kind returned.
int32_t SNDplayFile(const char* name, int channel, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right) {
  if (!validChannel(channel)) return 0;
  char work[SND_NAME_MAX];
  const int32_t level = levelFor(name);
  int32_t kind = SNDresolve(name, level, work, sizeof work);
  if (kind == SND_KIND_NONE) return 0;
  int32_t sl, sr;
  scale(mastersFor(name), left, right, sl, sr);
  const bool looping = loopStart >= 0;
  bool played = false;
  if (level != 0) {
    if (kind == SND_KIND_OGG && level >= 4) {
      SNDstopChannel(channel);
      if (decodeOggInto(channel, work)) {
        SNDapplyVolume(channel, sl, sr);
        played = DSLplay(channel, looping ? 1 : 0) != 0;
      }
      if (played) kind = SND_KIND_WAV;  // a decoded Ogg sound plays from a static buffer
      else {
        setExt(work, sizeof work, "WAV");
        kind = SND_KIND_WAV;
      }
    }
    if (!played && kind == SND_KIND_WAV && level >= 3) {
      SNDstopChannel(channel);
      // The load has to come first, since SNDplayStatic works out the length from the channel's
      // format and byte count.
      if (DSLloadTable(channel, work) && SNDplayStatic(channel, loopStart, loopEnd, sl, sr)) played = true;
      else {
        setExt(work, sizeof work, "MID");
        kind = SND_KIND_MID;
      }
    }
    kind = lowerKinds(channel, work, sizeof work, kind, level);
  }
  // The unscaled volumes are stored, because SNDsetChannelVolume applies the masters again and
  // scaled ones would be reduced twice.
  record(channel, work, kind, SoundParams{channel, loopStart, loopEnd, left, right}, true);
  return kind;
}

int32_t SNDloadFile(const char* name, int channel) {
  if (!validChannel(channel)) return 0;
  char work[SND_NAME_MAX];
  const int32_t level = levelFor(name);
  int32_t kind = SNDresolve(name, level, work, sizeof work);
  if (kind == SND_KIND_NONE) return 0;
  bool loaded = false;
  if (level != 0) {
    if (kind == SND_KIND_OGG && level >= 4) {
      SNDstopChannel(channel);
      loaded = decodeOggInto(channel, work) != 0;
      if (!loaded) setExt(work, sizeof work, "WAV");
      // Set in both cases: a decoded Ogg now counts as a static sound, and a failed one goes on to
      // the WAV step below.
      kind = SND_KIND_WAV;
    }
    if (!loaded && kind == SND_KIND_WAV && level >= 3) {
      SNDstopChannel(channel);
      loaded = DSLloadTable(channel, work) != 0;
      if (!loaded) {
        setExt(work, sizeof work, "MID");
        kind = SND_KIND_MID;
      }
    }
    kind = lowerKinds(channel, work, sizeof work, kind, level);
  }
  record(channel, work, kind, SoundParams{}, false);
  return kind;
}

int32_t SNDplayLoaded(const char* name, int channel, int32_t loopStart, int32_t loopEnd, int32_t left,
                      int32_t right) {
  if (!validChannel(channel)) return 0;
  char work[SND_NAME_MAX];
  const int32_t level = levelFor(name);
  int32_t kind = SNDresolve(name, level, work, sizeof work);
  if (kind == SND_KIND_NONE) return 0;
  int32_t sl, sr;
  scale(mastersFor(name), left, right, sl, sr);
  bool played = false;
  if (level != 0) {
    // SNDloadFile has already decoded the Ogg into the static buffer, so it is played as WAV. The
    // caller must have loaded this sound on this channel; here the name serves only for the level,
    // the masters and the record.
    if (kind == SND_KIND_OGG && level >= 4) kind = SND_KIND_WAV;
    if (kind == SND_KIND_WAV && level >= 3) {
      SNDstopChannel(channel);
      played = SNDplayStatic(channel, loopStart, loopEnd, sl, sr) != 0;
      if (!played) {
        setExt(work, sizeof work, "MID");
        kind = SND_KIND_MID;
      }
    }
    kind = lowerKinds(channel, work, sizeof work, kind, level);
  }
  record(channel, work, kind, SoundParams{channel, loopStart, loopEnd, left, right}, true);
  return kind;
}

int SNDsetChannelVolume(int channel, int32_t left, int32_t right, uint32_t mode) {
  if (!validChannel(channel)) return 1;
  PcmChannel& p = Sound.pcm[channel];
  const int32_t* masters = channel == SNDmusicChannel() ? Sound.levels.bgmMaster : mastersFor(p.pcmName);
  const int32_t kind = p.pcmKind >= 0 && p.pcmKind <= 4 ? p.pcmKind : 0;
  SoundParams& row = p.pcmParams[kind];
  // Low bits equal to 1 make the arguments percentages of the stored volumes: a stored 80 with an
  // argument of 50 gives 40, and a master of 50 then sends 20.
  if ((mode & 0xF) == 1) {
    left = row.left * left / 100;
    right = row.right * right / 100;
  }
  int32_t sl, sr;
  scale(masters, left, right, sl, sr);
  if (kind == SND_KIND_WAV) SNDapplyVolume(channel, sl, sr);
  else if (kind == SND_KIND_OGG) OGSsetVolume(channel, sl, sr);
  // The top bit keeps the result before the masters, 40 in that example, so repeated relative
  // calls build on each other.
  if (mode & 0x80000000u) {
    row.left = left;
    row.right = right;
  }
  return 1;
}

// A negative slot asks about all slots. The answer is 0 even during playback when the wait bit for
// the current PageReadFlag state is off.
int SNDisVoicePlaying(int32_t slot) {
  const uint32_t bit = PageReadFlag ? 2u : 1u;
  if (!(VoiceSettings.VoiceWaitWord & bit)) return 0;
  if (slot >= VOICE_SLOTS) return 0;
  const int32_t first = slot < 0 ? 0 : slot;
  const int32_t last = slot < 0 ? VOICE_SLOTS - 1 : slot;
  for (int32_t s = first; s <= last; ++s) {
    uint32_t status = 0;
    if (DSLgetStatus(VoiceSettings.VoiceChannels[s], &status) && status == CH_PLAYING) return 1;
  }
  return 0;
}

void SNDconfigure(int32_t mode, int32_t, int32_t* voiceWord, int32_t* seWord, int32_t* musicWord) {
  SoundLevels& L = Sound.levels;
  if (!voiceWord || !seWord || !musicWord) return;
  if (mode == 0) {
    *voiceWord = L.voiceLevel;
    *seWord = L.seLevel;
    *musicWord = L.musicLevel;
    return;
  }
  bool seChanged, musicChanged;
  int32_t seBefore = L.seLevel, musicBefore = L.musicLevel;
  if (mode == 3) {
    L.musicLevel = *musicWord;
    // Taking the new level as the old one makes the comparison below find no change, so mode 3
    // sets the music level without restarting the music. Mode 2 does the opposite and forces both
    // restarts.
    musicBefore = L.musicLevel;
  }
  L.voiceLevel = *voiceWord;
  L.seLevel = *seWord;
  L.musicLevel = *musicWord;
  seChanged = mode == 2 || L.seLevel != seBefore;
  musicChanged = mode == 2 || L.musicLevel != musicBefore;
  if (seChanged) {
    char name[SND_NAME_MAX];
    // Five registers hold the name of the looping effect; the next five hold its channel, loop
    // start, loop end, left and right.
    registerText(REG_LOOP_SOUND, 5, name, sizeof name);
    const int32_t ch = REGget(REG_LOOP_SOUND + 5);
    const char* ext = name + extOffset(name);
    if (validChannel(ch) && (!strcasecmp(ext, "ogg") || !strcasecmp(ext, "WAV"))) DSLstop(ch);
    // The new level is already stored, so the replay resolves and plays under it; at level 0 the
    // sound just stays stopped.
    if (L.seLevel != 0 && validChannel(ch))
      SNDplayFile(name, ch, REGget(REG_LOOP_SOUND + 6), REGget(REG_LOOP_SOUND + 7), REGget(REG_LOOP_SOUND + 8),
                  REGget(REG_LOOP_SOUND + 9));
  }
  if (musicChanged) SNDrestartMusic();
}

void SNDconfigureRegisters(int32_t mode, int32_t r1, int32_t voiceReg, int32_t seReg, int32_t musicReg) {
  auto ok = [](int32_t r) { return r >= 0 && r < REG_COUNT; };
  if (!ok(voiceReg) || !ok(seReg) || !ok(musicReg)) return;
  int32_t* regs = Registers.RegisterFile;
  // Pointers into the register file let mode 0 write the levels straight back to the script, while
  // other modes read them from there.
  SNDconfigure(mode, r1, &regs[voiceReg], &regs[seReg], &regs[musicReg]);
}

void SNDstopCommand(int32_t channel) {
  if (channel >= 0) {
    SNDstopChannel(channel);
    return;
  }
  // -1 stops all channels; lower values spare one: -2 keeps channel 0 and -5 keeps channel 3.
  const int32_t keep = channel == -1 ? -1 : -channel - 2;
  const int music = Sound.music.musicKind > 0 ? SNDmusicChannel() : -1;
  for (int ch = 0; ch < SND_CHANNELS; ++ch) {
    if (ch == keep) continue;
    // Music that is playing has its own stop call, so its channel is singled out of the sweep.
    if (ch == music) SNDstopMusic(ch);
    else SNDstopChannel(ch);
  }
}

// Gives -1 for a channel with no sound; for MIDI or CD audio the register is left untouched.
void SNDgetPcmPosition(int32_t channel, int32_t reg) {
  if (!validChannel(channel) || reg < 0) return;
  const int32_t kind = Sound.pcm[channel].pcmKind;
  if (kind == SND_KIND_NONE) REGset(reg, -1);
  else if (kind == SND_KIND_WAV) REGset(reg, DSLgetPosition(channel));
  else if (kind == SND_KIND_OGG) REGset(reg, OGSgetPosition(channel));
}

// Movies and streams are shut down before the sound layer is released, and come back only after it
// is created again. The result reports the sound layer alone.
int SNDreinit(HostWindow window) {
  MOVshutdown();
  OGSshutdown();
  DSLrelease();
  const int available = DSLcreate(window, 0x800) ? 1 : 0;
  OGSinit(window);
  MOVinit();
  return available;
}


