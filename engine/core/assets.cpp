/*
 * Finds, loads and caches assets by id, keeping ownership and handing out plain pointers.
 * loadRaw() tries assets added in code, then remembered lookups, then picks a file and reads it as
 * a custom format, a media file or a data asset. Problems gather in a LoadReport that goes to the
 * thread's AssetProblemScope if one is active, or else to the log. One recursive lock covers the
 * store, and it is held for the whole of a load.
 */
#include "engine/core/assets.hpp"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/text.hpp"

#ifndef HOLDOUT_SOURCE_ASSETS
#define HOLDOUT_SOURCE_ASSETS "assets"
#endif

namespace eng {

namespace {

// Both are per thread and set through AssetProblemScope, so a scope on one thread doesn't affect
// loads on another.
thread_local LoadReport* t_problems = nullptr;
thread_local bool t_worker = false;

std::filesystem::path defaultRoot() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("HOLDOUT_ASSETS"); env && *env) return env;
  return HOLDOUT_SOURCE_ASSETS;
}

// Hands an asset file's problems to the collecting report, or to the log.
void deliver(LoadReport& r) {
  if (t_problems) {
    t_problems->merge(r);
  } else {
    r.flushToLog();
  }
}

std::string firstError(const LoadReport& r) {
  for (auto& p : r.problems())
    if (p.level == log::Level::Error) return p.message;
  return {};
}

// The dot must come after the last slash and have something behind it: "sfx/hit.wav" has an
// extension, while "ui.v2/click" and "click." have none.
bool hasExtension(std::string_view id) {
  const auto slash = id.rfind('/');
  const auto dot = id.rfind('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash) && dot + 1 < id.size();
}

std::string stripExtension(std::string_view id) {
  return hasExtension(id) ? std::string(id.substr(0, id.rfind('.'))) : std::string(id);
}

}  // namespace

namespace detail {

void reportAssetFailure(std::string_view id, const std::string& why) {
  const std::string line = eng::format("asset '{0}': {1}", id, why);
  if (t_problems) {
    t_problems->error("", line);
  } else {
    log::error("{0}", line);
  }
}

}  // namespace detail

// Saves the earlier values so that scopes can nest. End them in reverse order on the thread that
// made them; the report must outlive the scope.
AssetProblemScope::AssetProblemScope(LoadReport* report, bool workerThread)
    : previous_(t_problems), previousWorker_(t_worker) {
  t_problems = report;
  t_worker = workerThread;
}
AssetProblemScope::~AssetProblemScope() {
  t_problems = previous_;
  t_worker = previousWorker_;
}

// On failure `why` is set and `out` keeps its old value, since parse() throws before the
// assignment.
bool readJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot open the file";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  try {
    out = nlohmann::json::parse(ss.str());
  } catch (const nlohmann::json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the bracketed tag.
    std::string what = e.what();
    if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    why = "not valid JSON: " + what;
    return false;
  }
  return true;
}

struct Assets::Impl {
  // Recursive because reading an asset's fields can load the assets it refers to, on the same
  // thread with the lock already held.
  mutable std::recursive_mutex mutex;
  std::filesystem::path root = defaultRoot();
  // Keyed by file, so two ids that lead to the same file share one asset.
  std::map<std::string, std::unique_ptr<Asset>, std::less<>> byPath;   // resolved file -> asset
  struct Alias {
    std::string path;   // empty on failure
    std::string why;
  };
  // Failures are kept too, so a missing file is looked for once per key and gives the same reason
  // afterwards. The root is part of the key, so setRoot() starts fresh lookups while assets
  // already loaded stay alive.
  std::map<std::string, Alias, std::less<>> aliases;                  // root, id, format -> file
  std::map<std::string, std::unique_ptr<Asset>, std::less<>> added;   // made in code, by id
};

Assets::Assets() : CurrentInstance(this), impl_(std::make_unique<Impl>()) {}
Assets::~Assets() = default;

Assets& assets() { return Assets::current(); }

bool Assets::isSafeId(std::string_view id) {
  if (id.empty() || id.front() == '/' || id.find('\\') != std::string_view::npos ||
      id.find('\0') != std::string_view::npos || id.find(':') != std::string_view::npos)
    return false;
  // Compares whole path parts: "a/../b" is refused, but "a..b" passes.
  std::size_t start = 0;
  while (start <= id.size()) {
    const auto end = std::min(id.find('/', start), id.size());
    if (id.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

void Assets::setRoot(std::filesystem::path root) {
  std::lock_guard lock(impl_->mutex);
  impl_->root = std::move(root);
}

std::filesystem::path Assets::root() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->root;
}

std::size_t Assets::loadedCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->byPath.size() + impl_->added.size();
}

// Returns null for a null asset or an id already added; the first one stays, and the rejected one
// is destroyed. An added asset hides a file with the same id, as lookups try `added` first.
Asset* Assets::add(std::string_view id, std::unique_ptr<Asset> asset) {
  if (!asset) return nullptr;
  std::lock_guard lock(impl_->mutex);
  if (impl_->added.count(id)) return nullptr;
  asset->setAssetId(std::string(id));
  Asset* p = asset.get();
  impl_->added.emplace(std::string(id), std::move(asset));
  return p;
}

// Finds only what is already loaded and never reads a file. The key prefix leaves out the format,
// so a load under any format matches; its closing newline keeps "hit" from matching "hit2".
Asset* Assets::findRaw(std::string_view id) const {
  std::lock_guard lock(impl_->mutex);
  if (auto it = impl_->added.find(id); it != impl_->added.end()) return it->second.get();
  const std::string prefix = impl_->root.string() + '\n' + std::string(id) + '\n';
  for (auto it = impl_->aliases.lower_bound(prefix); it != impl_->aliases.end() && it->first.rfind(prefix, 0) == 0; ++it) {
    if (it->second.path.empty()) continue;
    if (auto a = impl_->byPath.find(it->second.path); a != impl_->byPath.end()) return a->second.get();
  }
  return nullptr;
}

// Turns the format's name into its asset type, which loadRaw() uses to find the format again.
Asset* Assets::loadFormat(std::string_view formatName, std::string_view id, std::string& why) {
  const AssetFormat* f = registry().findFormat(formatName);
  if (!f) {
    why = eng::format("no loader for {0} files is installed", formatName);
    return nullptr;
  }
  return loadRaw(id, f->type, why);
}

// Returns the asset, or null with the reason in `why`. A hint that names a registered format
// selects that format's loader; otherwise the file decides between data and media.
Asset* Assets::loadRaw(std::string_view id, std::type_index hint, std::string& why) {
  std::lock_guard lock(impl_->mutex);
  // Comes before the id check, so assets added in code may have ids that no file could have.
  if (auto it = impl_->added.find(id); it != impl_->added.end()) return it->second.get();
  if (!isSafeId(id)) {
    why = "refused: an asset id is a relative path without '..', ':' or '\\'";
    return nullptr;
  }
  const AssetFormat* format = registry().findFormat(hint);
  const std::string key = impl_->root.string() + '\n' + std::string(id) + '\n' + (format ? format->name : "");
  if (auto it = impl_->aliases.find(key); it != impl_->aliases.end()) {
    if (it->second.path.empty()) {
      why = it->second.why;
      return nullptr;
    }
    return impl_->byPath.at(it->second.path).get();
  }
  // Remembers the reason under this key. Copied into `why` first, because the next line moves it
  // away.
  auto fail = [&](std::string reason) -> Asset* {
    why = reason;
    impl_->aliases[key] = {std::string(), std::move(reason)};
    return nullptr;
  };
  // The asset must be in byPath already, or at() throws.
  auto succeed = [&](const std::string& path) -> Asset* {
    impl_->aliases[key] = {path, std::string()};
    return impl_->byPath.at(path).get();
  };

  namespace fs = std::filesystem;
  const fs::path& root = impl_->root;
  std::error_code ec;
  // Pick the file: a custom format, a data asset, or a media file by extension.
  enum class Kind { Format, Data, Media } kind;
  std::string rel;
  const MediaLoader* media = nullptr;
  if (format) {
    kind = Kind::Format;
    rel = hasExtension(id) ? std::string(id) : std::string(id) + ".json";
  } else if (hasExtension(id)) {
    // Only the lookup is lowered: "sfx/Hit.WAV" finds the ".wav" loader, but the file name keeps
    // its case.
    const std::string ext = toLower(id.substr(id.rfind('.')));
    rel = std::string(id);
    if (ext == ".json") {
      kind = Kind::Data;
    } else {
      kind = Kind::Media;
      media = registry().findMediaLoader(ext);
      if (!media) return fail(eng::format("no loader for '{0}' files is registered", ext));
    }
  } else if (fs::is_regular_file(root / (std::string(id) + ".json"), ec)) {
    kind = Kind::Data;
    rel = std::string(id) + ".json";
  } else {
    kind = Kind::Media;
    // A data file wins over media of the same name, and among media files the order of
    // mediaExtensions() decides.
    for (const std::string& ext : registry().mediaExtensions()) {
      if (fs::is_regular_file(root / (std::string(id) + ext), ec)) {
        rel = std::string(id) + ext;
        media = registry().findMediaLoader(ext);
        break;
      }
    }
    if (!media) return fail(eng::format("no file '{0}.json' (nor a media file of that name) under {1}", id, root.string()));
  }
  const fs::path file = root / rel;
  // Normalized so that "a/./b" and "a/b" give the same cache key.
  const std::string path = file.lexically_normal().string();
  if (impl_->byPath.count(path)) return succeed(path);
  if (!fs::is_regular_file(file, ec)) return fail(eng::format("no file '{0}' under {1}", rel, root.string()));

  LoadReport report(rel);
  const std::string assetId = stripExtension(id);
  if (kind == Kind::Media && t_worker && !media->anyThread) {
    // Doesn't go through fail(), which would remember the refusal and stop the main thread from
    // loading the file later.
    why = "left for the main thread";
    return nullptr;
  }
  if (kind == Kind::Media) {
    std::unique_ptr<Asset> a;
    try {
      a = media->load(file, report);
    } catch (const std::exception& e) {
      report.error("", std::string("could not be decoded: ") + e.what());
    }
    // The first error in the report becomes the reason. An asset that did load is kept even if its
    // report holds errors.
    if (!a) {
      std::string reason = firstError(report);
      return fail(reason.empty() ? std::string("could not be decoded") : reason);
    }
    a->setAssetId(assetId);
    impl_->byPath.emplace(path, std::move(a));
    deliver(report);
    return succeed(path);
  }

  nlohmann::json doc;
  std::string parseWhy;
  if (!readJsonFile(file, doc, parseWhy)) return fail(parseWhy);
  if (!doc.is_object()) return fail("the file is not a JSON object");

  if (kind == Kind::Format) {
    std::unique_ptr<Asset> a;
    try {
      // The loader gets the whole document, so the "type" and "fields" layout below doesn't apply
      // to custom formats.
      a = format->load(doc, assetId, report);
    } catch (const std::exception& e) {
      report.error("", std::string("could not be loaded: ") + e.what());
    }
    if (!a) {
      std::string reason = firstError(report);
      return fail(reason.empty() ? eng::format("not a valid {0} file", format->name) : reason);
    }
    a->setAssetId(assetId);
    impl_->byPath.emplace(path, std::move(a));
    deliver(report);
    return succeed(path);
  }

  // A data asset: {"type": ..., "fields": {...}}.
  auto type = doc.find("type");
  if (type == doc.end() || !type->is_string()) return fail("a data asset needs a \"type\" string");
  const AssetType* at = registry().findAsset(type->get<std::string>());
  if (!at) return fail(eng::format("unknown asset type '{0}'", type->get<std::string>()));
  if (!at->create) return fail(eng::format("the asset type '{0}' cannot be created", at->name));
  std::unique_ptr<Asset> owned = at->create();
  owned->setAssetId(assetId);
  Asset* a = owned.get();
  // In the cache before its fields are read, so that assets referring to each other resolve.
  impl_->byPath.emplace(path, std::move(owned));
  // The alias is needed as early as the asset: if A refers to B and B back to A, the inner load of
  // A ends here with A's pointer. A's fields may still be unread then, so B can keep the pointer
  // but not rely on its contents.
  impl_->aliases[key] = {path, std::string()};
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "type" && it.key() != "fields" && it.key() != "format")
      report.warning(it.key(), "unknown key; ignored");
  if (auto fields = doc.find("fields"); fields != doc.end()) {
    if (!at->fields) {
      if (fields->is_object() && !fields->empty()) report.warning("fields", eng::format("{0} has no fields; ignored", at->name));
    } else if (void* obj = at->fields->fromAsset(a)) {
      // If reading throws, the fields set so far remain and loading carries on to validate().
      ReadContext ctx(report);
      try {
        at->fields->read(obj, *fields, ctx);
      } catch (const std::exception& e) {
        report.error("", std::string("fields could not be read: ") + e.what());
      }
    }
  }
  // Runs even when the file has no "fields", so defaults are checked as well.
  try {
    a->validate(report);
  } catch (const std::exception& e) {
    report.error("", std::string("validate failed: ") + e.what());
  }
  deliver(report);
  // Errors from the fields or from validate() are reported, but the asset is still returned and
  // stays cached.
  return a;
}

}  // namespace eng
