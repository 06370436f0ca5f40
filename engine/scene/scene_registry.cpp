/*
 * Keeps an in-memory copy of the scene index and answers lookups by scene name from it. Each query
 * locks the one shared Index, lets refresh compare the assets root and the file's time stamp with
 * those last seen, and then reads the entries. Results are copied out before the lock is released,
 * because a later refresh may rebuild the list.
 */
#include "engine/scene/scene_registry.hpp"

#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/assets.hpp"
#include "engine/core/log.hpp"

namespace eng::scenes {

namespace {

struct Index {
  std::mutex mutex;
  std::string root;
  std::filesystem::file_time_type stamp{};
  bool loaded = false;
  std::vector<std::pair<std::string, std::string>> entries;   // name, file
};

Index& index() {
  static Index i;
  return i;
}

// Reads the index when the root or the file changed. Call with the mutex held.
void refresh(Index& ix) {
  namespace fs = std::filesystem;
  const fs::path root = assets().root();
  const fs::path file = root / "scenes" / "index.json";
  std::error_code ec;
  const auto stamp = fs::last_write_time(file, ec);
  // With no readable file the stamp becomes a fixed default value, so a missing index compares
  // equal on the next call and is not processed again.
  const fs::file_time_type seen = ec ? fs::file_time_type{} : stamp;
  if (ix.loaded && ix.root == root.string() && ix.stamp == seen) return;
  // Recorded before parsing, so a malformed index logs its error once and then counts as empty
  // until the file or root changes.
  ix.loaded = true;
  ix.root = root.string();
  ix.stamp = seen;
  ix.entries.clear();
  if (ec) {
    log::warnOnce("scene-index-missing:" + ix.root, "scenes/index.json: no scene registry under {0}", ix.root);
    return;
  }
  nlohmann::json doc;
  std::string why;
  if (!readJsonFile(file, doc, why)) {
    log::error("scenes/index.json: {0}", why);
    return;
  }
  const nlohmann::json* list = nullptr;
  if (doc.is_object()) {
    auto it = doc.find("scenes");
    if (it != doc.end()) list = &*it;
  }
  if (!list || !list->is_array()) {
    log::error("scenes/index.json: expected {\"scenes\": [{\"name\", \"file\"}]}");
    return;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& e = (*list)[i];
    auto n = e.is_object() ? e.find("name") : e.end();
    auto f = e.is_object() ? e.find("file") : e.end();
    if (!e.is_object() || n == e.end() || f == e.end() || !n->is_string() || !f->is_string()) {
      log::error("scenes/index.json: scenes[{0}] needs a \"name\" and a \"file\"; skipped", i);
      // One bad entry is dropped alone; the entries around it still load.
      continue;
    }
    if (!Assets::isSafeId(f->get<std::string>())) {
      log::error("scenes/index.json: scenes[{0}]: the file '{1}' is not a path under the assets root; skipped", i,
                 f->get<std::string>());
      continue;
    }
    ix.entries.emplace_back(n->get<std::string>(), f->get<std::string>());
  }
}

const std::string* lookup(Index& ix, std::string_view name) {
  refresh(ix);
  // The first match wins when a name is listed twice. The pointer refers into entries, so use it
  // only while the mutex is held.
  for (auto& [n, f] : ix.entries)
    if (n == name) return &f;
  return nullptr;
}

}  // namespace

bool exists(std::string_view name) {
  auto& ix = index();
  std::lock_guard lock(ix.mutex);
  return lookup(ix, name) != nullptr;
}

std::optional<std::filesystem::path> fileFor(std::string_view name) {
  auto& ix = index();
  std::lock_guard lock(ix.mutex);
  const std::string* f = lookup(ix, name);
  if (!f) return std::nullopt;
  return assets().root() / *f;
}

std::string indexedFile(std::string_view name) {
  auto& ix = index();
  std::lock_guard lock(ix.mutex);
  const std::string* f = lookup(ix, name);
  return f ? *f : std::string();
}

std::vector<std::string> names() {
  auto& ix = index();
  std::lock_guard lock(ix.mutex);
  refresh(ix);
  std::vector<std::string> out;
  for (auto& [n, f] : ix.entries) out.push_back(n);
  return out;
}

void reloadIndex() {
  auto& ix = index();
  std::lock_guard lock(ix.mutex);
  // Clearing the flag forces a reread at the next query, even if root and stamp are unchanged.
  ix.loaded = false;
}

}  // namespace eng::scenes
