// The built-in connections carry settings into the mixer, the render quality and the display mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/mixer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/settings/builtin_connections.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

// Google Test builds a new fixture for each test, so a parameter, setting or log line from one
// test's world does not carry over through these members. Members are destroyed in reverse order,
// so the settings go before the world.
class SettingsConnectionsTest : public ::testing::Test {
 protected:
  eng::testing::TestWorld world;
  SettingsCollection settings;
};

TEST_F(SettingsConnectionsTest, VolumeMapsLinearToDecibelsAndBack) {
  MixerVolumeConnection c("MusicVolume");
  struct Case {
    float volume, dB;
  };
  // The mapping is 20 * log10(volume): 0.5 gives -6.0206 dB and 0.1 gives -20 dB. Zero and
  // negative volumes have no finite logarithm, so both must land on the kSilenceDb floor.
  for (const Case k : {Case{1.f, 0.f}, Case{0.5f, -6.0206f}, Case{0.1f, -20.f}, Case{0.f, mixer::kSilenceDb},
                       Case{-1.f, mixer::kSilenceDb}}) {
    c.set(k.volume);
    ASSERT_TRUE(mixer::getParameter("MusicVolume").has_value());
    EXPECT_NEAR(*mixer::getParameter("MusicVolume"), k.dB, 1e-3f) << "volume " << k.volume;
  }
  // The way back is 10^(dB / 20), so -20 dB reads as 0.1. The silence floor must read as exactly
  // 0, not as a tiny positive volume, which is why that check has no tolerance.
  mixer::setParameter("MusicVolume", -20.f);
  EXPECT_NEAR(c.get(), 0.1f, 1e-5f);
  mixer::setParameter("MusicVolume", mixer::kSilenceDb);
  EXPECT_EQ(c.get(), 0.f);

  // NaN never reaches the mixer.
  c.set(std::numeric_limits<float>::quiet_NaN());
  // NaN compares unequal to every number, itself included, so this equality also shows that no NaN
  // was stored.
  EXPECT_EQ(*mixer::getParameter("MusicVolume"), mixer::kSilenceDb);

  // With no such parameter in the mixer, get() answers with the kMissingVolume marker, so callers
  // have to tell it apart from a real volume.
  MixerVolumeConnection missing("NoSuchVolume");
  EXPECT_EQ(missing.get(), MixerVolumeConnection::kMissingVolume);
}

TEST_F(SettingsConnectionsTest, VolumeSettingFollowsTheMixerBothWays) {
  MixerVolumeConnectionAsset asset;
  asset.exposedParameterName = "SFXVolume";
  FloatSetting& s = settings.getOrCreateFloat("sfxVolume", 1.f, 0.f, 1.f);
  ASSERT_TRUE(s.connect(asset));
  s.set(0.5f);
  // The setting stays linear at 0.5 while the mixer holds decibels; the conversion is the
  // connection's job.
  EXPECT_NEAR(*mixer::getParameter("SFXVolume"), -6.0206f, 1e-3f);
  // A change made at the mixer shows in the setting, without echoing back.
  mixer::setParameter("SFXVolume", -20.f);
  EXPECT_NEAR(s.get(), 0.1f, 1e-5f);

  // An asset with no parameter name has nothing to drive, so connect() reports false.
  MixerVolumeConnectionAsset unnamed;
  FloatSetting& other = settings.getOrCreateFloat("otherVolume", 1.f, 0.f, 1.f);
  EXPECT_FALSE(other.connect(unnamed));
}

TEST_F(SettingsConnectionsTest, RenderScaleSettingApplies) {
  RenderScaleConnectionAsset asset;
  // No range is passed here, unlike for the volume settings, so 0.01 gets as far as the renderer
  // and the limit of 0.1 is the renderer's own.
  FloatSetting& s = settings.getOrCreateFloat("renderScale", 1.f);
  ASSERT_TRUE(s.connect(asset));
  s.set(0.5f);
  EXPECT_FLOAT_EQ(renderer::renderScale(), 0.5f);
  // The renderer clamps; the setting is told what is in use.
  s.set(0.01f);
  EXPECT_FLOAT_EQ(renderer::renderScale(), 0.1f);
  EXPECT_FLOAT_EQ(s.get(), 0.1f);
}

TEST_F(SettingsConnectionsTest, UpscalingIndicesSelectFiltersAndBadIndicesFallBackToAuto) {
  UpscalingConnection c;
  // The position in this table is the index a setting stores, so the order is part of the
  // contract. The loop below runs to kLabelCount, and the table must have at least that many
  // entries.
  const Upscaling byIndex[] = {Upscaling::Auto, Upscaling::Linear, Upscaling::Point, Upscaling::Fsr1,
                               Upscaling::Stp};
  for (int i = 0; i < UpscalingConnection::kLabelCount; ++i) {
    c.set(i);
    EXPECT_EQ(renderer::upscaling(), byIndex[i]);
    EXPECT_EQ(c.get(), i);
  }
  int notified = -1;
  // The subscription refers to this local object, so it is removed at the end with the same object
  // and method pair that added it.
  struct Listener {
    int* out;
    void on(int v) { *out = v; }
  } l{&notified};
  c.changed.subscribe(l, &Listener::on);
  for (int bad : {7, -1}) {
    // Starting from index 3 moves the filter away from Auto, so the fallback is a visible change.
    // Clearing the log makes each bad index produce its own warning.
    c.set(3);
    world.log().clear();
    c.set(bad);
    EXPECT_EQ(renderer::upscaling(), Upscaling::Auto) << bad;
    // Listeners hear 0, the index of Auto that is really in use, and not the 7 or -1 that was
    // asked for.
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(world.log().contains(log::Level::Warning, "Index out of range")) << world.log().dump();
  }
  c.changed.unsubscribe(l, &Listener::on);
}

TEST_F(SettingsConnectionsTest, UpscalingLabelsNeedFive) {
  UpscalingConnection c;
  ASSERT_EQ(c.optionLabels().size(), 5u);
  EXPECT_EQ(c.optionLabels()[4], "STP (RECOMMENDED)");
  // Four labels for five filters are refused as a whole: the old list stays, as "Auto" at index 0
  // shows.
  EXPECT_FALSE(c.setOptionLabels({"a", "b", "c", "d"}));
  EXPECT_TRUE(world.log().contains(log::Level::Error, "Invalid new labels"));
  EXPECT_EQ(c.optionLabels()[0], "Auto");
  EXPECT_TRUE(c.setOptionLabels({"a", "b", "c", "d", "e"}));
  EXPECT_EQ(c.optionLabels()[0], "a");
  c.refreshOptionLabels();
  EXPECT_EQ(c.optionLabels()[0], "Auto");

  // An option setting over the connection never sends an index past its labels.
  UpscalingConnectionAsset asset;
  OptionSetting& s = settings.getOrCreateOption("upscaling", 0, UpscalingConnection::defaultLabels());
  ASSERT_TRUE(s.connect(asset));
  s.set(9);
  // The setting limits 9 to the last of its five labels, index 4, which selects Stp. The fallback
  // to Auto is not reached on this path.
  EXPECT_EQ(s.get(), 4);
  EXPECT_EQ(renderer::upscaling(), Upscaling::Stp);
}

TEST_F(SettingsConnectionsTest, DisplaySettingsChangeOnePropertyEach) {
  const auto resolutions = display::resolutions();
  const auto rates = display::refreshRates();
  // Index 1 is selected below and rates.back() is read, so two resolutions and one rate are the
  // least this test can work with.
  ASSERT_GE(resolutions.size(), 2u);
  ASSERT_FALSE(rates.empty());
  EXPECT_EQ(display::resolutionLabels().size(), resolutions.size());

  DisplayConnectionAsset res, rate, vsync, full;
  res.property = DisplayProperty::Resolution;
  rate.property = DisplayProperty::RefreshRate;
  vsync.property = DisplayProperty::VSync;
  full.property = DisplayProperty::Fullscreen;
  OptionSetting& resolution = settings.getOrCreateOption("resolution", 0, display::resolutionLabels());
  OptionSetting& refresh = settings.getOrCreateOption("refreshRate", 0, display::refreshRateLabels());
  TypedSetting<bool>& vSync = settings.getOrCreateBool("vSync", true);
  TypedSetting<bool>& fullscreen = settings.getOrCreateBool("fullscreen", false);
  ASSERT_TRUE(resolution.connect(res));
  ASSERT_TRUE(refresh.connect(rate));
  ASSERT_TRUE(vSync.connect(vsync));
  ASSERT_TRUE(fullscreen.connect(full));
  // The wrong value type is refused.
  EXPECT_FALSE(settings.getOrCreateBool("resolutionAsBool", false).connect(res));

  // Taken before the first change, so that the resolution switch can be shown to leave vSync as it
  // was.
  const DisplayMode before = renderer::display();
  resolution.set(1);
  EXPECT_EQ(renderer::display().resolution, resolutions[1]);
  EXPECT_EQ(renderer::display().vSync, before.vSync);
  fullscreen.set(true);
  EXPECT_TRUE(renderer::display().fullscreen);
  EXPECT_EQ(renderer::display().resolution, resolutions[1]);
  vSync.set(false);
  EXPECT_FALSE(renderer::display().vSync);
  refresh.set(static_cast<int>(rates.size()) - 1);
  EXPECT_EQ(renderer::display().refreshRate, rates.back());

  // A raw index past the list leaves the mode alone.
  DisplayOptionConnection direct(DisplayProperty::Resolution);
  // A connection made on its own reads the current mode, so it finds index 1 as chosen earlier
  // through the setting.
  EXPECT_EQ(direct.get(), 1);
  // size() is the first index past the end. Calling the connection directly skips the limiting an
  // OptionSetting does, so its own range check is what is tested.
  direct.set(static_cast<int>(resolutions.size()));
  EXPECT_EQ(renderer::display().resolution, resolutions[1]);
  EXPECT_TRUE(world.log().contains(log::Level::Warning, "out of range"));
}

}  // namespace
