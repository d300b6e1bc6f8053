// Recording stand-ins for the engine's neighbouring services.
#include "support/recording_services.h"

#include <algorithm>

#include "render/compositor.h"
#include "shell/services.h"

// Fills the Services table with lambdas that stand in for the engine's neighbours: each appends
// its name, some with their arguments, to Recorder.calls and, where a result is due, returns a
// fixed value or one set in Recorder. They capture nothing and share state only through globals.
// Call installRecordingServices first and set the answers afterwards, because it clears Recorder.
// Code that goes through Services then leaves an ordered trace for count and without to examine.
ServiceRecorder Recorder;

// Compares whole entries: after SCMsetKeyMode(2), count("SCMsetKeyMode 2") is 1 but
// count("SCMsetKeyMode") is 0.
int ServiceRecorder::count(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

// Matches whole entries as count does. The rest keep their order and repeats, so the result can be
// compared with an expected sequence.
std::vector<std::string> ServiceRecorder::without(const std::vector<std::string>& names) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (std::find(names.begin(), names.end(), c) == names.end()) out.push_back(c);
  return out;
}

namespace {
void note(const char* name) { Recorder.calls.emplace_back(name); }
}  // namespace

// Overwrites the entries assigned here and does not put the earlier ones back.
void installRecordingServices() {
  Recorder.clear();
  AppServices& s = Services;
  s.FPKopen = [](const char* name, int32_t row) -> int32_t {
    Recorder.calls.push_back(std::string("FPKopen ") + name + " " + std::to_string(row));
    return 1;
  };
  // Hands the requested mode back as the answer.
  s.SCMsetKeyMode = [](int32_t m) { Recorder.calls.push_back("SCMsetKeyMode " + std::to_string(m)); return m; };
  s.SCMderiveKey = [](uint32_t) { note("SCMderiveKey"); };
  s.SCMsetTrailerKeyMode = [](int32_t m) {
    Recorder.calls.push_back("SCMsetTrailerKeyMode " + std::to_string(m));
    return m;
  };
  s.SAVloadGlobalSave = [] {
    note("SAVloadGlobalSave");
    return 0;
  };
  s.APPdesktopInit = [] { note("APPdesktopInit"); };
  s.APPsaveDesktop = [] { note("APPsaveDesktop"); return 1; };
  s.DSLcreate = [](HostWindow, uint32_t flags) {
    Recorder.calls.push_back("DSLcreate " + std::to_string(flags));
    return 1;
  };
  s.OGSinit = [](HostWindow) { note("OGSinit"); return 1; };
  // 800, 600, 32 and flags 1 are noted as "DXGLopen 800x600x32 1". The note comes before the
  // answer, so the attempt shows whatever dxglOpen holds.
  s.DXGLopen = [](HostWindow, int w, int h, int bpp, uint32_t flags) {
    Recorder.calls.push_back("DXGLopen " + std::to_string(w) + "x" + std::to_string(h) + "x" +
                             std::to_string(bpp) + " " + std::to_string(flags));
    return Recorder.dxglOpen;
  };
  s.CAMsetFocal = [](float) { note("CAMsetFocal"); return 1; };
  s.CAMset = [](float, float, float, float, float, float, float) { note("CAMset"); };
  s.BLTinitKernels = [] {
    note("BLTinitKernels");
    return 1;
  };
  s.INPinit = [](HostWindow) { note("INPinit"); return 1; };
  s.MOVinit = [] { note("MOVinit"); };
  s.IMEattach = [](HostWindow) { note("IMEattach"); return 1; };
  s.SCRinit = [] { note("SCRinit"); };
  s.SCRstartMain = [](const char* name) {
    Recorder.calls.push_back(std::string("SCRstartMain ") + name);
    return Recorder.scrStartMain;
  };
  s.MTHseedRandom = [] { note("MTHseedRandom"); };
  s.MTHmtSeedTime = [] { note("MTHmtSeedTime"); };
  s.DXGLloadSurf = [](int32_t surf, const char* file, int32_t) {
    Recorder.calls.push_back("DXGLloadSurf " + std::to_string(surf) + " " + file);
    return 1;
  };
  // The last argument is not recorded here or in DXGLloadSurf, so calls that differ only in it
  // leave equal entries.
  s.DXGLcreateSurf = [](int32_t surf, int32_t w, int32_t h, int32_t) {
    Recorder.calls.push_back("DXGLcreateSurf " + std::to_string(surf) + " " + std::to_string(w) + "x" +
                             std::to_string(h));
    return 1;
  };
  s.SNDloadFile = [](const char* name, int ch) {
    Recorder.calls.push_back(std::string("SNDloadFile ") + name + " " + std::to_string(ch));
    return 1;
  };
  s.INPprimeKeyStates = [] { note("INPprimeKeyStates"); };
  s.SAVrefreshThumbnail = [] { note("SAVrefreshThumbnail"); return Recorder.thumbnail; };
  s.SAVpushSnapshot = [] {
    note("SAVpushSnapshot");
    return 0;
  };
  // The arguments go to lastVoice, leaving a bare name in calls: 3, 1, 5 is kept as "3 1 5" until
  // the next call overwrites it.
  s.SNDplaySystemVoice = [](int ch, int set, int selector) {
    Recorder.lastVoice = std::to_string(ch) + " " + std::to_string(set) + " " + std::to_string(selector);
    note("SNDplaySystemVoice");
    return 1;
  };
  s.SCRshutdown = [] { note("SCRshutdown"); };
  s.IMEdetach = [] { note("IMEdetach"); return 1; };
  s.MOVshutdown = [] { note("MOVshutdown"); };
  s.DXGLclose = [] { note("DXGLclose"); return 1; };
  // Counts down: with voicePlayingPolls at 2 the answers are 1, 1 and then 0, which lets a loop
  // that waits for the voice come to an end.
  s.SNDisSystemVoicePlaying = [](int) {
    note("SNDisSystemVoicePlaying");
    if (Recorder.voicePlayingPolls > 0) {
      --Recorder.voicePlayingPolls;
      return 1;
    }
    return 0;
  };
  s.OGSshutdown = [] { note("OGSshutdown"); };
  s.DSLrelease = [] { note("DSLrelease"); };
  s.INPshutdown = [] { note("INPshutdown"); };
  s.FPKcloseAll = [] { note("FPKcloseAll"); };
  s.APPrestoreDesktop = [] { note("APPrestoreDesktop"); };
  s.APPdesktopShutdown = [] { note("APPdesktopShutdown"); };
  s.IMEsync = [] { note("IMEsync"); return 1; };
  s.INPclearButtons = [](int, int) { note("INPclearButtons"); };
  s.INPupdate = [] { note("INPupdate"); };
  s.APPrestoreDisplay = [] { note("APPrestoreDisplay"); };
  s.POPupdate = [] { note("POPupdate"); return Recorder.popup; };
  // The count rises before the hook runs, so the first call passes 1. scriptResult is read after
  // the hook, which can therefore still change the answer for the same frame.
  s.SCRrunFrame = [] {
    note("SCRrunFrame");
    ++Recorder.scriptCalls;
    if (Recorder.onScript) Recorder.onScript(Recorder.scriptCalls);
    return Recorder.scriptResult;
  };
  s.GUIupdate = [] { note("GUIupdate"); };
  s.CHPupdateAll = [] { note("CHPupdateAll"); return 0; };
  s.DRWcollectCells = [] { note("DRWcollectCells"); };
  s.DRWsortCells = [] { note("DRWsortCells"); };
  s.MOVpollEvents = [] { note("MOVpollEvents"); return 0; };
  s.DRWdrawLayer = [] { note("DRWdrawLayer"); return Recorder.drawLayer; };
  // Adds to the live compositor count instead of setting it, so it builds up unless something
  // resets it: dirtyRects at 2 adds 4 over two calls. No rectangle is filled in.
  s.DRWdrawOverlays = [](uint32_t) {
    note("DRWdrawOverlays");
    Compositor.DirtyRectCount += Recorder.dirtyRects;
    return Recorder.drawOverlays;
  };
  s.DRWdrawCursors = [](uint32_t) { note("DRWdrawCursors"); return Recorder.drawCursors; };
  s.DRWclearChanged = [] { note("DRWclearChanged"); };
  // Null rects is kept as "whole" without the count: "0 whole" against "0 rects 3". Only the
  // latest present's arguments survive, while calls gets an entry for each.
  s.DXGLpresent = [](int index, const Rect* rects, int count) {
    Recorder.lastPresent = std::to_string(index) + (rects ? " rects " + std::to_string(count) : " whole");
    note("DXGLpresent");
    return 1;
  };
}
