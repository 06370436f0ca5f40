#pragma once
// A developer capture tool for promotional images. On a camera's object it renders each captured frame
// twice, over black and over white, takes each pixel's opacity from the difference, and writes a PNG with
// alpha into a fresh numbered folder ("Screenshots", "Screenshots1", ...). From a capture request until the
// limit is reached it fixes the engine's capture frame rate, so that frames follow at regular game-time
// steps, and leaves the game's time alone otherwise (a scene may carry a recorder it rarely uses). The folder is chosen when it wakes and made
// at the first saved frame, so a scene that carries a recorder leaves no empty folders behind. A key (F9 by default) captures a run of
// frames, so the headless runner can trigger it from an input script.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng {
class Camera;
class Registry;
}  // namespace eng

namespace holdout {

class TransparentBackgroundScreenshotRecorder : public eng::Component {
 public:
  std::string folderBaseName = "Screenshots";
  std::int32_t frameRate = 24;
  std::int32_t framesToCapture = 24;
  std::string captureKey = "<Keyboard>/f9";   // starts a run of framesToCapture frames; empty: none

  // Captures one frame at the end of the current frame, saved as "<name> shot.png" in the capture folder.
  void CaptureFrame(const std::string& name);
  void ResetCapture() { framesCaptured = 0; }
  // From the next frame on, one capture a frame ("frame 1", "frame 2", ...) until framesToCapture are saved.
  void StartCaptureRun();

  int FramesCaptured() const { return framesCaptured; }
  const std::filesystem::path& CaptureFolder() const { return captureFolder; }
  eng::Camera* WhiteCamera() const { return whiteCamera.get(); }
  eng::Camera* BlackCamera() const { return blackCamera.get(); }

  // The first of base, base1, base2 ... that is not a folder under `parent`, created when `create` is set.
  // Empty for an unsafe base name or a folder that cannot be made.
  static std::filesystem::path CreateCaptureFolder(const std::filesystem::path& parent, const std::string& base,
                                                   bool create = true);
  // One image from a render over black and one over white (RGBA, same size): alpha = black - white + 1,
  // colour = black / alpha, or 0 where alpha is 0.
  static std::vector<std::uint8_t> ComputeTransparency(const std::vector<std::uint8_t>& black,
                                                       const std::vector<std::uint8_t>& white);
  // A capture name is one file name part: not empty, no separators, no "..".
  static bool IsSafeName(std::string_view name);

  void awake() override;
  void update() override;
  void onDestroy() override;   // capture mode ends with the recorder
  static void describe(eng::Fields<TransparentBackgroundScreenshotRecorder>& f);

 private:
  void CreateBackgroundCameras();
  bool RenderInto(eng::Camera& camera, std::vector<std::uint8_t>& pixels);
  void SaveFrame(const std::string& name, const std::vector<std::uint8_t>& rgba);
  void captureNow(const std::string& name);

  std::filesystem::path captureFolder;
  eng::Ref<eng::Camera> sourceCamera, whiteCamera, blackCamera;
  int framesCaptured = 0;
  int captureWidth = 0, captureHeight = 0;
  int runLeft_ = 0, runIndex_ = 0;
  bool keyWasDown_ = false;
};

// Marks a capture setup; it does nothing.
class TriggerCapture : public eng::Component {
 public:
  bool UseSimple = false;
  static void describe(eng::Fields<TriggerCapture>& f);
};

// Starts a run of frames on every live recorder (the headless runner's --capture); returns how many.
int startFrameCaptureRuns();

void registerFrameRecorder(eng::Registry& reg);

}  // namespace holdout
