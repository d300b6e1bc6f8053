// Mounted optical-disc file systems: where a game disc can be.
#include "host/mounts.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {
// The mount table writes space, tab, newline and backslash as three-digit octal escapes.
bool isOctal(char c) { return c >= '0' && c <= '7'; }

std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The bound keeps all three digits inside the string; a backslash without them is copied as it
    // is. For example \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space.
    if (s[i] == '\\' && i + 3 < s.size() && isOctal(s[i + 1]) && isOctal(s[i + 2]) && isOctal(s[i + 3])) {
      out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}
}  // namespace

std::vector<std::string> HOSTdiscMountPointsFrom(std::string_view mountTable) {
  std::vector<std::string> points;
  std::istringstream in{std::string(mountTable)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    // The fields are split before unescaping, so a mount point with a space in its name is still
    // one field here. A line with fewer than three fields is passed over.
    if (!(fields >> device >> point >> type)) continue;
    if (type == "iso9660" || type == "udf") points.push_back(unescape(point));
  }
  std::sort(points.begin(), points.end());
  return points;
}

std::vector<std::string> HOSTdiscMountPoints() {
  std::ifstream f("/proc/self/mounts");
  // Without a readable mount table the answer is simply no discs.
  if (!f) return {};
  std::stringstream ss;
  ss << f.rdbuf();
  return HOSTdiscMountPointsFrom(ss.str());
}
