// Run functions of the sound, music and master-volume commands: each reads its operands, then
// takes the replay guard, then calls the sound layer.
#include "sound/sound_commands.h"

#include <cstdint>

#include "script/command_api.h"
#include "sound/sound.h"

// Turns script statements into calls of the sound layer: operands go from the cursor into locals
// that start with defaults, and from there on as plain arguments. Plays, position queries and
// master volumes each share a template that takes the sound function as its parameter, so commands
// of one family differ by that name alone. Operands are read even when the guard then ends the
// command. Results of the sound functions are dropped, so a failed play ends its command like a
// good one.
void (*SNDremakeDeviceHook)() = nullptr;

namespace {

// The operands of the play commands: channel, name, loop start, loop end, left, right.
struct PlayOperands {
  int32_t channel = -1;
  char name[SND_NAME_MAX] = {};
  int32_t loopStart = -1;
  int32_t loopEnd = -1;
  int32_t left = 0;
  int32_t right = 0;
};

// Operands come in the script's order, channel before name; the sound functions take the name
// first, so runPlay swaps the two.
void readPlay(ArgCursor* cursor, PlayOperands& p) {
  SCRreadArgs(cursor, p.channel, SCRtext(p.name), p.loopStart, p.loopEnd, p.left, p.right);
}

// Channel, left, right, mode: the volume commands.
struct VolumeOperands {
  int32_t channel = -1;
  int32_t left = 0;
  int32_t right = 0;
  int32_t mode = 0;
};

void readVolume(ArgCursor* cursor, VolumeOperands& v) {
  SCRreadArgs(cursor, v.channel, v.left, v.right, v.mode);
}

template <int32_t (*Play)(const char*, int, int32_t, int32_t, int32_t, int32_t)>
void runPlay(ArgCursor* cursor) {
  PlayOperands p;
  readPlay(cursor, p);
  if (SCRreplayGuard()) return;
  Play(p.name, p.channel, p.loopStart, p.loopEnd, p.left, p.right);
}

template <void (*Get)(int32_t, int32_t)>
void runGetPos(ArgCursor* cursor) {
  // A register operand left out stays -1, and a negative register makes the getter write nothing.
  int32_t channel = -1, reg = -1;
  SCRreadArgs(cursor, channel, reg);
  if (SCRreplayGuard()) return;
  Get(channel, reg);
}

template <int (*Set)(int32_t, int32_t)>
void runMaster(ArgCursor* cursor) {
  // A side the statement leaves out becomes 100, the value a new SoundLevels starts with, not the
  // one set earlier.
  int32_t left = 100, right = 100;
  SCRreadArgs(cursor, left, right);
  if (SCRreplayGuard()) return;
  Set(left, right);
}

}  // namespace

void SNDrunSndInit(ArgCursor*) {
  if (SCRreplayGuard()) return;
  if (SNDremakeDeviceHook) SNDremakeDeviceHook();
}

void SNDrunConfig(ArgCursor* cursor) {
  // Register numbers left out stay -1, which is outside the register file, so those levels take no
  // part.
  int32_t mode = 0, r1 = 0, voiceReg = -1, seReg = -1, musicReg = -1;
  SCRreadArgs(cursor, mode, r1, voiceReg, seReg, musicReg);
  if (SCRreplayGuard()) return;
  SNDconfigureRegisters(mode, r1, voiceReg, seReg, musicReg);
}

void SNDrunPcmPlay(ArgCursor* cursor) { runPlay<SNDplayFile>(cursor); }
void SNDrunPcmLPlay(ArgCursor* cursor) { runPlay<SNDplayLoaded>(cursor); }
void SNDrunMLPlay(ArgCursor* cursor) { runPlay<SNDplayLoadedMusic>(cursor); }
void SNDrunMPlay(ArgCursor* cursor) { runPlay<SNDplayMusic>(cursor); }

void SNDrunPcmLoad(ArgCursor* cursor) {
  int32_t channel = -1;
  char name[SND_NAME_MAX] = {};
  SCRreadArgs(cursor, channel, SCRtext(name));
  if (SCRreplayGuard()) return;
  SNDloadFile(name, channel);
}

void SNDrunPcmStop(ArgCursor* cursor) {
  // Without an operand this stays -1 and stops every channel; -5 stops every channel but 3, since
  // 5 - 2 = 3.
  int32_t channel = -1;
  SCRreadArgs(cursor, channel);
  if (SCRreplayGuard()) return;
  SNDstopCommand(channel);
}

void SNDrunPcmVol(ArgCursor* cursor) {
  VolumeOperands v;
  readVolume(cursor, v);
  if (SCRreplayGuard()) return;
  // The mode goes on as unsigned: -1 from a script arrives as 4294967295.
  SNDsetChannelVolume(v.channel, v.left, v.right, static_cast<uint32_t>(v.mode));
}

void SNDrunPcmGetPos(ArgCursor* cursor) { runGetPos<SNDgetPcmPosition>(cursor); }
void SNDrunMGetPos(ArgCursor* cursor) { runGetPos<SNDgetMusicPosition>(cursor); }

void SNDrunMLoad(ArgCursor* cursor) {
  int32_t channel = -1;
  char name[SND_NAME_MAX] = {};
  // Loop points the statement leaves out stay -2: no loop start, the loop end at the stream's end.
  int32_t loopStart = -2, loopEnd = -2;
  SCRreadArgs(cursor, channel, SCRtext(name), loopStart, loopEnd);
  if (SCRreplayGuard()) return;
  SNDloadMusicCommand(channel, name, loopStart, loopEnd);
}

void SNDrunMStop(ArgCursor* cursor) {
  int32_t channel = -1;
  SCRreadArgs(cursor, channel);
  if (SCRreplayGuard()) return;
  // The channel goes on as read, -1 included; the negative forms of PcmStop are not worked out
  // here.
  SNDstopMusic(channel);
}

void SNDrunMVol(ArgCursor* cursor) {
  VolumeOperands v;
  readVolume(cursor, v);
  if (SCRreplayGuard()) return;
  SNDsetMusicVolume(v.channel, v.left, v.right, static_cast<uint32_t>(v.mode));
}

void SNDrunSeMVol(ArgCursor* cursor) { runMaster<SNDsetSeVolume>(cursor); }
void SNDrunVoiceMVol(ArgCursor* cursor) { runMaster<SNDsetVoiceVolume>(cursor); }
void SNDrunBgmMVol(ArgCursor* cursor) { runMaster<SNDsetBgmVolume>(cursor); }
