#pragma once
// The renderer: settings, the frame's surface and the render service's entry points.
//
// Every frame the render phase drives virtual cameras, then renders each live camera in depth order into
// an offscreen target of renderScale × the screen size, upscales it into the screen-size frame, and runs
// the overlay passes (the UI) on top. With no surface (headless) the same phase fires the camera events and
// counts what it would draw. A headless run that wants pictures calls renderer::enablePictures: SDL's
// offscreen video driver (EGL on Mesa) gives a real GLES 3 context with no display, and the frame is
// rendered as in a window.
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/render_types.hpp"

namespace eng {

class Engine;
class Registry;

// Where finished frames go: the platform window, or the hidden offscreen one. Its GL context is current
// on the main thread while it is attached.
class RenderSurface {
 public:
  virtual ~RenderSurface() = default;
  virtual ivec2 drawableSize() const = 0;     // pixels
  virtual void makeCurrent() = 0;
  virtual void swap() = 0;
  virtual void applyDisplay(const DisplayMode&) {}
  virtual std::vector<DisplayMode> displayModes() const { return {}; }
};

namespace renderer {

// ---- quality ----
void setRenderScale(float s);        // clamped to [0.1, 1]; non-finite values are ignored (logged)
float renderScale();
void setUpscaling(Upscaling);        // Auto: Point at scale 1, Fsr1 below it
Upscaling upscaling();
bool isUniversalPipeline();          // always true: there is one pipeline
void setLightBudget(int n);          // point and spot lights shaded per camera, clamped to [0, 16]; 8 by default
int lightBudget();

// ---- display ----
void setDisplay(const DisplayMode&);   // resolution, refresh rate, vSync, fullscreen; headless it is recorded
DisplayMode display();
std::vector<DisplayMode> displayModes();   // what the monitor offers; headless a fixed list
ivec2 screenSize();                    // the frame's size in pixels

// ---- scene look ----
void setAmbient(Color);
Color ambient();
void setFog(const Fog&);
Fog fog();

// ---- developer overlay ----
struct DebugLine {
  vec3 a, b;
  Color color;
  double until;   // real time; 0-second lines last one frame
};
void debugLine(vec3 a, vec3 b, Color color, float seconds = 0);
const std::vector<DebugLine>& debugLines();

// ---- frames ----
// Asks for real frames in a headless run; false when no GLES 3 context can be made (logged once).
bool enablePictures(ivec2 size = {1280, 720});
// Stops drawing real frames headless; the context stays, so enablePictures resumes at once. A run that
// wants one picture of its last frame (frames through Mesa's software rasterizer are slow) draws only that.
void disablePictures();
bool picturesEnabled();
bool hasGpu();                          // a surface is attached and frames are drawn
// The finished frame of this frame so far, rows bottom to top. False with no GPU.
bool readFrame(IRect rect, std::vector<std::uint8_t>& rgba);
// Writes the current frame as a PNG. False (logged) with no GPU or when the file cannot be written.
bool saveScreenshot(const std::filesystem::path& file);
// Overlay passes draw on the screen-size frame after the cameras, in ascending order (the UI uses them).
int addOverlayPass(std::function<void(ivec2 screen)> draw, int order = 0);
void removeOverlayPass(int id);
// Binds the screen-size frame for drawing (for overlay passes and render hooks that draw themselves).
void bindFrame();
// Shows the finished frame on the surface (the windowed run loop calls it after each frame).
void present();

// The window hands over its context; null detaches it (and frees the GPU objects while it is current).
void attachSurface(RenderSurface* surface);
RenderSurface* surface();

RenderStats stats();

}  // namespace renderer

void registerRender(Registry&);
// Hooks the engine's render phase (and the particle step into its animation phase) and starts a fresh
// per-engine state. Components that are already live are picked up.
void installRender(Engine&);
// Drops the per-engine state and settings; the offscreen context, if one was made, is kept for the next run.
void shutdownRender();

}  // namespace eng
