// Timed input for a headless run: "TICK EVENT ..." lines, delivered before their tick runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct InputEvent {
  enum Kind { Key, Mouse, Button, Wheel, Close, Text, Compose } kind = Key;
  int64_t tick = 0;
  // key code and down; x and y; button bit and down; wheel notches; cursor and selection
  int32_t a = 0, b = 0;
  std::string text;  // UTF-8 of finished or composed text
};

// Reads the file; on a malformed line sets error to "FILE:LINE: message" and answers false.
bool TOOLreadInputScript(const std::string& path, std::vector<InputEvent>& events, std::string& error);
// Parses one line (no comment, not empty); on failure sets message and answers false.
bool TOOLparseInputLine(const std::string& line, InputEvent& event, std::string& message);
// Delivers the events of that tick through the host layer, as the window's events arrive.
void TOOLdeliverInput(const InputEvent& event);
