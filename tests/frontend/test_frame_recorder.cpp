// The transparent-background frame recorder: alpha from a black and a white render, the numbered folder,
// safe capture names, and one saved frame per capture up to the limit (with real frames where the machine
// can draw them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"
#include "frontend/frame_recorder.hpp"
#include "menus_fixture.hpp"

using namespace holdout;
namespace fs = std::filesystem;
using Recorder = TransparentBackgroundScreenshotRecorder;

namespace {

// A private working folder for each test, since the recorder writes relative to it.
class FrameRecorder : public holdout::testing::MenusWorld {
 protected:
  void SetUp() override {
    MenusWorld::SetUp();
    previous = fs::current_path();
    dir = fs::temp_directory_path() / ("holdout-recorder-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(dir);
    MenusWorld::TearDown();
  }
  fs::path previous, dir;
};

TEST_F(FrameRecorder, AlphaComesFromTheBlackAndWhiteRenders) {
  // Pixels: pure background; opaque red; half-transparent grey (0.5 alpha over each background).
  const std::vector<std::uint8_t> black = {0, 0, 0, 255, 255, 0, 0, 255, 64, 64, 64, 255};
  const std::vector<std::uint8_t> white = {255, 255, 255, 255, 255, 0, 0, 255, 192, 192, 192, 255};
  const auto out = Recorder::ComputeTransparency(black, white);
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 4, out.begin() + 8), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_NEAR(out[11], 127, 1);
  EXPECT_NEAR(out[8], 128, 2);   // 64 / 0.5
}

TEST_F(FrameRecorder, TheFolderIsTheFirstFreeNumberedOne) {
  EXPECT_EQ(Recorder::CreateCaptureFolder(dir, "Screenshots"), dir / "Screenshots");
  EXPECT_EQ(Recorder::CreateCaptureFolder(dir, "Screenshots"), dir / "Screenshots1");
  fs::create_directories(dir / "Screenshots3");
  EXPECT_EQ(Recorder::CreateCaptureFolder(dir, "Screenshots"), dir / "Screenshots2");
  EXPECT_EQ(Recorder::CreateCaptureFolder(dir, "Screenshots"), dir / "Screenshots4");
  EXPECT_TRUE(Recorder::CreateCaptureFolder(dir, "../out").empty());

  // Woken on a camera: its two copies, and the folder chosen in the working directory.
  eng::GameObject& g = eng::createObject("Capture Camera");
  g.addComponent<eng::Camera>();
  auto& r = g.addComponent<Recorder>();
  EXPECT_EQ(fs::weakly_canonical(r.CaptureFolder()), fs::weakly_canonical(dir / "Screenshots5"));
  EXPECT_FALSE(fs::exists(dir / "Screenshots5"));   // made at the first saved frame
  ASSERT_NE(r.WhiteCamera(), nullptr);
  ASSERT_NE(r.BlackCamera(), nullptr);
  EXPECT_EQ(r.WhiteCamera()->gameObject().name(), "White Background Camera");
  EXPECT_EQ(r.BlackCamera()->background, (eng::Color{0, 0, 0, 1}));
  EXPECT_FALSE(r.WhiteCamera()->enabled());
  // Game time keeps its pace until a capture is asked for.
  EXPECT_EQ(world.engine().captureFrameRate(), 0.f);
  r.CaptureFrame("first");
  EXPECT_EQ(world.engine().captureFrameRate(), 24.f);
}

TEST_F(FrameRecorder, CaptureNamesAreOneFileNameInsideTheFolder) {
  for (const char* bad : {"", "..", "../escape", "a/b", "a\\b", "x..y"}) EXPECT_FALSE(Recorder::IsSafeName(bad)) << bad;
  for (const char* good : {"frame 1", "Hero.take2", "shot_01"}) EXPECT_TRUE(Recorder::IsSafeName(good)) << good;
}

// With real frames: each capture saves one PNG and counts once, up to framesToCapture; the same name
// replaces its file (and counts); a bad name saves and counts nothing.
TEST_F(FrameRecorder, EachCaptureSavesOneFrameUpToTheLimit) {
  if (!eng::renderer::enablePictures({32, 32})) GTEST_SKIP() << "no GLES 3 context on this machine";
  eng::GameObject& g = eng::createObject("Capture Camera");
  g.addComponent<eng::Camera>();
  auto& r = g.addComponent<Recorder>();
  r.framesToCapture = 3;
  world.step();
  for (const char* name : {"a", "../c", "b", "b", "d"}) {
    r.CaptureFrame(name);
    world.step();
  }
  eng::renderer::disablePictures();
  EXPECT_EQ(r.FramesCaptured(), 3);
  EXPECT_EQ(world.engine().captureFrameRate(), 0.f);   // back to real time once the limit is reached
  EXPECT_TRUE(fs::exists(r.CaptureFolder() / "a shot.png"));
  EXPECT_TRUE(fs::exists(r.CaptureFolder() / "b shot.png"));
  EXPECT_FALSE(fs::exists(r.CaptureFolder() / "d shot.png"));   // past the limit
  EXPECT_EQ(std::distance(fs::directory_iterator(r.CaptureFolder()), fs::directory_iterator()), 2);
  EXPECT_FALSE(fs::exists(dir / "c shot.png"));
  EXPECT_TRUE(world.log().contains("Rendered frame 3"));
  EXPECT_FALSE(world.log().contains("Rendered frame 4"));
  // Nothing drawn covers the background: every pixel is clear.
  eng::Image img;
  std::string why;
  ASSERT_TRUE(eng::loadImage(r.CaptureFolder() / "a shot.png", img, why)) << why;
  EXPECT_EQ(img.width, 32);
  EXPECT_EQ(img.rgba[3], 0);
}

}  // namespace
