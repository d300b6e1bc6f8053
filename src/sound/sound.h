// PCM sound channels, the format ladder, sound groups and levels; music and master volumes.
#pragma once
#include <cstdint>

#include "script/register_file.h"

#include "host/window.h"

enum : int { SND_CH_SYSVOICE = 7, SND_CH_SE_SELECT = 30, SND_CH_SE_MOVE = 31 };
enum : int32_t { SND_KIND_NONE = 0, SND_KIND_DA = 1, SND_KIND_MID = 2, SND_KIND_WAV = 3, SND_KIND_OGG = 4 };
enum : int32_t { SND_CHANNELS = 32, SND_NAME_MAX = 260 };
// The looping sound that Config replays: name in registers 40 to 44, then its parameters.

struct SoundParams {
  int32_t channel = 0;
  int32_t loopStart = 0;
  int32_t loopEnd = 0;
  int32_t left = 0;
  int32_t right = 0;
};

struct SoundLevels {
  int32_t voiceLevel = 4;
  int32_t seLevel = 4;
  int32_t musicLevel = 4;
  int32_t voiceMaster[2] = {100, 100};
  int32_t seMaster[2] = {100, 100};
  int32_t bgmMaster[2] = {100, 100};
};

struct PcmChannel {
  char pcmName[SND_NAME_MAX] = {};
  int32_t pcmKind = 0;
  SoundParams pcmParams[5];
};

struct MusicRecord {
  char musicName[SND_NAME_MAX] = {};
  int32_t musicKind = 0;
  SoundParams musicParams[5];
};

// The music entry of the page state, stored byte for byte.
struct PageMusicRecord {
  int32_t registryKey = 0;
  int32_t kind = 0;
  int32_t channel = 0;
  int32_t loopStart = 0;
  int32_t loopEnd = 0;
  int32_t left = 0;
  int32_t right = 0;
};
static_assert(sizeof(PageMusicRecord) == 28);

struct SoundState {
  SoundLevels levels;
  PcmChannel pcm[SND_CHANNELS];
  MusicRecord music;
  PageMusicRecord pageMusic;
  void reset() { *this = SoundState{}; }
};
extern SoundState Sound;

// The format ladder: finds name at level (0 admits every kind) and writes the found name,
// with folder and extension, into work; the kind found, 0 when nothing was found.
int32_t SNDresolve(const char* name, int32_t level, char* work, uint32_t capacity);
// 1 when the name's file part begins with "SE" (any case): the sound-effect group.
int SNDisSeName(const char* name);

int32_t SNDplayFile(const char* name, int channel, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right);
int32_t SNDloadFile(const char* name, int channel);
// The louder side as the channel's volume and the difference as its pan.
void SNDapplyVolume(int channel, int32_t left, int32_t right);
// Plays a channel's loaded static buffer: loop points, folds cleared, volume; 1 when it plays.
int SNDplayStatic(int channel, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right);
int32_t SNDplayLoaded(const char* name, int channel, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right);
int32_t SNDstopChannel(int channel);
int SNDsetChannelVolume(int channel, int32_t left, int32_t right, uint32_t mode);
int SNDisVoicePlaying(int32_t slot);
// Reads (mode 0) or writes the three format levels through the three words, then restarts
// what depends on them.
void SNDconfigure(int32_t mode, int32_t ignored, int32_t* voiceWord, int32_t* seWord, int32_t* musicWord);

// The system voices (sound/system_voice.h) play through these.

// Music.
int32_t SNDloadMusic(const char* name, int channel);
int32_t SNDplayLoadedMusic(const char* name, int channel, int32_t loopStart, int32_t loopEnd, int32_t left,
                           int32_t right);
int32_t SNDplayMusic(const char* name, int channel, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right);
int32_t SNDstopMusic(int channel);
int SNDsetMusicVolume(int channel, int32_t left, int32_t right, uint32_t mode);
int SNDsetSeVolume(int32_t left, int32_t right);
int SNDsetVoiceVolume(int32_t left, int32_t right);
int SNDsetBgmVolume(int32_t left, int32_t right);
// The music restart after a change of the music level.
void SNDrestartMusic();
// The channel of the recorded music, -1 when no music is recorded.
int SNDmusicChannel();
// The file registry's key of a music name, for the page state's music entry (0: none); the
// game state installs it at start-up. Unset, no music has a key.
extern int32_t (*SNDmusicKeyHook)(const char* name);

// What the script commands do beyond one call above (the run functions fetch the operands).
// SndInit: the device and the stream player made anew; 1 when the device was made.
int SNDreinit(HostWindow window);
// Config with register numbers; numbers outside the register file do nothing.
void SNDconfigureRegisters(int32_t mode, int32_t r1, int32_t voiceReg, int32_t seReg, int32_t musicReg);
// PcmStop: one channel, -1 every channel, -n every channel but n - 2.
void SNDstopCommand(int32_t channel);
// PcmGetPos / MGetPos: writes the position into register reg (negative: nothing); kinds 1
// and 2 leave the register alone.
void SNDgetPcmPosition(int32_t channel, int32_t reg);
void SNDgetMusicPosition(int32_t channel, int32_t reg);
// MLoad: loop points -2 when the script gave none.
int32_t SNDloadMusicCommand(int channel, const char* name, int32_t loopStart, int32_t loopEnd);
