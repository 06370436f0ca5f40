#pragma once
// Everything that talks to GLES: programs, targets, uploaded meshes and textures, and the draw passes.
// Made and used only while its surface's context is current, on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/internal/frame.hpp"
#include "engine/render/render_types.hpp"

namespace eng {
class Camera;
class Mesh;
class Material;
class MeshRenderer;
}

namespace eng::render::detail {

struct State;

class GlDevice {
 public:
  // Null (with `why`) when the context lacks what the renderer needs or a shader does not build.
  static std::unique_ptr<GlDevice> create(std::string& why);
  ~GlDevice();
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  // Sizes the targets for this frame: the scene target at scale × screen, the frame at screen size.
  void beginFrame(ivec2 screen, float scale);
  // Draws one camera into the scene target.
  void drawCamera(const State& s, const Camera& cam, const LightChoice& lights, bool drawDebug, RenderStats& stats);
  // Upscales the scene target into the frame.
  void resolve(Upscaling mode, float scale);
  void bindFrame();
  ivec2 frameSize() const { return screen_; }
  bool readFrame(IRect rect, std::vector<std::uint8_t>& rgba);
  void blitToScreen(ivec2 drawable);

 private:
  GlDevice() = default;
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    std::uint32_t revision = 0;
    int indexCount = 0;
  };
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0, colorOnlyFbo = 0;
    ivec2 size{0};
  };
  struct Program {
    unsigned id = 0;
    std::unordered_map<std::string, int> uniforms;
    int loc(const char* name);
  };
  struct DrawItem {
    const MeshRenderer* renderer;
    const Material* material;
    int submesh;
    float distance;
  };

  bool init(std::string& why);
  bool build(Program& p, const char* vs, const char* fs, std::string& why);
  void makeTarget(Target& t, ivec2 size, bool withDepth);
  void freeTarget(Target& t);
  GpuMesh* upload(const Mesh& mesh);
  unsigned texture(const std::string& path);
  void setCameraUniforms(Program& p, const State& s, const Camera& cam, const mat4& viewProj, const LightChoice& lights);
  void drawMeshItem(const DrawItem& item, const mat4& viewProj, RenderStats& stats);
  void bindMaterial(Program& p, const MeshRenderer* r, const Material& m);
  void drawDecals(const State& s, const Camera& cam, const mat4& viewProj, const LightChoice& lights, RenderStats& st);
  void drawLines(const State& s, const Camera& cam, const mat4& viewProj, RenderStats& st);
  void drawParticles(const State& s, const Camera& cam, const mat4& viewProj, RenderStats& st);
  void drawDebugLines(const State& s, const Camera& cam, const mat4& viewProj, RenderStats& st);
  void streamColorVertices(const std::vector<float>& verts, unsigned mode, unsigned tex, bool round, RenderStats& st);
  void drainDestroyedMeshes();

  // The mesh program for a renderer: the skinning one when it has joints and its mesh has weights.
  Program& meshProgramFor(const MeshRenderer& r, const Mesh& mesh);
  void useProgram(Program& p);

  Program mesh_, skin_, color_, decal_, copy_, upscale_, sharpen_;
  Program* inUse_ = nullptr;                  // the program of the last mesh drawn in this pass
  unsigned jointBlock_ = 0;                   // uniform buffer of the joint matrices
  const MeshRenderer* jointsOf_ = nullptr;    // whose joints the buffer holds in this pass
  Target scene_, frame_, upscaled_;
  ivec2 screen_{0}, render_{0};
  unsigned emptyVao_ = 0, streamVao_ = 0, streamVbo_ = 0, white_ = 0;
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<std::string, unsigned> textures_;
  std::vector<DrawItem> opaque_, transparent_;
  std::vector<float> scratch_;
};

// The device of the attached surface, or null.
GlDevice* device();

}  // namespace eng::render::detail
