// The diagnostic sink: formatting, the once-only memory and the output.
#include "host/diag.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_set>

#include "host/codepage.h"

namespace {

constexpr size_t kRemembered = 4096;  // lines; the oldest is forgotten first
constexpr size_t kMessageBytes = 1024;

struct Sink {
  std::mutex lock;
  DiagOutput output = DIAGstandardError;
  std::unordered_set<uint64_t> printed;
  std::deque<uint64_t> order;
};

// Never destroyed: a sound thread may still report while the program exits.
Sink& sink() {
  static Sink* s = new Sink;
  return *s;
}

// FNV-1a: the memory keeps hashes, not lines.
uint64_t hashOf(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// First sighting of the line: remembered, forgetting the oldest beyond the bound.
bool firstTime(Sink& s, uint64_t h) {
  if (!s.printed.insert(h).second) return false;
  s.order.push_back(h);
  if (s.order.size() > kRemembered) {
    s.printed.erase(s.order.front());
    s.order.pop_front();
  }
  return true;
}

void emit(const char* subsystem, const char* format, va_list args, bool sjis) {
  char message[kMessageBytes];
  std::vsnprintf(message, sizeof message, format ? format : "", args);
  std::string text = sjis ? HOSTsjisToUtf8(message) : std::string(message);
  // A message written with its own newline still makes one line.
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::string line = std::string("tarvose: ") + (subsystem ? subsystem : "engine") + ": " + text;
  Sink& s = sink();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.output || !firstTime(s, hashOf(line))) return;
  s.output(line.c_str());
}

}  // namespace

void DIAGreport(const char* subsystem, const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(subsystem, format, args, false);
  va_end(args);
}

void DIAGreportSjis(const char* subsystem, const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(subsystem, format, args, true);
  va_end(args);
}

void DIAGreportSjisV(const char* subsystem, const char* format, va_list args) {
  emit(subsystem, format, args, true);
}

DiagOutput DIAGsetOutput(DiagOutput output) {
  Sink& s = sink();
  std::lock_guard<std::mutex> guard(s.lock);
  const DiagOutput old = s.output;
  s.output = output;
  return old;
}

void DIAGstandardError(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
}

void DIAGforget() {
  Sink& s = sink();
  std::lock_guard<std::mutex> guard(s.lock);
  s.printed.clear();
  s.order.clear();
}
