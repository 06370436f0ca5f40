#pragma once
// Small persistent settings (touch layout, options): strings, ints and floats by key, kept in one JSON file.
// Stored values are data to check: a value of the wrong kind, an int outside int range or a non-finite float
// reads as the caller's default.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Prefs {
 public:
  // A store kept in `file` (loaded now; a missing file is an empty store). save() creates the folder.
  static std::unique_ptr<Prefs> openFile(std::filesystem::path file);
  // A store that lives in memory only: save() and load() succeed and change nothing.
  static std::unique_ptr<Prefs> memory();

  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  std::string getString(std::string_view key, std::string def = {}) const;
  void setString(std::string_view key, std::string value);
  int getInt(std::string_view key, int def = 0) const;
  void setInt(std::string_view key, int value);
  float getFloat(std::string_view key, float def = 0.f) const;
  void setFloat(std::string_view key, float value);

  // Atomic: writes a temporary file beside the real one, flushes it to disk, then renames it over.
  // Returns false (with one log line) when the file cannot be written; the old file is then untouched.
  bool save();
  // Replaces the contents with the file's. A corrupt file is renamed aside to "<file>.bad" (replacing an
  // older one), logged once, and the store starts empty; that returns false. A missing file is empty.
  bool load();

  const std::filesystem::path& file() const { return file_; }   // empty for a memory store
  bool inMemory() const { return file_.empty(); }

 private:
  Prefs() = default;
  using Value = std::variant<std::string, std::int64_t, double>;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
};

// $XDG_CONFIG_HOME/holdout, or ~/.config/holdout.
std::filesystem::path defaultPrefsFolder();

// The store the game reads; an in-memory one until the runner (or a test) installs another.
Prefs& prefs();
void setPrefs(std::unique_ptr<Prefs>);   // null puts back a fresh in-memory store

}  // namespace eng
