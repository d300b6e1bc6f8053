// tarvose-tool: host files, command-line names and the engine keys for the data commands.
#include <fstream>
#include <iterator>

#include "host/codepage.h"
#include "platform/files/scrambler.h"
#include "tools/tool.h"

// Helpers for the commands: reading a host file whole, turning a typed name into the engine's
// backslashed Shift-JIS form, and setting the scrambler's keys.
bool TOOLreadHostFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  // An empty file is no failure: out becomes empty.
  out.assign(std::istreambuf_iterator<char>(f), {});
  return !f.bad();
}

std::string TOOLengineName(std::string_view utf8) {
  std::string s(utf8);
  for (char& c : s)
    if (c == '/') c = '\\';
  return HOSTutf8ToSjis(s);
}

void TOOLengineKeys() {
  SCMsetKeyMode(SCM_KEY_VALUE);
  SCMderiveKey(SCMengineKeyValue());
  SCMsetTrailerKeyMode(SCM_KEY_TIME);
  SCMderiveTrailerKey(0);
}
