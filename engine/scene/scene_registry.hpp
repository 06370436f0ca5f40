#pragma once
// The scene registry: assets/scenes/index.json names the scenes that can be loaded by name.
//
//   { "scenes": [ { "name": "K Main Menu", "file": "scenes/main_menu.json" },
//                 { "name": "Greybox", "file": "scenes/greybox.json" } ] }
//
// Files are relative to the assets root. The index is read again when the root or the file changes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::scenes {

bool exists(std::string_view name);
// The scene's file under the assets root; empty when the name is unknown.
std::optional<std::filesystem::path> fileFor(std::string_view name);
// The file as written in the index ("scenes/greybox.json"), for report lines; empty when unknown.
std::string indexedFile(std::string_view name);
std::vector<std::string> names();   // in index order
void reloadIndex();

}  // namespace eng::scenes
