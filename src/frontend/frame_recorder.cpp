/*
 * Drives capture through two disabled camera copies that awake() makes beside the source camera. A
 * key press or startFrameCaptureRuns() starts a run, update() requests one frame of it at a time,
 * and CaptureFrame() leaves the work to a routine that resumes at the end of the frame. There
 * captureNow() renders over black and over white, merges the two in ComputeTransparency() and
 * hands the result to SaveFrame(). The count framesCaptured is compared with framesToCapture to
 * decide when to stop, and the fixed frame rate is released at that limit or when the recorder is
 * destroyed.
 */
#include "frontend/frame_recorder.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"

namespace holdout {

namespace {
// The handle and the name are taken by value because the routine outlives the call that starts it;
// a reference to the caller's string could dangle after the wait.
eng::Routine captureAtEndOfFrame(eng::Ref<TransparentBackgroundScreenshotRecorder> recorder, std::string name,
                                 void (*capture)(TransparentBackgroundScreenshotRecorder&, const std::string&)) {
  co_await eng::endOfFrame();
  // The handle is resolved only after the wait, so a recorder that has gone in the meantime is
  // skipped.
  if (TransparentBackgroundScreenshotRecorder* r = recorder.get()) capture(*r, name);
}

eng::Camera& backgroundCopy(eng::GameObject& parent, const eng::Camera& source, const char* name, eng::Color colour) {
  eng::GameObject& g = eng::createObject(name);
  g.transform().setParent(&parent.transform(), true);
  auto& cam = g.addComponent<eng::Camera>();
  // Settings are copied first, so that the clear mode and colour set below are the ones that stay.
  cam.copySettings(source);
  cam.clear = eng::ClearMode::SolidColor;
  cam.background = colour;
  cam.setEnabled(false);   // renders only when a capture asks
  return cam;
}
}  // namespace

void TransparentBackgroundScreenshotRecorder::describe(eng::Fields<TransparentBackgroundScreenshotRecorder>& f) {
  f.field("folderBaseName", &TransparentBackgroundScreenshotRecorder::folderBaseName);
  // The minimum of 1 keeps a real rate apart from 0, the value this code passes to end the fixed
  // rate.
  f.field("frameRate", &TransparentBackgroundScreenshotRecorder::frameRate).min(1);
  f.field("framesToCapture", &TransparentBackgroundScreenshotRecorder::framesToCapture).min(0);
  f.field("captureKey", &TransparentBackgroundScreenshotRecorder::captureKey);
}

void TriggerCapture::describe(eng::Fields<TriggerCapture>& f) { f.field("UseSimple", &TriggerCapture::UseSimple); }

// Any ".." is refused, even inside a name such as "a..b", and so are control characters. The cast
// to unsigned keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative and being
// refused.
bool TransparentBackgroundScreenshotRecorder::IsSafeName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

std::filesystem::path TransparentBackgroundScreenshotRecorder::CreateCaptureFolder(const std::filesystem::path& parent,
                                                                                 const std::string& base, bool create) {
  if (!IsSafeName(base)) return {};
  std::error_code ec;
  // The bare base is tried first, then numbers from 1: with "Screenshots" and "Screenshots1"
  // present the result is "Screenshots2". Without create the name is only picked, and nothing
  // reserves it on disk.
  for (int i = 0; i < 100000; ++i) {
    std::filesystem::path candidate = parent / (i == 0 ? base : base + std::to_string(i));
    if (std::filesystem::exists(candidate, ec)) continue;
    if (!create || std::filesystem::create_directories(candidate, ec)) return candidate;
    return {};
  }
  return {};
}

std::vector<std::uint8_t> TransparentBackgroundScreenshotRecorder::ComputeTransparency(
    const std::vector<std::uint8_t>& black, const std::vector<std::uint8_t>& white) {
  // The size is cut to whole pixels of the shorter input: 10 and 11 bytes give 8.
  std::vector<std::uint8_t> out(std::min(black.size(), white.size()) / 4 * 4, 0);
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
    // Red alone gives the opacity, since a white background adds the same amount to each channel.
    // With red 40 over black and 95 over white, alpha is (40 - 95) / 255 + 1 = 200/255, stored as
    // 200, and the red is 40 / 200 = 0.2, stored as 51.
    const float alpha = std::clamp((static_cast<float>(black[i]) - static_cast<float>(white[i])) / 255.f + 1.f, 0.f, 1.f);
    for (std::size_t c = 0; c < 3; ++c)
      out[i + c] = alpha > 0 ? byte(static_cast<float>(black[i + c]) / 255.f / alpha) : 0;
    out[i + 3] = byte(alpha);
  }
  return out;
}

void TransparentBackgroundScreenshotRecorder::awake() {
  sourceCamera = eng::Ref<eng::Camera>(getComponent<eng::Camera>());
  if (!sourceCamera) {
    eng::log::warning("TransparentBackgroundScreenshotRecorder on '{0}': no camera on its object; nothing is captured",
                      gameObject().path());
  } else {
    CreateBackgroundCameras();
  }
  captureFolder = CreateCaptureFolder(eng::app::workingDir(), folderBaseName, false);
  if (captureFolder.empty())
    eng::log::warning("TransparentBackgroundScreenshotRecorder: cannot make a capture folder named after '{0}'",
                      folderBaseName);
  // The size is read once here; RenderInto() and SaveFrame() both rely on it, so each image of
  // this recorder has the same dimensions.
  const eng::ivec2 screen = eng::renderer::screenSize();
  captureWidth = screen.x;
  captureHeight = screen.y;
}

void TransparentBackgroundScreenshotRecorder::onDestroy() { eng::time::setCaptureFrameRate(0); }

// Needs a sourceCamera that resolves, which is why awake() calls it only after finding one.
void TransparentBackgroundScreenshotRecorder::CreateBackgroundCameras() {
  const eng::Camera& source = *sourceCamera.get();
  whiteCamera = eng::Ref<eng::Camera>(&backgroundCopy(gameObject(), source, "White Background Camera", {1, 1, 1, 1}));
  blackCamera = eng::Ref<eng::Camera>(&backgroundCopy(gameObject(), source, "Black Background Camera", {0, 0, 0, 1}));
}

void TransparentBackgroundScreenshotRecorder::update() {
  // The run advances before the key is read, so a press in this update gives "frame 1" in the next
  // one.
  if (runLeft_ > 0) {
    --runLeft_;
    CaptureFrame("frame " + std::to_string(++runIndex_));
  }
  // Returning here rather than at the top lets a run started without the key go on.
  if (captureKey.empty()) return;
  const bool down = eng::input::controlValue(captureKey) > 0.5f;
  // Only the change from up to down counts, so holding the key does not restart the run each
  // frame.
  if (down && !keyWasDown_) StartCaptureRun();
  keyWasDown_ = down;
}

void TransparentBackgroundScreenshotRecorder::StartCaptureRun() {
  // Without this reset a second run would find the count at its limit and captureNow() would turn
  // its frames away.
  ResetCapture();
  runLeft_ = framesToCapture;
  runIndex_ = 0;
}

int startFrameCaptureRuns() {
  std::vector<TransparentBackgroundScreenshotRecorder*> recorders;
  eng::findAll(recorders);
  for (auto* r : recorders) r->StartCaptureRun();
  return static_cast<int>(recorders.size());
}

void TransparentBackgroundScreenshotRecorder::CaptureFrame(const std::string& name) {
  // Game time steps by 1/frameRate a frame while frames are being captured.
  eng::time::setCaptureFrameRate(static_cast<float>(frameRate));
  // The lambda captures nothing, so it converts to a plain function pointer, and being written
  // inside a member it may call the private captureNow().
  startRoutine(captureAtEndOfFrame(eng::Ref<TransparentBackgroundScreenshotRecorder>(this), name,
                                   [](TransparentBackgroundScreenshotRecorder& r, const std::string& n) { r.captureNow(n); }));
}

void TransparentBackgroundScreenshotRecorder::captureNow(const std::string& name) {
  // CaptureFrame() has already fixed the frame rate for this request, so a request past the limit
  // has to release it again.
  if (framesCaptured >= framesToCapture) {
    eng::time::setCaptureFrameRate(0);
    return;
  }
  if (!IsSafeName(name)) {
    eng::log::warning("TransparentBackgroundScreenshotRecorder: refused the capture name \"{0}\" (one file name, no "
                      "separators or \"..\")", name);
    return;
  }
  eng::Camera* black = blackCamera.get();
  eng::Camera* white = whiteCamera.get();
  // Silent because awake() has already warned about a missing camera or a refused folder name.
  if (!black || !white || captureFolder.empty()) return;
  std::vector<std::uint8_t> blackPixels, whitePixels;
  if (!RenderInto(*black, blackPixels) || !RenderInto(*white, whitePixels)) {
    eng::log::warnOnce("TransparentBackgroundScreenshotRecorder.noFrame",
                       "TransparentBackgroundScreenshotRecorder: no frame to read (headless without pictures)");
    return;
  }
  SaveFrame(name, ComputeTransparency(blackPixels, whitePixels));
  // Reached only when both renders were read, so a frame without pixels does not use up the limit.
  ++framesCaptured;
  eng::log::info("Rendered frame {0}", framesCaptured);
  if (framesCaptured >= framesToCapture) eng::time::setCaptureFrameRate(0);
}

// The camera is enabled just for this one render and disabled again even when the read fails. The
// size check ensures four bytes for each pixel, 8,294,400 for 1920 by 1080, so the two buffers
// match pixel by pixel.
bool TransparentBackgroundScreenshotRecorder::RenderInto(eng::Camera& camera, std::vector<std::uint8_t>& pixels) {
  camera.setEnabled(true);
  camera.renderOnce();
  const bool read = camera.readPixels({0, 0, captureWidth, captureHeight}, pixels);
  camera.setEnabled(false);
  return read && pixels.size() == static_cast<std::size_t>(captureWidth) * static_cast<std::size_t>(captureHeight) * 4;
}

void TransparentBackgroundScreenshotRecorder::SaveFrame(const std::string& name, const std::vector<std::uint8_t>& rgba) {
  const std::filesystem::path file = (captureFolder / (name + " shot.png")).lexically_normal();
  if (file.parent_path() != captureFolder.lexically_normal()) return;   // only ever inside the folder
  std::error_code ec;
  // Repeated for each frame, which does nothing once the folder exists. The error code is not
  // examined; a folder that could not be made shows up when the PNG is written.
  std::filesystem::create_directories(captureFolder, ec);
  eng::Image image;
  image.width = captureWidth;
  image.height = captureHeight;
  image.rgba = rgba;
  // PNG stores the top row first, so the rows are turned over before writing.
  eng::flipRows(image);
  std::string why;
  if (!eng::writePng(file, image, why))
    eng::log::warning("TransparentBackgroundScreenshotRecorder: cannot write '{0}': {1}", file.string(), why);
}

void registerFrameRecorder(eng::Registry& reg) {
  reg.component<TransparentBackgroundScreenshotRecorder>("TransparentBackgroundScreenshotRecorder");
  reg.component<TriggerCapture>("TriggerCapture");
  reg.op<TransparentBackgroundScreenshotRecorder>("ResetCapture", &TransparentBackgroundScreenshotRecorder::ResetCapture);
}

}  // namespace holdout
