/*
 * Turns a control path into the lower-cased key, axis index and validity flag that the table
 * lookups work with. parseControlPath does the checking, and isValidControlPath only passes on its
 * flag. deviceClassOf reads just the bracketed layout without running the parser, so it can name a
 * class for a path that parseControlPath rejects, such as "<Mouse>".
 */
#include "engine/input/control_path.hpp"

#include <cctype>

#include "engine/core/text.hpp"

namespace eng {

ControlPath parseControlPath(std::string_view path) {
  ControlPath out;
  if (path.size() < 4 || path.front() != '<') return out;
  const auto close = path.find('>');
  if (close == std::string_view::npos || close < 2 || close + 1 >= path.size() || path[close + 1] != '/')
    return out;
  for (char c : path)
    if (std::isspace(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) < 0x20) return out;
  if (path.substr(1, close - 1).find_first_of("</") != std::string_view::npos) return out;

  // Control segments after "<Layout>/": none may be empty.
  std::string_view rest = path.substr(close + 2);
  int segments = 0;
  std::string_view last;
  std::size_t lastStart = 0;
  // A trailing slash is caught in this loop: after it, start equals rest.size(), where substr
  // gives an empty view, and the path is refused.
  for (std::size_t start = 0;;) {
    const auto slash = rest.find('/', start);
    const std::string_view seg = rest.substr(start, slash == std::string_view::npos ? rest.npos : slash - start);
    if (seg.empty()) return out;
    ++segments;
    last = seg;
    lastStart = start;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::string lowered = toLower(path);
  if (segments >= 2 && last.size() == 1 && (last[0] == 'x' || last[0] == 'X' || last[0] == 'y' || last[0] == 'Y')) {
    out.component = (last[0] == 'x' || last[0] == 'X') ? 0 : 1;
    // Drop "/x" from the lowered copy: the base is everything before the axis segment's slash.
    lowered.resize(close + 2 + lastStart - 1);
  }
  out.base = std::move(lowered);
  out.valid = true;
  return out;
}

bool isValidControlPath(std::string_view path) { return parseControlPath(path).valid; }

DeviceClass deviceClassOf(std::string_view path) {
  const auto close = path.find('>');
  if (path.empty() || path.front() != '<' || close == std::string_view::npos) return DeviceClass::Other;
  // The path starts with '<', so close is at least 1 and close - 1 can't wrap; "<>" gives an empty
  // layout and ends as Other.
  const std::string layout = toLower(path.substr(1, close - 1));
  if (layout == "keyboard") return DeviceClass::Keyboard;
  if (layout == "mouse") return DeviceClass::Mouse;
  if (layout == "gamepad" || layout == "joystick") return DeviceClass::Gamepad;
  if (layout == "touchscreen") return DeviceClass::Touchscreen;
  return DeviceClass::Other;
}

std::string_view deviceClassName(DeviceClass c) {
  switch (c) {
    case DeviceClass::Keyboard: return "Keyboard";
    case DeviceClass::Mouse: return "Mouse";
    case DeviceClass::Gamepad: return "Gamepad";
    case DeviceClass::Touchscreen: return "Touchscreen";
    case DeviceClass::Other: break;
  }
  return "Other";
}

}  // namespace eng
