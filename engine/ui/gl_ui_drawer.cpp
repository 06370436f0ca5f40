/*
 * Draws a list of quads in order, joining neighbours that share texture and clip into one call.
 * glDrawUi has init make the GL objects when there are none, turns the commands into vertices,
 * then walks the list in runs, with textureFor supplying each run's texture. The objects live in
 * one static Drawer. On return the depth, culling and blending switches are as they were and the
 * scissor test is off, but the viewport and blend function stay as set here.
 */
#include "engine/ui/gl_ui_drawer.hpp"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/render/gl_context.hpp"
#include "engine/ui/ui.hpp"

namespace eng::ui {

namespace {

// Positions are pixels from the bottom left: on a screen 800 wide, x = 200 becomes 200 / 800 * 2 -
// 1 = -0.5.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 0: texture times colour. Mode 1: a font atlas, whose red channel is a distance with the edge at 0.5.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uMode;
out vec4 fragColor;
void main() {
  if (uMode == 1) {
    float d = texture(uTex, vUv).r;
    float w = max(fwidth(d) * 0.75, 1e-4);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, d));
  } else {
    fragColor = texture(uTex, vUv) * vColor;
  }
}
)";

// 20 bytes, uploaded as they are; the attribute offsets 0, 8 and 16 in init must follow any change
// here.
struct Vertex {
  float x, y, u, v;
  std::uint8_t r, g, b, a;
};

struct GpuTexture {
  GLuint id = 0;
  std::uint64_t version = 0;
  int width = 0, height = 0;
};

struct Drawer {
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0, white = 0;
  GLint uScreen = -1, uTex = -1, uMode = -1;
  // How many quads the index buffer covers.
  std::size_t iboQuads = 0;
  std::unordered_map<const UiTexture*, GpuTexture> textures;
  std::vector<Vertex> vertices;
  // Set when the program does not build; drawing is then skipped for the rest of the run, so the
  // error is logged once.
  bool failed = false;
};

Drawer& drawer() {
  static Drawer d;
  return d;
}

bool init(Drawer& d) {
  // Drops old ids without deleting them, since in a new context the same numbers may name other
  // objects. The emptied texture map makes textures upload again.
  d = Drawer();
  std::string why;
  d.program = gl::buildProgram(kVertex, kFragment, why);
  if (!d.program) {
    log::error("UI drawer: the shader program does not build: {0}", why);
    return false;
  }
  d.uScreen = glGetUniformLocation(d.program, "uScreen");
  d.uTex = glGetUniformLocation(d.program, "uTex");
  d.uMode = glGetUniformLocation(d.program, "uMode");
  glGenVertexArrays(1, &d.vao);
  glGenBuffers(1, &d.vbo);
  glGenBuffers(1, &d.ibo);
  glBindVertexArray(d.vao);
  glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
  // The vertex array records this binding and the attribute pointers, so both are set while it is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
  glBindVertexArray(0);
  // Multiplying by white leaves the vertex colour as it is, so quads without a texture use the
  // same shader.
  const std::uint8_t px[4] = {255, 255, 255, 255};
  glGenTextures(1, &d.white);
  glBindTexture(GL_TEXTURE_2D, d.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

// Uploads on first sight and again when the version differs. Pixel data shorter than width *
// height * channels gets the white texture, as GL would otherwise read past its end.
GLuint textureFor(Drawer& d, const UiTexture* t) {
  if (!t || t->width <= 0 || t->height <= 0 ||
      t->pixels.size() < static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * static_cast<std::size_t>(t->channels))
    return d.white;
  GpuTexture& g = d.textures[t];
  if (g.id && g.version == t->version) return g.id;
  const bool single = t->channels == 1;
  if (!g.id) {
    glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glBindTexture(GL_TEXTURE_2D, g.id);
  }
  // Rows are packed without gaps. With the default alignment of 4, a one-channel row of 5 pixels
  // would be read as 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (g.width == t->width && g.height == t->height) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, single ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, single ? GL_R8 : GL_RGBA8, t->width, t->height, 0, single ? GL_RED : GL_RGBA,
                 GL_UNSIGNED_BYTE, t->pixels.data());
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  g.version = t->version;
  g.width = t->width;
  g.height = t->height;
  return g.id;
}

std::uint8_t byteOf(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f)); }

// The pattern is the same whatever is drawn, so the buffer is rebuilt only to grow, by doubling:
// 3000 quads at first use give 1024, 2048, then 4096. Quad 1 gets the indices 4, 5, 6, 4, 6, 7.
// The vertex array must be bound, because the element buffer binding belongs to it.
void ensureIndices(Drawer& d, std::size_t quads) {
  if (quads <= d.iboQuads) return;
  std::size_t n = std::max<std::size_t>(d.iboQuads * 2, 1024);
  while (n < quads) n *= 2;
  std::vector<std::uint32_t> idx(n * 6);
  for (std::size_t q = 0; q < n; ++q) {
    const auto b = static_cast<std::uint32_t>(q * 4);
    const std::uint32_t v[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
    for (int k = 0; k < 6; ++k) idx[q * 6 + static_cast<std::size_t>(k)] = v[k];
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(), GL_STATIC_DRAW);
  d.iboQuads = n;
}

}  // namespace

void glDrawUi(const std::vector<UiDrawCmd>& cmds, ivec2 screen, ivec2 frame) {
  Drawer& d = drawer();
  if (d.failed) return;
  // A context made after the last draw (a new window) has none of the old objects.
  if (!d.program || !glIsProgram(d.program)) {
    if (!init(d)) {
      d.failed = true;
      return;
    }
  }
  if (cmds.empty()) return;
  const vec2 sc = vec2(glm::max(screen, ivec2(1)));
  // Scales clips from layout pixels to framebuffer pixels. Positions need no such step, as the
  // shader divides them by the screen size.
  const vec2 toFrame = vec2(glm::max(frame, ivec2(1))) / sc;

  d.vertices.clear();
  d.vertices.reserve(cmds.size() * 4);
  for (const UiDrawCmd& c : cmds) {
    const std::uint8_t r = byteOf(c.color.r), g = byteOf(c.color.g), b = byteOf(c.color.b), a = byteOf(c.color.a);
    for (int k = 0; k < 4; ++k) d.vertices.push_back({c.pos[k].x, c.pos[k].y, c.uv[k].x, c.uv[k].y, r, g, b, a});
  }

  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE), blend = glIsEnabled(GL_BLEND);
  glViewport(0, 0, frame.x, frame.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 =
  // 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(d.program);
  glUniform2f(d.uScreen, sc.x, sc.y);
  glUniform1i(d.uTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(d.vao);
  glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(Vertex)), d.vertices.data(), GL_STREAM_DRAW);
  ensureIndices(d, cmds.size());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);

  // Consecutive quads with one texture and one clip go in one call.
  std::size_t begin = 0;
  while (begin < cmds.size()) {
    const UiDrawCmd& first = cmds[begin];
    std::size_t end = begin + 1;
    // Blending depends on order, so equal textures further on are not pulled forward: textures A,
    // A, B, A make three calls.
    while (end < cmds.size() && cmds[end].texture == first.texture && cmds[end].clipped == first.clipped &&
           (!first.clipped || cmds[end].clip == first.clip))
      ++end;
    glBindTexture(GL_TEXTURE_2D, textureFor(d, first.texture));
    glUniform1i(d.uMode, first.texture && first.texture->sdf ? 1 : 0);
    if (first.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // The clip holds two corners, not a size. Rounding outwards keeps partly covered pixels:
      // 10.3 to 20.2 at scale 1 becomes 10 to 21, a width of 11. An inverted clip gives size 0,
      // since glScissor rejects negative sizes.
      const int x0 = static_cast<int>(std::floor(first.clip.x * toFrame.x)), y0 = static_cast<int>(std::floor(first.clip.y * toFrame.y));
      const int x1 = static_cast<int>(std::ceil(first.clip.z * toFrame.x)), y1 = static_cast<int>(std::ceil(first.clip.w * toFrame.y));
      glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // The last argument is a byte offset into the index buffer: a run starting at quad 3 begins at
    // 3 * 6 * 4 = 72.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - begin) * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(begin * 6 * sizeof(std::uint32_t)));
    begin = end;
  }

  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  if (depth) glEnable(GL_DEPTH_TEST);
  if (cull) glEnable(GL_CULL_FACE);
  if (!blend) glDisable(GL_BLEND);
}

}  // namespace eng::ui
