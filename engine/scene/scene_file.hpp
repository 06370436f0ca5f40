#pragma once
// Scene files. A scene file holds a format, a name, optional navigation settings (kept as JSON for the
// navigation build) and its root objects:
//
//   { "format": 1, "name": "Greybox", "navigation": {...},
//     "objects": [ { "id": "window-east", "name": "Window East", "tag": "Barricade", "layer": "Default",
//                    "active": true, "transform": { "position": [12, 0, -4], "euler": [0, 90, 0], "scale": [1, 1, 1] },
//                    "components": [ { "type": "AIBarricade", "enabled": true, "fields": { "planks": 5 } } ],
//                    "children": [ ... ] },
//                  { "id": "zombie-1", "template": "templates/zombie", "transform": {...},
//                    "overrides": { "eng.AudioSource": { "volume": 0.7 }, "Head:eng.Light": {...} } } ] }
//
// Ids are unique in their file and are what references name. An instance entry may also set the root's
// name, tag, layer, active flag and transform, add components and children; an override key is "Type"
// for the instance root or "Child/Path:Type" for an object inside it.
//
// Every problem is one line in the report, naming the file, the object (its id, or its place such as
// "objects[3]") and the field ("AIBarricade.planks"). Only an unreadable file stops the load.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/load_report.hpp"
#include "engine/core/scene.hpp"

namespace eng {

enum class LoadMode { Single, Additive };

struct SceneFile {
  std::string file;              // for report lines
  std::string name;              // the file's "name", else its file name
  nlohmann::json navigation;     // null when absent
  nlohmann::json objects = nlohmann::json::array();
};

// Checks the top level of a parsed scene; false (with the reason in the report) when it cannot load.
bool parseSceneFile(const nlohmann::json& doc, SceneFile& out, LoadReport& report);
bool readSceneFile(const std::filesystem::path& path, SceneFile& out, LoadReport& report);

namespace scenes {

// Synchronous loads for tests and the runner: parse, build, resolve, validate, then (single mode) unload
// the other non-persistent scenes, and wake the new one at once. Null when the file cannot load at all;
// the report holds every problem, which is also logged.
Scene* loadFromFile(const std::filesystem::path& path, LoadReport& report, LoadMode mode = LoadMode::Single);
Scene* loadFromJson(const nlohmann::json& doc, std::string_view name, LoadReport& report,
                    LoadMode mode = LoadMode::Single);

// The scene file's "navigation" object, for the navigation build; null when it had none.
const nlohmann::json* navigationSettings(const Scene& scene);

}  // namespace scenes
}  // namespace eng
