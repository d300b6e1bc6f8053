// Recording stand-ins for the engine's neighbouring services: every call is noted by name,
// so a test can check the order in which start-up, the frame step and shutdown call them.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct ServiceRecorder {
  std::vector<std::string> calls;
  // Answers of the services whose results steer the caller.
  int dxglOpen = 1;
  int scrStartMain = 1;
  int thumbnail = 1;
  int drawLayer = 0;
  int drawOverlays = 0;
  int drawCursors = 0;
  int dirtyRects = 0;
  uint32_t popup = 0;
  int voicePlayingPolls = 0;  // SNDisSystemVoicePlaying answers 1 this many times
  std::function<void(int tick)> onScript;  // called inside SCRrunFrame with its 1-based count
  int scriptCalls = 0;
  int scriptResult = 0;
  std::string lastVoice;
  std::string lastPresent;

  void clear() { *this = ServiceRecorder{}; }
  int count(const std::string& name) const;
  // The calls without the per-tick ones, for order checks of start-up and shutdown.
  std::vector<std::string> without(const std::vector<std::string>& names) const;
};

extern ServiceRecorder Recorder;

// Puts the recording stand-ins in place, with nothing recorded yet.
void installRecordingServices();
