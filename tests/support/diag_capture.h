// Test helper: the diagnostic sink's lines while the object lives, each line printable anew.
#pragma once
#include <string>
#include <vector>

#include "host/diag.h"

class DiagCapture {
 public:
  DiagCapture() : previous_(DIAGsetOutput(nullptr)) {
    current() = this;
    DIAGforget();
    DIAGsetOutput(record);
  }
  ~DiagCapture() {
    DIAGsetOutput(previous_);
    current() = nullptr;
  }
  DiagCapture(const DiagCapture&) = delete;
  DiagCapture& operator=(const DiagCapture&) = delete;
  std::vector<std::string> lines;  // filled under the sink's lock

 private:
  static DiagCapture*& current() {
    static DiagCapture* capture = nullptr;
    return capture;
  }
  static void record(const char* line) {
    if (current()) current()->lines.push_back(line);
  }
  DiagOutput previous_;
};
