#pragma once
// Data assets and media, loaded by id, once, and kept as long as their store (the program's, or a test
// world's).
//
// An id is a path under the assets root. A data asset is <root>/<id>.json, of the form
// {"type": "GunData", "fields": {...}}, and its id is the path without the extension. A media file is
// named with its extension ("textures/greybox_preview.png") or without it ("audio/plank_hammer"), in
// which case the extensions of the registered media loaders are tried in turn. Ids that are absolute,
// contain a ".." segment or a backslash are refused. The root is $HOLDOUT_ASSETS, else the source tree's
// assets/ folder.
//
// Loading is safe from any thread (the scene loader's worker loads ahead of the main thread); failures
// are cached per id, reported and returned as null, never thrown.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/asset.hpp"
#include "engine/core/current.hpp"

namespace eng {

class LoadReport;
class Template;

// A reference to a data asset or media file. Assets outlive every object of the engine that uses their
// store, so a plain pointer is safe.
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::nullptr_t) {}
  AssetRef(T* p) : ptr_(p) {}
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool operator==(const AssetRef&) const = default;   // identity
  bool operator==(const T* p) const { return ptr_ == p; }

 private:
  T* ptr_ = nullptr;
};

// A reference to a template (engine/scene/template.hpp), by identity. get() is defined by the scene
// library, which owns the Template class.
class TemplateRef {
 public:
  TemplateRef() = default;
  TemplateRef(std::nullptr_t) {}
  explicit TemplateRef(const Asset* t) : asset_(t) {}
  TemplateRef(const Template* t);   // NOLINT: as convenient as a pointer
  const Template* get() const;
  const Asset* asset() const { return asset_; }
  explicit operator bool() const { return asset_ != nullptr; }
  bool operator==(const TemplateRef&) const = default;

 private:
  const Asset* asset_ = nullptr;
};

// makeCurrent() makes a store the one assets() returns while it lives. A test world owns one, so that no
// asset (nor a value kept in one) outlives the test that loaded it.
class Assets : public detail::CurrentInstance<Assets> {
 public:
  Assets();
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  // Cached and shared. Null, with one log line, when it is missing, malformed or of another type.
  template <class T> T* load(std::string_view id);
  // Already loaded, or null.
  template <class T> T* find(std::string_view id);

  // The general forms. `hint` picks a custom file format registered for that type (templates); `why`
  // says what failed. Nothing is logged.
  Asset* loadRaw(std::string_view id, std::type_index hint, std::string& why);
  Asset* loadFormat(std::string_view formatName, std::string_view id, std::string& why);
  Asset* findRaw(std::string_view id) const;

  // Adds an asset made in code under `id`; an id already taken keeps its asset (and null is returned).
  Asset* add(std::string_view id, std::unique_ptr<Asset> asset);

  void setRoot(std::filesystem::path root);
  std::filesystem::path root() const;
  static bool isSafeId(std::string_view id);
  std::size_t loadedCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The current store: the one made current last that still lives, else the program's own.
Assets& assets();

// Reads and parses a JSON file; false with a one-line reason (missing file, parse error with line and column).
bool readJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& why);

// While alive, problems met loading assets on this thread go into `report` instead of the log. The scene
// loader's worker uses it, so that its lines reach the log from the main thread; with `workerThread`,
// media whose loader must run on the main thread are left for it (not loaded, not cached as failed).
class AssetProblemScope {
 public:
  explicit AssetProblemScope(LoadReport* report, bool workerThread = false);
  ~AssetProblemScope();
  AssetProblemScope(const AssetProblemScope&) = delete;
  AssetProblemScope& operator=(const AssetProblemScope&) = delete;

 private:
  LoadReport* previous_;
  bool previousWorker_;
};

namespace detail {
void reportAssetFailure(std::string_view id, const std::string& why);
std::string assetTypeName(const Asset&);
std::string demangle(const char* mangled);
std::string typeNameOf(const std::type_info&);
}  // namespace detail

template <class T>
T* Assets::load(std::string_view id) {
  static_assert(std::is_base_of_v<Asset, T>, "assets are classes derived from eng::Asset");
  std::string why;
  Asset* a = loadRaw(id, std::type_index(typeid(T)), why);
  if (!a) {
    detail::reportAssetFailure(id, why);
    return nullptr;
  }
  T* t = dynamic_cast<T*>(a);
  if (!t) {
    detail::reportAssetFailure(id, "is a " + detail::assetTypeName(*a) + ", not a " + detail::typeNameOf(typeid(T)));
    return nullptr;
  }
  return t;
}

template <class T>
T* Assets::find(std::string_view id) {
  return dynamic_cast<T*>(findRaw(id));
}

}  // namespace eng
