// Timed input for a headless run: "TICK EVENT ..." lines, delivered before their tick runs.
#include "tools/input_script.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "host/ime.h"
#include "host/input.h"
#include "host/window.h"

namespace {

// Reads timed events from a text file into a list, and hands single events to the host layer.
// TOOLreadInputScript skips blank and comment lines, has TOOLparseInputLine fill one event from
// each other line, and refuses ticks that go backwards. TOOLdeliverInput looks only at the kind
// and its data, not at the tick, so the caller must choose the events that are due.
bool toInt(const std::string& s, int64_t& out) {
  if (s.empty()) return false;
  int base = 10;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  bool neg = false;
  // The sign is taken off by hand because from_chars accepts no plus and no "0x": "-0x10" gives
  // -16.
  if (*first == '-' || *first == '+') {
    neg = *first == '-';
    ++first;
  }
  // Needs a digit after the prefix; a bare "0x" is read as decimal and fails on the "x" left over.
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    base = 16;
    first += 2;
  }
  auto [end, ec] = std::from_chars(first, last, out, base);
  if (ec != std::errc{} || end != last) return false;
  if (neg) out = -out;
  return true;
}

bool downOrUp(const std::string& s, int32_t& out) {
  if (s == "down") out = 1;
  else if (s == "up") out = 0;
  else return false;
  return true;
}

}  // namespace

bool TOOLparseInputLine(const std::string& line, InputEvent& ev, std::string& message) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  if (w.size() < 2 || !toInt(w[0], ev.tick) || ev.tick < 1) {
    message = "expected TICK EVENT ... with TICK a tick number from 1";
    return false;
  }
  const std::string& kind = w[1];
  if (kind == "key") {
    ev.kind = InputEvent::Key;
    if (w.size() < 4 || !downOrUp(w.back(), ev.b)) {
      message = "expected key NAME down|up";
      return false;
    }
    std::string name;
    // The words between "key" and the state form the name, joined by single spaces, so names of
    // several words work: "5 key Left Shift down" gives "Left Shift".
    for (size_t i = 2; i + 1 < w.size(); ++i) name += (i > 2 ? " " : "") + w[i];
    int64_t code = 0;
    // This form gives the key code directly, without the name lookup: "dik:0x1C" is 28.
    if (name.rfind("dik:", 0) == 0) {
      if (!toInt(name.substr(4), code) || code < 1 || code > 255) {
        message = "dik: needs a key code from 0x01 to 0xFF";
        return false;
      }
    } else {
      code = HOSTdikFromScancode(HOSTscancodeFromName(name));
      if (code == 0) {
        message = "unknown key " + name;
        return false;
      }
    }
    ev.a = static_cast<int32_t>(code);
    return true;
  }
  if (kind == "mouse") {
    int64_t x = 0, y = 0;
    // The limits also make sure that both numbers fit the event's 32-bit fields.
    if (w.size() != 4 || !toInt(w[2], x) || !toInt(w[3], y) || x < -100000 || x > 100000 || y < -100000 ||
        y > 100000) {
      message = "expected mouse X Y";
      return false;
    }
    ev.kind = InputEvent::Mouse;
    ev.a = static_cast<int32_t>(x);
    ev.b = static_cast<int32_t>(y);
    return true;
  }
  if (kind == "button") {
    static const std::pair<const char*, uint32_t> names[] = {{"left", HOST_MOUSE_LEFT},
                                                              {"right", HOST_MOUSE_RIGHT},
                                                              {"middle", HOST_MOUSE_MIDDLE},
                                                              {"x1", HOST_MOUSE_X1},
                                                              {"x2", HOST_MOUSE_X2}};
    ev.kind = InputEvent::Button;
    // Stays zero on a wrong word count or an unknown name, so the one test below catches both.
    // That test must come first, as w[3] exists only when there are four words.
    ev.a = 0;
    if (w.size() == 4)
      for (auto [n, bit] : names)
        if (w[2] == n) ev.a = static_cast<int32_t>(bit);
    if (ev.a == 0 || !downOrUp(w[3], ev.b)) {
      message = "expected button left|right|middle|x1|x2 down|up";
      return false;
    }
    return true;
  }
  if (kind == "wheel") {
    int64_t n = 0;
    if (w.size() != 3 || !toInt(w[2], n) || n == 0 || n < -1000 || n > 1000) {
      message = "expected wheel N with N a nonzero notch count";
      return false;
    }
    ev.kind = InputEvent::Wheel;
    ev.a = static_cast<int32_t>(n);
    return true;
  }
  if (kind == "text" || kind == "compose") {
    // The text is the rest of the line after the words before it, spaces included.
    std::istringstream words(line);
    std::string skip;
    // Tick and kind stand before finished text; cursor and selection come as well before composed
    // text.
    const int before = kind == "text" ? 2 : 4;
    for (int i = 0; i < before; ++i) words >> skip;
    std::string rest;
    std::getline(words, rest);
    // Takes off only the one separating space; further ones belong to the text.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    ev.text = rest;
    if (kind == "text") {
      ev.kind = InputEvent::Text;
      if (rest.empty()) {
        message = "expected text UTF8 with some text";
        return false;
      }
      return true;
    }
    int64_t cursor = 0, selection = 0;
    // Empty composed text is accepted, unlike empty finished text above.
    if (w.size() < 4 || !toInt(w[2], cursor) || !toInt(w[3], selection) || cursor < 0 || selection < 0 ||
        cursor > 4096 || selection > 4096) {
      message = "expected compose CURSOR SELLEN UTF8";
      return false;
    }
    ev.kind = InputEvent::Compose;
    ev.a = static_cast<int32_t>(cursor);
    ev.b = static_cast<int32_t>(selection);
    return true;
  }
  if (kind == "close" && w.size() == 2) {
    ev.kind = InputEvent::Close;
    return true;
  }
  message = "unknown event " + kind;
  return false;
}

bool TOOLreadInputScript(const std::string& path, std::vector<InputEvent>& events, std::string& error) {
  std::ifstream f(path);
  if (!f) {
    error = path + ": cannot be read";
    return false;
  }
  std::string line;
  int number = 0;
  int64_t last = 0;
  while (std::getline(f, line)) {
    ++number;
    // Without this, a file with CRLF line ends would carry the "\r" into the text of an event.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    // A "#" is a comment only as the first visible character, so event text may contain one.
    if (first == std::string::npos || line[first] == '#') continue;
    InputEvent ev;
    std::string message;
    // On failure the events of earlier lines stay in the list; it is complete only when the answer
    // is true.
    if (!TOOLparseInputLine(line, ev, message)) {
      error = path + ":" + std::to_string(number) + ": " + message;
      return false;
    }
    // Equal ticks are allowed, and such events keep their order in the file.
    if (ev.tick < last) {
      error = path + ":" + std::to_string(number) + ": tick " + std::to_string(ev.tick) + " comes after tick " +
              std::to_string(last);
      return false;
    }
    last = ev.tick;
    events.push_back(ev);
  }
  return true;
}

void TOOLdeliverInput(const InputEvent& ev) {
  switch (ev.kind) {
    case InputEvent::Key:
      HOSTkeyEvent(static_cast<uint8_t>(ev.a), ev.b != 0);
      break;
    case InputEvent::Mouse:
      HOSTinputMouseMove(ev.a, ev.b);
      break;
    case InputEvent::Button:
      HOSTinputMouseButton(static_cast<uint32_t>(ev.a), ev.b != 0);
      break;
    case InputEvent::Wheel: {
      const int32_t delta = ev.a * 120;
      HOSTinputWheel(delta);
      // WM_MOUSEWHEEL carries the signed delta in the high word of its first parameter, 120 to a
      // notch: one notch back is -120, or 0xFF88, sent as 0xFF880000.
      HOSTpostMessage(WM_MOUSEWHEEL, uint64_t(uint32_t(delta) & 0xFFFF) << 16, 0);
      break;
    }
    case InputEvent::Close:
      // A window's close box sends this system command too, so the event takes the same way as a
      // user's click.
      HOSTpostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case InputEvent::Text:
      HOSTimeText(ev.text);
      break;
    case InputEvent::Compose:
      HOSTimeEditing(ev.text, ev.a, ev.b);
      break;
  }
}
