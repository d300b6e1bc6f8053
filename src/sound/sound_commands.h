// Run functions of the sound, music and master-volume commands, as the command table calls them.
#pragma once

struct ArgCursor;

// SndInit's remaking of the device: the shell makes it on its window and records whether sound
// is available; installed at start-up. Unset, SndInit does nothing.
extern void (*SNDremakeDeviceHook)();

void SNDrunSndInit(ArgCursor* cursor);
void SNDrunConfig(ArgCursor* cursor);
void SNDrunPcmPlay(ArgCursor* cursor);
void SNDrunPcmLoad(ArgCursor* cursor);
void SNDrunPcmLPlay(ArgCursor* cursor);
void SNDrunPcmStop(ArgCursor* cursor);
void SNDrunPcmVol(ArgCursor* cursor);
void SNDrunPcmGetPos(ArgCursor* cursor);
void SNDrunMLoad(ArgCursor* cursor);
void SNDrunMLPlay(ArgCursor* cursor);
void SNDrunMPlay(ArgCursor* cursor);
void SNDrunMStop(ArgCursor* cursor);
void SNDrunMVol(ArgCursor* cursor);
void SNDrunMGetPos(ArgCursor* cursor);
void SNDrunSeMVol(ArgCursor* cursor);
void SNDrunVoiceMVol(ArgCursor* cursor);
void SNDrunBgmMVol(ArgCursor* cursor);
