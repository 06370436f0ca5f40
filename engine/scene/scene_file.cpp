/*
 * Reads a scene file or JSON document, checks its top-level keys, and hands the result to the
 * synchronous loader. Both load functions fill a SceneFile through parseSceneFile() and pass it to
 * detail::loadParsed(), with one LoadReport collecting problems all the way. Object entries are
 * copied here unchecked; the builder examines them later.
 */
#include "engine/scene/scene_file.hpp"

#include "engine/core/assets.hpp"
#include "engine/core/fields.hpp"
#include "engine/scene/internal/loading.hpp"
#include "engine/scene/template.hpp"

namespace eng {

using nlohmann::json;

// On false, `out` may already hold the name and navigation, since the objects are checked after
// them.
bool parseSceneFile(const json& doc, SceneFile& out, LoadReport& report) {
  report.setObject("");
  if (!doc.is_object()) {
    report.error("", "a scene file is a JSON object {\"format\", \"name\", \"objects\"}; not loaded");
    return false;
  }
  // A missing format is tolerated, but 2, "1" and 1.0 are all refused: the value must be a JSON
  // integer equal to 1.
  if (auto f = doc.find("format"); f == doc.end()) {
    report.warning("format", "no format given; reading it as format 1");
  } else if (!f->is_number_integer() || f->get<std::int64_t>() != 1) {
    report.error("format", "unsupported scene format " + f->dump() + " (this build reads format 1); not loaded");
    return false;
  }
  if (auto n = doc.find("name"); n != doc.end()) {
    if (n->is_string()) out.name = n->get<std::string>();
    else report.warning("name", "a name is a string; ignored");
  }
  if (auto nav = doc.find("navigation"); nav != doc.end()) {
    // An explicit null counts as absent and passes silently; another wrong type is reported, yet
    // the load goes on.
    if (nav->is_object()) out.navigation = *nav;
    else if (!nav->is_null()) report.error("navigation", "navigation settings are an object; ignored");
  }
  auto objects = doc.find("objects");
  if (objects == doc.end()) {
    report.warning("objects", "the scene has no objects");
    out.objects = json::array();
  } else if (!objects->is_array()) {
    report.error("objects", "expected an array of object entries, got " + detail::jsonTypeName(*objects) + "; not loaded");
    return false;
  } else {
    out.objects = *objects;
  }
  // Catches misspellings: a file with "object" instead of "objects" loads empty, with one warning
  // for the missing key and one for the unknown key.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& k = it.key();
    if (k != "format" && k != "name" && k != "navigation" && k != "objects")
      report.warning(k, "unknown scene key; ignored");
  }
  return true;
}

bool readSceneFile(const std::filesystem::path& path, SceneFile& out, LoadReport& report) {
  // A file name already set in the report is kept, so a caller can choose how report lines name
  // the file.
  if (report.file().empty()) report.setFile(path.string());
  out.file = report.file();
  // Only a fallback: "yard.json" gives "yard", and a string "name" in the file then replaces it.
  if (out.name.empty()) out.name = path.stem().string();
  json doc;
  std::string why;
  if (!readJsonFile(path, doc, why)) {
    report.error("", why + "; not loaded");
    return false;
  }
  return parseSceneFile(doc, out, report);
}

namespace scenes {

Scene* loadFromFile(const std::filesystem::path& path, LoadReport& report, LoadMode mode) {
  install();
  SceneFile f;
  if (!readSceneFile(path, f, report)) {
    report.flushToLog();
    return nullptr;
  }
  return detail::loadParsed(f, f.name, report, mode);
}

Scene* loadFromJson(const json& doc, std::string_view name, LoadReport& report, LoadMode mode) {
  install();
  if (report.file().empty()) report.setFile(std::string(name));
  SceneFile f;
  f.file = report.file();
  f.name = std::string(name);
  if (!parseSceneFile(doc, f, report)) {
    report.flushToLog();
    return nullptr;
  }
  // The caller's name wins over the file's: it is how the game refers to the scene.
  return detail::loadParsed(f, std::string(name), report, mode);
}

}  // namespace scenes
}  // namespace eng
