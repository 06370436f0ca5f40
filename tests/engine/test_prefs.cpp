/*
 * Checks a key-value store kept as a JSON file: values must survive a save and reopen, damaged
 * files must be set aside, and a failed save must leave the previous file intact. The file tests
 * share a fixture that gives each one its own temporary folder and collects the warnings logged
 * while it runs, so a test can demand exactly one warning or none. The other tests cover the
 * in-memory store, the process-wide store and the default folder.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/prefs.hpp"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards, plus the warnings logged meanwhile.
class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "holdout-prefs-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the writable buffer of tmpl, which
    // then holds the real folder name.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    file = dir / "sub" / "prefs.json";
    // The callback captures this, so TearDown has to remove the sink before the fixture is
    // destroyed.
    sink = eng::log::addSink([this](eng::log::Level l, std::string_view m) {
      if (l >= eng::log::Level::Warning) warnings.emplace_back(m);
    });
  }
  void TearDown() override {
    eng::log::removeSink(sink);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir, file;
  int sink = 0;
  std::vector<std::string> warnings;
};

TEST_F(PrefsFile, RoundTripThroughAFolderThatDoesNotExistYet) {
  auto p = eng::Prefs::openFile(file);
  EXPECT_FALSE(p->hasKey("touch.fireX"));   // a missing file is an empty store
  p->setString("username", "Zo\xc3\xab \"Z\"");
  p->setInt("round", -12);
  p->setFloat("touch.fireX", 0.1f);
  p->setFloat("sensitivity", 3.0f);
  // JSON has no number for infinity; after reopening, the key reads as the caller's default, 7,
  // and no warning is logged.
  p->setFloat("broken", std::numeric_limits<float>::infinity());
  p->setInt("gone", 1);
  p->deleteKey("gone");
  ASSERT_TRUE(p->save());
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
      << "the temporary file is renamed, not left behind";
  // The comma matters: 0.1f widened to double would print as 0.10000000149 and more digits, which
  // does not contain "0.1,".
  EXPECT_NE(read(file).find("0.1,"), std::string::npos) << read(file);

  auto q = eng::Prefs::openFile(file);
  EXPECT_EQ(q->getString("username"), "Zo\xc3\xab \"Z\"");
  EXPECT_EQ(q->getInt("round"), -12);
  EXPECT_EQ(q->getFloat("touch.fireX"), 0.1f);
  EXPECT_EQ(q->getFloat("sensitivity"), 3.0f);   // a whole float stays a float
  EXPECT_EQ(q->getFloat("broken", 7.f), 7.f);
  EXPECT_FALSE(q->hasKey("gone"));
  EXPECT_TRUE(warnings.empty());

  // Saving again replaces the file; load() drops what was only in memory.
  q->setInt("round", 3);
  ASSERT_TRUE(q->save());
  q->setInt("unsaved", 1);
  EXPECT_TRUE(q->load());
  EXPECT_EQ(q->getInt("round"), 3);
  EXPECT_FALSE(q->hasKey("unsaved"));
}

TEST_F(PrefsFile, CorruptOrTruncatedFileIsMovedAsideAndTheStoreStartsEmpty) {
  // In order: cut off inside a string, empty, no JSON at all, valid JSON that is not an object,
  // and a valid object with text after it.
  const std::string bodies[] = {"{\"round\": 3, \"username\": \"ab", "", "not json", "[1, 2]", "{\"a\": 1} trailing"};
  for (const auto& body : bodies) {
    warnings.clear();
    write(file, body);
    auto p = eng::Prefs::openFile(file);
    EXPECT_FALSE(p->hasKey("round")) << body;
    EXPECT_FALSE(fs::exists(file)) << body;
    fs::path bad = file;
    // += extends the file name itself, giving prefs.json.bad, where /= would add a folder level.
    bad += ".bad";
    EXPECT_EQ(read(bad), body) << "an older .bad is replaced";
    ASSERT_EQ(warnings.size(), 1u) << body;
    EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];

    // The store is usable and saves a good file again.
    p->setInt("round", 4);
    ASSERT_TRUE(p->save());
    EXPECT_EQ(eng::Prefs::openFile(file)->getInt("round"), 4);
  }
}

TEST_F(PrefsFile, WrongKindsAndOutOfRangeValuesReadAsDefaults) {
  write(file, R"({"i": 5, "f": 2.5, "s": "text", "huge": 9999999999, "b": true, "n": null, "l": [1],
                  "neg": -2147483648, "u": 18446744073709551615})");
  auto p = eng::Prefs::openFile(file);
  // Kinds are strict: 2.5 does not read as an int, nor 5 as a float. Range counts too: 9999999999
  // is above the int maximum of 2147483647, while -2147483648 is the minimum and still fits.
  EXPECT_EQ(p->getInt("f", -1), -1);
  EXPECT_EQ(p->getInt("s", -1), -1);
  EXPECT_EQ(p->getFloat("i", -1.f), -1.f);
  EXPECT_EQ(p->getFloat("s", -1.f), -1.f);
  EXPECT_EQ(p->getString("i", "d"), "d");
  EXPECT_EQ(p->getInt("huge", -1), -1);
  EXPECT_EQ(p->getInt("u", -1), -1);
  EXPECT_EQ(p->getInt("neg", -1), -2147483648);
  for (const char* k : {"b", "n", "l"}) {
    EXPECT_EQ(p->getInt(k, -1), -1) << k;
    EXPECT_EQ(p->getString(k, "d"), "d") << k;
  }
  EXPECT_EQ(p->getInt("i"), 5);
  EXPECT_EQ(p->getFloat("f"), 2.5f);
  EXPECT_EQ(p->getString("s"), "text");
  EXPECT_EQ(p->getInt("missing", 9), 9);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PrefsFile, FailedSaveKeepsTheOldFile) {
  auto p = eng::Prefs::openFile(file);
  p->setInt("round", 1);
  ASSERT_TRUE(p->save());
  // A folder where the file should be makes the rename fail.
  auto blocked = eng::Prefs::openFile(file.parent_path());
  EXPECT_EQ(warnings.size(), 1u);   // "is not a file"
  blocked->setInt("round", 2);
  EXPECT_FALSE(blocked->save());
  EXPECT_EQ(eng::Prefs::openFile(file)->getInt("round"), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(Prefs, MemoryStoreAndGlobal) {
  auto m = eng::Prefs::memory();
  EXPECT_TRUE(m->inMemory());
  m->setFloat("x", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(m->getFloat("x", 1.5f), 1.5f);
  m->setString("x", "now text");
  EXPECT_EQ(m->getString("x"), "now text");
  EXPECT_TRUE(m->save());
  EXPECT_TRUE(m->load());
  EXPECT_EQ(m->getString("x"), "now text");

  eng::setPrefs(std::move(m));
  EXPECT_EQ(eng::prefs().getString("x"), "now text");
  // Passing null leaves an empty in-memory store in place, so prefs() can still be called.
  eng::setPrefs(nullptr);
  EXPECT_FALSE(eng::prefs().hasKey("x"));
  EXPECT_TRUE(eng::prefs().inMemory());
}

TEST(Prefs, DefaultFolderFollowsXdg) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because a later setenv may invalidate the pointer getenv returned; after that, oldXdg
  // only tells whether the variable was set.
  std::string saved = oldXdg ? oldXdg : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(eng::defaultPrefsFolder(), fs::path("/tmp/cfg/holdout"));
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  // The relative value is passed over for a .config folder. Just the last two parts are compared,
  // as what comes before them depends on the machine.
  EXPECT_EQ(eng::defaultPrefsFolder().filename(), "holdout");
  EXPECT_EQ(eng::defaultPrefsFolder().parent_path().filename(), ".config");
  if (oldXdg) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
