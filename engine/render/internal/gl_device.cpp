/*
 * Draws the scene with OpenGL ES 3 and owns the GPU copies of meshes and textures. A frame starts
 * with beginFrame, which frees the buffers of dead meshes and sizes the targets; drawCamera then
 * draws each camera into the scene target at render resolution, resolve copies or upscales that
 * into the screen-sized frame, and readFrame or blitToScreen takes the result. Within a camera the
 * order is opaque meshes, decals, transparent meshes, lines, particles and debug lines, and each
 * pass relies on GL state left by the one before. Apart from meshDestroyed, the work needs the GL
 * context current on the calling thread.
 */
#include "engine/render/internal/gl_device.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_context.hpp"
#include "engine/render/image.hpp"
#include "engine/render/internal/gpu_cache.hpp"
#include "engine/render/internal/shaders.hpp"
#include "engine/render/internal/state.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace eng::render::detail {

// ---- meshes going away (any thread may drop a mesh; the device frees on the main thread) ----

namespace {
// While this is false, meshDestroyed drops its uids: with no device nothing would empty the list.
std::atomic<bool> g_deviceAlive{false};
std::mutex& destroyedMutex() {
  static auto* m = new std::mutex;   // outlives static destruction: meshes die late
  return *m;
}
// Never deleted, for the same reason as the mutex.
std::vector<std::uint64_t>& destroyedList() {
  static auto* v = new std::vector<std::uint64_t>;
  return *v;
}

// Length of the light arrays in setCameraUniforms. The local lights come nearest first, so those
// beyond this count are the farthest.
constexpr int kMaxLights = 16;

// The range is tested first because shifting by a negative or too large count is undefined. Mask
// 0b101 shows layers 0 and 2 but not 1.
bool inMask(LayerMask mask, Layer layer) { return layer >= 0 && layer < 32 && (mask >> layer) & 1u; }

// The six planes of a view volume, taken from the rows of the view-projection matrix. A point is
// inside when -w <= x <= w, and likewise for y and z, so row 3 plus or minus another row gives a
// plane whose normal points inwards. GLM indexes by column first, hence m[column][row].
struct Frustum {
  vec4 planes[6];
  explicit Frustum(const mat4& m) {
    const vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    // Unit normals make the plane test a distance in world units, which can be compared with a
    // radius.
    for (vec4& p : planes) {
      const float len = glm::length(vec3(p));
      if (len > 0) p /= len;
    }
  }
  // Rejects a sphere that lies wholly behind one plane. With radius 2, a distance of -1.5 is kept
  // and -2.5 is culled. Spheres just outside a corner may still pass, which costs a draw but loses
  // nothing visible.
  bool sphereVisible(vec3 c, float r) const {
    for (const vec4& p : planes)
      if (glm::dot(vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

// The part of the texture that one atlas cell covers, as offset and size. Cells count from the top
// left, while texture coordinates start at the bottom, so the row is flipped. With 4 columns and 2
// rows, index 5 is column 1 of row 1 and gives {0.25, 0, 0.25, 0.5}. A null renderer takes the
// index from the material; indices out of range are clamped to the nearest cell.
vec4 uvRectFor(const MeshRenderer* r, const Material& m) {
  const int cols = std::max(1, m.atlasColumns), rows = std::max(1, m.atlasRows);
  if (cols == 1 && rows == 1) return {0, 0, 1, 1};
  int index = r ? r->propertyInt("_Index", m, 0) : m.intProperty("_Index", 0);
  index = std::clamp(index, 0, cols * rows - 1);
  const int c = index % cols, row = index / cols;
  const float w = 1.f / static_cast<float>(cols), h = 1.f / static_cast<float>(rows);
  return {static_cast<float>(c) * w, 1.f - static_cast<float>(row + 1) * h, w, h};
}

vec3 rgb(Color c) { return {c.r, c.g, c.b}; }
}  // namespace

// Records the uid alone, because the mesh itself is gone by the time drainDestroyedMeshes looks up
// its buffers.
void meshDestroyed(std::uint64_t uid) {
  if (!g_deviceAlive.load()) return;
  std::lock_guard lock(destroyedMutex());
  destroyedList().push_back(uid);
}

// ---- programs ----

int GlDevice::Program::loc(const char* name) {
  // A name the program lacks gives -1, which is cached as well. GL ignores uniform calls on
  // location -1, so shared setters such as setCameraUniforms can serve programs that use just some
  // of the names.
  auto it = uniforms.find(name);
  if (it != uniforms.end()) return it->second;
  const int l = glGetUniformLocation(id, name);
  uniforms.emplace(name, l);
  return l;
}

bool GlDevice::build(Program& p, const char* vs, const char* fs, std::string& why) {
  p.id = gl::buildProgram(vs, fs, why);
  return p.id != 0;
}

std::unique_ptr<GlDevice> GlDevice::create(std::string& why) {
  std::unique_ptr<GlDevice> d(new GlDevice());
  if (!d->init(why)) return nullptr;
  return d;
}

// Builds the programs first, then the buffers and textures that the draws share, and marks the
// device alive at the end. Returning false leaves the reason in `why`, and create then destroys
// the device and returns null.
bool GlDevice::init(std::string& why) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || std::string_view(version).find("OpenGL ES 3") == std::string_view::npos) {
    why = std::string("no OpenGL ES 3 context (") + (version ? version : "none") + ")";
    return false;
  }
  // The version directive has to be the first line of a shader, so it is put in front of the
  // shared body here. The skinned variant is the same body with MAX_JOINTS defined.
  const std::string meshVertex = std::string("#version 300 es\n") + shaders::kMeshVertexBody;
  const std::string skinVertex = "#version 300 es\n#define MAX_JOINTS " + std::to_string(SkinnedModel::kMaxJoints) +
                                 "\n" + shaders::kMeshVertexBody;
  if (!build(mesh_, meshVertex.c_str(), shaders::kMeshFragment, why) ||
      !build(skin_, skinVertex.c_str(), shaders::kMeshFragment, why) ||
      !build(color_, shaders::kColorVertex, shaders::kColorFragment, why) ||
      !build(decal_, shaders::kDecalVertex, shaders::kDecalFragment, why) ||
      !build(copy_, shaders::kFullscreenVertex, shaders::kCopyFragment, why) ||
      !build(upscale_, shaders::kFullscreenVertex, shaders::kUpscaleFragment, why) ||
      !build(sharpen_, shaders::kFullscreenVertex, shaders::kSharpenFragment, why))
    return false;
  // Ties the block to binding point 0, where drawMeshItem binds the joint buffer. The index is
  // invalid when the linked program has no such active block.
  if (const GLuint block = glGetUniformBlockIndex(skin_.id, "Joints"); block != GL_INVALID_INDEX)
    glUniformBlockBinding(skin_.id, block, 0);
  // Allocated once at full size; draws then overwrite the front of it with glBufferSubData.
  glGenBuffers(1, &jointBlock_);
  glBindBuffer(GL_UNIFORM_BUFFER, jointBlock_);
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(SkinnedModel::kMaxJoints * sizeof(mat4)), nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  // Bound in resolve, whose draws read no vertex attributes.
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &streamVao_);
  glGenBuffers(1, &streamVbo_);
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  // position 3, colour 4, uv 2
  const GLsizei stride = 9 * sizeof(float);
  // Must match the order in which pushVertex writes: 9 floats make 36 bytes, with colour at byte
  // 12 and uv at byte 28. The array object remembers streamVbo_ as the source, so draws need just
  // bind it.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(7 * sizeof(float)));
  glBindVertexArray(0);
  // One white pixel, bound wherever a draw has no texture or its file failed to load. The filters
  // must be set: the default minifying filter expects mipmaps, and without them the texture would
  // be incomplete.
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const std::uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  g_deviceAlive = true;
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) log::warning("GL error {0} while setting up the renderer", e);
  return true;
}

GlDevice::~GlDevice() {
  // Cleared before the list is emptied, so meshes that die later are no longer queued and a new
  // device does not start with old uids.
  g_deviceAlive = false;
  {
    std::lock_guard lock(destroyedMutex());
    destroyedList().clear();
  }
  for (Program* p : {&mesh_, &skin_, &color_, &decal_, &copy_, &upscale_, &sharpen_})
    if (p->id) glDeleteProgram(p->id);
  if (jointBlock_) glDeleteBuffers(1, &jointBlock_);
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  // Paths that failed to load map to white_, so its name can come up several times here and again
  // below. GL ignores names that no longer exist.
  for (auto& [path, t] : textures_) glDeleteTextures(1, &t);
  freeTarget(scene_);
  freeTarget(frame_);
  freeTarget(upscaled_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteVertexArrays(1, &streamVao_);
  glDeleteBuffers(1, &streamVbo_);
  glDeleteTextures(1, &white_);
}

// ---- targets ----

void GlDevice::freeTarget(Target& t) {
  // Resetting to a fresh Target zeroes the ids, so freeing twice does no harm and makeTarget sees
  // that it has to build.
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.colorOnlyFbo) glDeleteFramebuffers(1, &t.colorOnlyFbo);
  if (t.color) glDeleteTextures(1, &t.color);
  if (t.depth) glDeleteTextures(1, &t.depth);
  t = Target{};
}

// Does nothing when the size is unchanged, so the contents also survive from frame to frame.
// withDepth is not compared: a given target must be asked for with the same value each time, as
// scene_ is with true and frame_ and upscaled_ with false. Leaves the texture and framebuffer
// bindings changed when it builds.
void GlDevice::makeTarget(Target& t, ivec2 size, bool withDepth) {
  if (t.fbo && t.size == size) return;
  freeTarget(t);
  t.size = size;
  glGenTextures(1, &t.color);
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  if (withDepth) {
    glGenTextures(1, &t.depth);
    glBindTexture(GL_TEXTURE_2D, t.depth);
    // A texture rather than a renderbuffer, because the decal pass samples it. ES 3.0 does not
    // filter plain depth textures, so they need GL_NEAREST to be complete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    // The decal pass writes colour while it samples depth, so it draws through a framebuffer without it.
    glGenFramebuffers(1, &t.colorOnlyFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.colorOnlyFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    // Back to the full framebuffer, so that the check and the clear below cover depth too.
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::warnOnce("render.target", "render target {0}x{1} is incomplete", size.x, size.y);
  // New texture storage has undefined contents, so a fresh target starts black and at the far
  // depth.
  glClearColor(0, 0, 0, 1);
  glClearDepthf(1);
  glClear(GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT : 0));
}

// Comes before any camera of the frame. Both sizes are kept at 1 or more, since a framebuffer with
// a zero-sized attachment is incomplete. A 1280x720 screen at scale 0.67 renders at 858x482.
void GlDevice::beginFrame(ivec2 screen, float scale) {
  drainDestroyedMeshes();
  screen = glm::max(screen, ivec2(1));
  const ivec2 render = glm::max(ivec2(1), ivec2(glm::round(vec2(screen) * scale)));
  screen_ = screen;
  render_ = render;
  makeTarget(scene_, render, true);
  makeTarget(frame_, screen, false);
}

void GlDevice::bindFrame() {
  // The viewport is set as well, because the scene may have been drawn at another size.
  glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
  glViewport(0, 0, frame_.size.x, frame_.size.y);
}

void GlDevice::drainDestroyedMeshes() {
  std::vector<std::uint64_t> gone;
  {
    // The list is swapped out under the lock and the GL calls run after it, so threads dropping
    // meshes do not wait for the driver.
    std::lock_guard lock(destroyedMutex());
    gone.swap(destroyedList());
  }
  for (std::uint64_t uid : gone) {
    auto it = meshes_.find(uid);
    // A mesh that was never drawn has no buffers here.
    if (it == meshes_.end()) continue;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ebo);
    meshes_.erase(it);
  }
}

// ---- uploads ----

namespace {
// Position, normal and uv; skinned meshes add four joint indices and four weights (as floats: the joints
// of one draw fit exactly).
int vertexFloats(const Mesh& m) { return m.isSkinned() ? 16 : 8; }

// Interleaves the mesh into 8 or 16 floats per vertex, in the layout setMeshAttributes describes.
// Missing normals become straight up and missing uvs zero. Joints and weights have no such
// fallback: a skinned mesh must have one of each per position.
void fillMeshBuffers(const Mesh& m, std::vector<float>& v) {
  v.clear();
  v.reserve(m.positions.size() * static_cast<std::size_t>(vertexFloats(m)));
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    const vec3 p = m.positions[i];
    const vec3 n = i < m.normals.size() ? m.normals[i] : vec3(0, 1, 0);
    const vec2 uv = i < m.uvs.size() ? m.uvs[i] : vec2(0.f);
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    if (!m.isSkinned()) continue;
    const glm::ivec4 j = m.joints[i];
    const vec4 w = m.weights[i];
    v.insert(v.end(), {static_cast<float>(j.x), static_cast<float>(j.y), static_cast<float>(j.z), static_cast<float>(j.w),
                       w.x, w.y, w.z, w.w});
  }
}
// Acts on the vertex array and array buffer bound at the time of the call. A skinned vertex is 64
// bytes, with joints at byte 32 and weights at byte 48; the other layout ends after the uv, at 32.
void setMeshAttributes(const Mesh& m) {
  const auto stride = static_cast<GLsizei>(static_cast<std::size_t>(vertexFloats(m)) * sizeof(float));
  auto at = [](std::size_t floats) { return reinterpret_cast<void*>(floats * sizeof(float)); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(3));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(6));
  if (!m.isSkinned()) return;
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(8));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(12));
}
}  // namespace

// Returns the GPU copy of a mesh, filling it when it is new or the mesh's revision has changed.
// Code that edits a mesh therefore has to move the revision on, or the old shape keeps being
// drawn. The entry stays until drainDestroyedMeshes removes it.
GlDevice::GpuMesh* GlDevice::upload(const Mesh& mesh) {
  GpuMesh& g = meshes_[mesh.uid()];
  if (g.vao && g.revision == mesh.revision()) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
  }
  fillMeshBuffers(mesh, scratch_);
  // The vertex array goes first, because the index buffer binding is stored in it.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  setMeshAttributes(mesh);
  // Unbound so that later index buffer bindings do not land in this mesh's array.
  glBindVertexArray(0);
  g.revision = mesh.revision();
  g.indexCount = static_cast<int>(mesh.indices.size());
  return &g;
}

// Loads a texture on first use and caches it by path. Failures are cached too, as the white
// texture, so a bad path is reported once and not read from disk at every draw; a file that
// appears or changes later is not picked up.
unsigned GlDevice::texture(const std::string& path) {
  if (path.empty()) return white_;
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  Image img;
  std::string why;
  unsigned tex = white_;
  // The id is checked before it is joined to the assets root, so a refused path never reaches the
  // file system.
  if (!Assets::isSafeId(path)) {
    log::warning("texture '{0}' is not a path under the assets folder; drawn white", path);
  } else if (!loadImage(assets().root() / path, img, why)) {
    log::warning("texture '{0}': {1}; drawn white", path, why);
  } else {
    // Texture coordinates start at the bottom of the picture.
    flipRows(img);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  textures_.emplace(path, tex);
  return tex;
}

// ---- camera passes ----

void GlDevice::setCameraUniforms(Program& p, const State& s, const Camera& cam, const mat4& viewProj,
                                 const LightChoice& lights) {
  // The program must already be in use, because glUniform calls act on the current one. Uniform
  // values belong to a program, so each one that draws for a camera needs its own call.
  glUniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
  const vec3 eye = cam.renderPosition();
  glUniform3fv(p.loc("uCameraPos"), 1, &eye[0]);
  const vec3 amb = rgb(s.ambient);
  glUniform3fv(p.loc("uAmbient"), 1, &amb[0]);
  // Without a directional light the colour stays black, and the direction is still a valid unit
  // vector. With one, the direction is negated to point towards the light.
  vec3 dirDir{0, 1, 0}, dirColor{0.f};
  if (Light* d = lights.directional) {
    dirDir = -d->transform().forward();
    dirColor = rgb(d->color) * d->intensity;
  }
  glUniform3fv(p.loc("uDirDirection"), 1, &dirDir[0]);
  glUniform3fv(p.loc("uDirColor"), 1, &dirColor[0]);
  // The fourth components carry extra data: the range beside the position, 1 for a spot light
  // beside the colour, and the cosine of half the cone angle beside the direction. A 60 degree
  // spot sends cos 30, about 0.866.
  vec4 posRange[kMaxLights], color[kMaxLights], spot[kMaxLights];
  const int n = std::min(static_cast<int>(lights.local.size()), kMaxLights);
  for (int i = 0; i < n; ++i) {
    const Light& l = *lights.local[static_cast<std::size_t>(i)];
    posRange[i] = vec4(l.transform().position(), l.range);
    color[i] = vec4(rgb(l.color) * l.intensity, l.type == LightType::Spot ? 1.f : 0.f);
    spot[i] = vec4(l.transform().forward(), std::cos(glm::radians(std::clamp(l.spotAngleDeg, 1.f, 179.f) * 0.5f)));
  }
  glUniform1i(p.loc("uLightCount"), n);
  if (n > 0) {
    glUniform4fv(p.loc("uLightPosRange"), n, &posRange[0][0]);
    glUniform4fv(p.loc("uLightColor"), n, &color[0][0]);
    glUniform4fv(p.loc("uLightSpot"), n, &spot[0][0]);
  }
  const Fog& f = s.fog;
  // 0 turns fog off, 1 is linear, 2 exponential, and 3 whatever other mode is set.
  const float mode = !f.enabled ? 0.f : f.mode == FogMode::Linear ? 1.f : f.mode == FogMode::Exponential ? 2.f : 3.f;
  const vec4 fog{f.start, f.end, f.density, mode};
  glUniform4fv(p.loc("uFog"), 1, &fog[0]);
  const vec3 fogColor = rgb(f.color);
  glUniform3fv(p.loc("uFogColor"), 1, &fogColor[0]);
}

// Needs `p` in use. Selects texture unit 0 before it looks up the texture, since loading one binds
// it to the active unit and must not displace the depth texture that decals keep on unit 1. Decals
// pass a null renderer.
void GlDevice::bindMaterial(Program& p, const MeshRenderer* r, const Material& m) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture(m.texture));
  glUniform1i(p.loc("uTexture"), 0);
  const vec4 c{m.color.r, m.color.g, m.color.b, m.color.a};
  glUniform4fv(p.loc("uColor"), 1, &c[0]);
  glUniform1i(p.loc("uUnlit"), m.unlit ? 1 : 0);
  const vec4 uv = uvRectFor(r, m);
  glUniform4fv(p.loc("uUvRect"), 1, &uv[0]);
}

// A skinned mesh whose renderer has no joint matrices goes through the plain program, which draws
// the vertices as stored.
GlDevice::Program& GlDevice::meshProgramFor(const MeshRenderer& r, const Mesh& mesh) {
  return mesh.isSkinned() && !r.jointMatrices().empty() ? skin_ : mesh_;
}

// Skips the switch when the program is already current. Code that calls glUseProgram directly must
// bring inUse_ back in line before the next drawMeshItem, as drawCamera does.
void GlDevice::useProgram(Program& p) {
  if (inUse_ == &p) return;
  glUseProgram(p.id);
  inUse_ = &p;
}

// Draws one submesh. The item must come from drawCamera's lists, which hold no renderers without a
// mesh and no empty submeshes. Blending and depth state are the caller's; culling is set here for
// each material.
void GlDevice::drawMeshItem(const DrawItem& item, const mat4&, RenderStats& stats) {
  const MeshRenderer& r = *item.renderer;
  const Mesh* mesh = r.mesh();
  GpuMesh* g = upload(*mesh);
  Program& p = meshProgramFor(r, *mesh);
  useProgram(p);
  // The submeshes of one renderer share a pose, so it is uploaded once for a run of them. Joints
  // beyond the size of the block are left out.
  if (&p == &skin_ && jointsOf_ != &r) {
    const std::span<const mat4> joints = r.jointMatrices();
    const std::size_t n = std::min(joints.size(), static_cast<std::size_t>(SkinnedModel::kMaxJoints));
    glBindBuffer(GL_UNIFORM_BUFFER, jointBlock_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(mat4)), joints.data());
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, jointBlock_);
    jointsOf_ = &r;
  }
  const mat4 model = r.transform().localToWorld();
  // The inverse transpose keeps normals at right angles to surfaces under uneven scale. Stretching
  // x by 2 turns the normal (1, 1, 0) into (0.5, 1, 0), whereas the model matrix would give (2, 1,
  // 0).
  const mat3 normal = glm::transpose(glm::inverse(mat3(model)));
  glUniformMatrix4fv(p.loc("uModel"), 1, GL_FALSE, &model[0][0]);
  glUniformMatrix3fv(p.loc("uNormalMatrix"), 1, GL_FALSE, &normal[0][0]);
  bindMaterial(p, &r, *item.material);
  if (item.material->doubleSided) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  // The start is counted in indices and GL wants bytes: start 300 becomes offset 1200.
  const Submesh& sm = mesh->submeshes[static_cast<std::size_t>(item.submesh)];
  glBindVertexArray(g->vao);
  glDrawElements(GL_TRIANGLES, sm.count, GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(sm.start) * sizeof(std::uint32_t)));
  ++stats.drawCalls;
  stats.triangles += sm.count / 3;
}

// Draws one camera's view into its part of the scene target. It collects the visible submeshes,
// sorts them, and runs the passes in an order that depends on depth: solid things write it, and
// later passes read it.
void GlDevice::drawCamera(const State& s, const Camera& cam, const LightChoice& lights, bool drawDebug,
                          RenderStats& stats) {
  // The camera's viewport within the scene target.
  const vec4 vp = glm::clamp(cam.viewport, vec4(0.f), vec4(1.f));
  const vec2 size{render_};
  // Adding 0.5 rounds to the nearest pixel. Viewport {0.5, 0, 0.5, 1} on a 1280x720 target gives x
  // = 640 and w = 640.
  const int x = toInt(vp.x * size.x + 0.5f), y = toInt(vp.y * size.y + 0.5f);
  const int w = std::max(1, toInt(vp.z * size.x + 0.5f)), h = std::max(1, toInt(vp.w * size.y + 0.5f));
  glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
  glViewport(x, y, w, h);
  // glClear ignores the viewport; the scissor keeps it from wiping what other cameras drew beside
  // this one.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  // Clears obey the write masks, so these are opened first.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  switch (cam.clear) {
    case ClearMode::Skybox:
    case ClearMode::SolidColor:
      glClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
      glClearDepthf(1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case ClearMode::DepthOnly:
      glClearDepthf(1);
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case ClearMode::Nothing: break;
  }
  glDisable(GL_SCISSOR_TEST);

  const mat4 view = cam.viewMatrix();
  const mat4 proj = cam.projectionMatrix(static_cast<float>(w) / static_cast<float>(h));
  const mat4 viewProj = proj * view;
  const Frustum frustum(viewProj);
  const vec3 eye = cam.renderPosition();

  opaque_.clear();
  transparent_.clear();
  for (const MeshRenderer* r : s.renderers) {
    if (!inMask(cam.cullingMask, r->gameObject().layer())) continue;
    const Mesh* m = r->mesh();
    if (!m || m->indices.empty()) continue;
    const Bounds b = r->worldBounds();
    // The sphere around the bounding box is tested: its radius is the length of the half extents,
    // so it holds the box at any rotation.
    if (!frustum.sphereVisible(b.center(), glm::length(b.extents()))) continue;
    const float dist = glm::length(b.center() - eye);
    for (int i = 0; i < static_cast<int>(m->submeshes.size()); ++i) {
      if (m->submeshes[static_cast<std::size_t>(i)].count <= 0) continue;
      const Material& mat = r->materialFor(i);
      (mat.transparent ? transparent_ : opaque_).push_back({r, &mat, i, dist});
    }
  }
  // Opaque: grouped by material to keep texture changes down. Transparent: far to near.
  std::stable_sort(opaque_.begin(), opaque_.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.material < b.material; });
  // Blending needs what lies behind to be drawn first. The sort is stable, so submeshes of one
  // renderer, which share a distance, keep their order.
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

  // Less-or-equal lets a surface drawn again at the same depth still show. Triangles that run
  // clockwise on screen count as front faces.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // Camera uniforms go into the skinning program too when something skinned is drawn.
  bool anySkinned = false;
  for (const auto* list : {&opaque_, &transparent_})
    for (const DrawItem& item : *list)
      anySkinned = anySkinned || &meshProgramFor(*item.renderer, *item.renderer->mesh()) == &skin_;
  if (anySkinned) {
    glUseProgram(skin_.id);
    setCameraUniforms(skin_, s, cam, viewProj, lights);
  }
  // Poses may have changed since the last camera, so the first skinned draw uploads its joints
  // again.
  jointsOf_ = nullptr;
  glUseProgram(mesh_.id);
  inUse_ = &mesh_;
  setCameraUniforms(mesh_, s, cam, viewProj, lights);
  for (const DrawItem& item : opaque_) drawMeshItem(item, viewProj, stats);

  // Decals sit between the two mesh passes because they need the finished depth of the opaque
  // meshes, and transparent surfaces are then blended over them.
  drawDecals(s, cam, viewProj, lights, stats);

  // drawDecals may have switched the framebuffer and turned the depth test off, so both are set
  // again.
  glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
  glViewport(x, y, w, h);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // Transparent things are hidden by solid ones but write no depth themselves, so they do not cut
  // each other out.
  glDepthMask(GL_FALSE);
  if (!transparent_.empty()) {
    // drawDecals changes the program without touching inUse_, so the record is made true again
    // before useProgram relies on it.
    glUseProgram(mesh_.id);
    inUse_ = &mesh_;
    for (const DrawItem& item : transparent_) {
      if (item.material->additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      drawMeshItem(item, viewProj, stats);
    }
  }
  // Ribbons and billboards are built to face the camera and need no culling. The colour program
  // stays in use for all three draws below.
  glDisable(GL_CULL_FACE);
  glUseProgram(color_.id);
  setCameraUniforms(color_, s, cam, viewProj, lights);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  drawLines(s, cam, viewProj, stats);
  drawParticles(s, cam, viewProj, stats);
  if (drawDebug) drawDebugLines(s, cam, viewProj, stats);
  // Left open because the depth clear in makeTarget works only while depth writes are on.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Projects each decal by drawing its box over the scene and reading the depth already there.
// Leaves the depth test off, depth writes closed and blending on, which drawCamera sets afresh
// afterwards.
void GlDevice::drawDecals(const State& s, const Camera& cam, const mat4& viewProj, const LightChoice& lights,
                          RenderStats& st) {
  if (s.decals.empty()) return;
  const Mesh* box = Mesh::primitive("box");
  GpuMesh* g = upload(*box);
  const vec4 vp = glm::clamp(cam.viewport, vec4(0.f), vec4(1.f));
  const vec2 size{render_};
  // Rounded in the same way as the viewport in drawCamera; the two must agree or decals would
  // shift against the scene.
  const vec4 rect{std::floor(vp.x * size.x + 0.5f), std::floor(vp.y * size.y + 0.5f),
                  std::max(1.f, std::floor(vp.z * size.x + 0.5f)), std::max(1.f, std::floor(vp.w * size.y + 0.5f))};
  glBindFramebuffer(GL_FRAMEBUFFER, scene_.colorOnlyFbo);
  glViewport(static_cast<GLint>(rect.x), static_cast<GLint>(rect.y), static_cast<GLsizei>(rect.z), static_cast<GLsizei>(rect.w));
  glUseProgram(decal_.id);
  setCameraUniforms(decal_, s, cam, viewProj, lights);
  // Takes clip space back to the world.
  const mat4 inv = glm::inverse(viewProj);
  glUniformMatrix4fv(decal_.loc("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
  glUniform4fv(decal_.loc("uViewportRect"), 1, &rect[0]);
  glUniform2fv(decal_.loc("uTargetSize"), 1, &size[0]);
  // Depth goes on unit 1, because bindMaterial uses unit 0 for the decal's own texture.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, scene_.depth);
  glUniform1i(decal_.loc("uDepth"), 1);
  // Back faces with no depth test: the box shows even with the camera inside it.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(g->vao);
  for (const DecalProjector* d : s.decals) {
    if (!inMask(cam.cullingMask, d->gameObject().layer())) continue;
    const Material& m = d->material.get() ? *d->material.get() : Material::fallback();
    const Transform& t = d->transform();
    // The box takes position and rotation from the transform but its extent from `size`, so the
    // object's scale plays no part. The small minimum keeps a zero size from making the matrix
    // impossible to invert.
    const mat4 model = glm::translate(mat4(1.f), t.position()) * glm::mat4_cast(t.rotation()) *
                       glm::scale(mat4(1.f), glm::max(d->size, vec3(1e-4f)));
    const mat4 toDecal = glm::inverse(model);
    glUniformMatrix4fv(decal_.loc("uModel"), 1, GL_FALSE, &model[0][0]);
    glUniformMatrix4fv(decal_.loc("uWorldToDecal"), 1, GL_FALSE, &toDecal[0][0]);
    // Points back against the direction of projection.
    const vec3 n = -t.forward();
    glUniform3fv(decal_.loc("uDecalNormal"), 1, &n[0]);
    bindMaterial(decal_, nullptr, m);
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    ++st.drawCalls;
    ++st.decals;
  }
  // drawMeshItem just switches culling on and off, so the culled side has to be put back here.
  glCullFace(GL_BACK);
  glActiveTexture(GL_TEXTURE1);
  // The depth texture is about to be part of the framebuffer again, and should not stay bound for
  // sampling while it is drawn to.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

// Draws vertices in pushVertex's layout from the shared stream buffer. color_ must be in use and
// the blend mode set beforehand. Empty input makes no draw call.
void GlDevice::streamColorVertices(const std::vector<float>& verts, unsigned mode, unsigned tex, bool round,
                                   RenderStats& st) {
  if (verts.empty()) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  glUniform1i(color_.loc("uTexture"), 0);
  glUniform1i(color_.loc("uRound"), round ? 1 : 0);
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  // Replaces the whole store at each call, so the driver can keep the old data for draws still
  // under way.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STREAM_DRAW);
  glDrawArrays(mode, 0, static_cast<GLsizei>(verts.size() / 9));
  ++st.drawCalls;
}

namespace {
void pushVertex(std::vector<float>& v, vec3 p, Color c, vec2 uv) {
  v.insert(v.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a, uv.x, uv.y});
}
// Multiplies each channel, so white leaves the other colour unchanged.
Color tint(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

// Turns each line into a flat ribbon that faces the camera, one draw call per line. `!(width > 0)`
// also skips a NaN width.
void GlDevice::drawLines(const State& s, const Camera& cam, const mat4&, RenderStats& st) {
  const vec3 eye = cam.renderPosition();
  for (const LineRenderer* l : s.lines) {
    if (!inMask(cam.cullingMask, l->gameObject().layer())) continue;
    const int n = l->positionCount();
    const float width = l->width * l->widthMultiplier;
    if (n < 2 || !(width > 0)) continue;
    const Material* m = l->material.get();
    const Color c = m ? tint(l->color, m->color) : l->color;
    scratch_.clear();
    vec3 prevA{0.f}, prevB{0.f};
    for (int i = 0; i < n; ++i) {
      const vec3 p = l->worldPosition(i);
      // The direction at a point runs between its neighbours, which evens out the bend; the end
      // points use themselves in place of the missing one.
      const vec3 before = l->worldPosition(std::max(i - 1, 0)), after = l->worldPosition(std::min(i + 1, n - 1));
      vec3 side = normalizeOrZero(glm::cross(after - before, eye - p));
      // The cross product vanishes when neighbours coincide or the line points straight at the
      // eye. The camera's up then stands in, so the ribbon keeps its width.
      if (side == vec3(0.f)) side = cam.renderRotation() * vec3(0, 1, 0);
      const vec3 a = p + side * (width * 0.5f), b = p - side * (width * 0.5f);
      // Runs along the ribbon by point number, not by distance: 5 points give 0, 0.25, 0.5, 0.75
      // and 1. At least two points were required above, so the divisor is not 0.
      const float u = static_cast<float>(i) / static_cast<float>(n - 1);
      // Two triangles join this pair of edge points to the previous pair. Reusing prevA and prevB
      // leaves no gaps at the bends.
      if (i > 0) {
        const float u0 = static_cast<float>(i - 1) / static_cast<float>(n - 1);
        pushVertex(scratch_, prevA, c, {u0, 1});
        pushVertex(scratch_, prevB, c, {u0, 0});
        pushVertex(scratch_, b, c, {u, 0});
        pushVertex(scratch_, prevA, c, {u0, 1});
        pushVertex(scratch_, b, c, {u, 0});
        pushVertex(scratch_, a, c, {u, 1});
      }
      prevA = a;
      prevB = b;
    }
    if (m && m->additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    streamColorVertices(scratch_, GL_TRIANGLES, m ? texture(m->texture) : white_, false, st);
    ++st.lines;
  }
  // Put back so that an additive line does not affect the draws that follow.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Builds a camera-facing square per particle, six vertices each, and draws a whole system in one
// call.
void GlDevice::drawParticles(const State& s, const Camera& cam, const mat4&, RenderStats& st) {
  const quat camRot = cam.renderRotation();
  const vec3 right = camRot * vec3(1, 0, 0), up = camRot * vec3(0, 1, 0);
  for (const ParticleSystem* ps : s.particles) {
    if (ps->particles().empty() || !inMask(cam.cullingMask, ps->gameObject().layer())) continue;
    const Material* m = ps->material.get();
    scratch_.clear();
    for (const Particle& p : ps->particles()) {
      const vec3 c = ps->worldPosition(p);
      const float half = ps->sizeOf(p) * 0.5f;
      const float spin = glm::radians(p.rotation.z);
      // Turns the two half axes within the camera's plane. At 90 degrees r becomes the camera's up
      // and u its left, so the square stays square.
      const vec3 r = (right * std::cos(spin) + up * std::sin(spin)) * half;
      const vec3 u = (up * std::cos(spin) - right * std::sin(spin)) * half;
      Color col = ps->colorOf(p);
      if (m) col = tint(col, m->color);
      pushVertex(scratch_, c - r - u, col, {0, 0});
      pushVertex(scratch_, c + r - u, col, {1, 0});
      pushVertex(scratch_, c + r + u, col, {1, 1});
      pushVertex(scratch_, c - r - u, col, {0, 0});
      pushVertex(scratch_, c + r + u, col, {1, 1});
      pushVertex(scratch_, c - r + u, col, {0, 1});
    }
    if (m && m->additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without a texture the white pixel is used and the shader's round flag is set; with one the
    // flag is off.
    const bool textured = m && !m->texture.empty();
    streamColorVertices(scratch_, GL_TRIANGLES, textured ? texture(m->texture) : white_, !textured, st);
    st.particles += ps->particleCount();
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GlDevice::drawDebugLines(const State& s, const Camera&, const mat4&, RenderStats& st) {
  if (s.debugLines.empty()) return;
  scratch_.clear();
  for (const auto& l : s.debugLines) {
    pushVertex(scratch_, l.a, l.color, {0, 0});
    pushVertex(scratch_, l.b, l.color, {0, 0});
  }
  // Debug lines show through the scene, so the depth test is off for this one draw.
  glDisable(GL_DEPTH_TEST);
  streamColorVertices(scratch_, GL_LINES, white_, false, st);
  glEnable(GL_DEPTH_TEST);
}

// ---- resolve and read ----

void GlDevice::resolve(Upscaling mode, float scale) {
  // Auto copies pixels straight across at full scale and otherwise takes the Fsr1 path; 0.999
  // allows for rounding in the scale. Stp runs as Fsr1.
  if (mode == Upscaling::Auto) mode = scale >= 0.999f ? Upscaling::Point : Upscaling::Fsr1;
  if (mode == Upscaling::Stp) mode = Upscaling::Fsr1;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(emptyVao_);
  glActiveTexture(GL_TEXTURE0);
  // When both sizes are equal there is nothing to enlarge, so Fsr1 goes to the copy below, with
  // the nearest filter.
  if (mode == Upscaling::Fsr1 && render_ != screen_) {
    // Made before the bindings below, since building a target changes them.
    makeTarget(upscaled_, screen_, false);
    glBindFramebuffer(GL_FRAMEBUFFER, upscaled_.fbo);
    glViewport(0, 0, screen_.x, screen_.y);
    glUseProgram(upscale_.id);
    glBindTexture(GL_TEXTURE_2D, scene_.color);
    glUniform1i(upscale_.loc("uSource"), 0);
    const vec2 src{render_};
    glUniform2fv(upscale_.loc("uSourceSize"), 1, &src[0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    glUseProgram(sharpen_.id);
    glBindTexture(GL_TEXTURE_2D, upscaled_.color);
    glUniform1i(sharpen_.loc("uSource"), 0);
    // The smaller the render scale, the stronger the sharpening: 1 gives 0.2, 0.5 gives 0.6, and
    // it approaches 1 as the scale nears 0.
    glUniform1f(sharpen_.loc("uSharpness"), std::clamp(1.f - scale, 0.f, 1.f) * 0.8f + 0.2f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    glViewport(0, 0, screen_.x, screen_.y);
    glUseProgram(copy_.id);
    glBindTexture(GL_TEXTURE_2D, scene_.color);
    // Filtering is a property of the texture, so it is set at each copy in case the mode has
    // changed since the last.
    const GLint filter = mode == Upscaling::Linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glUniform1i(copy_.loc("uSource"), 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

// Clips the rectangle to the frame and returns tightly packed rows, bottom row first as GL stores
// them. Asking for x = -10 with width 100 yields 90 columns, so the result can be smaller than
// requested. With nothing to read it returns false and leaves `rgba` empty.
bool GlDevice::readFrame(IRect r, std::vector<std::uint8_t>& rgba) {
  rgba.clear();
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.width, frame_.size.x), y1 = std::min(r.y + r.height, frame_.size.y);
  if (!frame_.fbo || x1 <= x0 || y1 <= y0) return false;
  rgba.resize(static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(y1 - y0) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return true;
}

// Copies the frame to the window's own framebuffer, stretched when the sizes differ. It does
// nothing before the first beginFrame, and leaves the window's framebuffer bound.
void GlDevice::blitToScreen(ivec2 drawable) {
  if (!frame_.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, frame_.size.x, frame_.size.y, 0, 0, drawable.x, drawable.y, GL_COLOR_BUFFER_BIT,
                    frame_.size == drawable ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace eng::render::detail
