/*
 * Each constant is one shader stage, and the stages link through matching names: the mesh and
 * decal pairs share lighting and fog text, the colour pair carries its own fog, and one fullscreen
 * vertex stage feeds the copy, upscale and sharpen stages. The shared text is a macro of string
 * literals because the preprocessor pastes it between the version and precision lines and the
 * body, and it is undefined again at the end. Only the mesh vertex text lacks a version line,
 * since the joint define must come between that line and the body. Uniform names are the contract
 * with the code that sets them.
 */
#pragma once
// GLSL ES 3.00 sources. The same text runs on desktop Mesa and on phones.

namespace eng::render::detail::shaders {

// Meshes, after a "#version 300 es" line. With "#define MAX_JOINTS n" before it, the skinned form: up to four
// joint weights a vertex, the joint matrices (in the renderer's space) in a uniform block of n.
inline constexpr const char* kMeshVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef MAX_JOINTS
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(std140) uniform Joints { mat4 uJoints[MAX_JOINTS]; };
#endif
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uUvRect;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
#ifdef MAX_JOINTS
  mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
              aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
  vec4 local = skin * vec4(aPosition, 1.0);
  vec3 normal = mat3(skin) * aNormal;
#else
  vec4 local = vec4(aPosition, 1.0);
  vec3 normal = aNormal;
#endif
  vec4 world = uModel * local;
  vWorld = world.xyz;
  vNormal = uNormalMatrix * normal;
  vUv = uUvRect.xy + aUv * uUvRect.zw;
  gl_Position = uViewProj * world;
}
)";

// Lighting and fog shared by the mesh and decal programs.
#define HOLDOUT_LIGHTING_GLSL                                                                          \
  "const int MAX_LIGHTS = 16;\n"                                                                       \
  "uniform vec3 uAmbient;\n"                                                                           \
  "uniform vec3 uDirDirection;\n"                                                                      \
  "uniform vec3 uDirColor;\n"                                                                          \
  "uniform int uLightCount;\n"                                                                         \
  "uniform vec4 uLightPosRange[MAX_LIGHTS];\n"                                                         \
  "uniform vec4 uLightColor[MAX_LIGHTS];\n"                                                            \
  "uniform vec4 uLightSpot[MAX_LIGHTS];\n"                                                             \
  "uniform vec3 uCameraPos;\n"                                                                         \
  "uniform vec4 uFog;\n"                                                                               \
  "uniform vec3 uFogColor;\n"                                                                          \
  "float windowedFalloff(float d, float range) {\n"                                                    \
  "  float x = clamp(1.0 - pow(d / range, 4.0), 0.0, 1.0);\n"                                           \
  "  return x * x / (1.0 + d * d);\n"                                                                  \
  "}\n"                                                                                                \
  "vec3 shade(vec3 albedo, vec3 n, vec3 world) {\n"                                                    \
  "  vec3 v = normalize(uCameraPos - world);\n"                                                        \
  "  vec3 diffuse = uAmbient;\n"                                                                       \
  "  vec3 spec = vec3(0.0);\n"                                                                         \
  "  float nl = max(dot(n, uDirDirection), 0.0);\n"                                                    \
  "  diffuse += uDirColor * nl;\n"                                                                     \
  "  if (nl > 0.0) spec += uDirColor * pow(max(dot(n, normalize(uDirDirection + v)), 0.0), 32.0) * 0.1;\n" \
  "  for (int i = 0; i < MAX_LIGHTS; ++i) {\n"                                                         \
  "    if (i >= uLightCount) break;\n"                                                                 \
  "    vec3 toLight = uLightPosRange[i].xyz - world;\n"                                                \
  "    float d = length(toLight);\n"                                                                   \
  "    vec3 l = toLight / max(d, 1e-4);\n"                                                             \
  "    float att = windowedFalloff(d, max(uLightPosRange[i].w, 1e-3));\n"                              \
  "    if (uLightColor[i].w > 0.5) {\n"                                                                \
  "      float outer = uLightSpot[i].w;\n"                                                             \
  "      att *= smoothstep(outer, mix(outer, 1.0, 0.25), dot(-l, uLightSpot[i].xyz));\n"               \
  "    }\n"                                                                                            \
  "    float nd = max(dot(n, l), 0.0);\n"                                                              \
  "    diffuse += uLightColor[i].rgb * nd * att;\n"                                                    \
  "    if (nd > 0.0) spec += uLightColor[i].rgb * att * pow(max(dot(n, normalize(l + v)), 0.0), 32.0) * 0.1;\n" \
  "  }\n"                                                                                              \
  "  return albedo * diffuse + spec;\n"                                                                \
  "}\n"                                                                                                \
  "vec3 applyFog(vec3 color, vec3 world) {\n"                                                          \
  "  if (uFog.w < 0.5) return color;\n"                                                                \
  "  float dist = length(uCameraPos - world);\n"                                                       \
  "  float f;\n"                                                                                       \
  "  if (uFog.w < 1.5) f = clamp((uFog.y - dist) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);\n"           \
  "  else if (uFog.w < 2.5) f = exp(-uFog.z * dist);\n"                                                \
  "  else { float k = uFog.z * dist; f = exp(-k * k); }\n"                                             \
  "  return mix(uFogColor, color, f);\n"                                                               \
  "}\n"

// The precision line must precede the lighting text, because GLSL ES gives fragment floats no
// default. Interpolation shortens normals, so they are normalised again, then flipped on back
// faces so both sides light properly. uDirDirection points towards the light. A point light's
// falloff reaches zero at its range: at distance 5 of range 10, x is 0.9375 and the result 0.879 /
// 26, about 0.034. A spot with outer cosine 0.8 is dark there and full from 0.85, a quarter of the
// way to 1. Fog comes after lighting, applies to unlit materials too, and leaves alpha alone.
inline constexpr const char* kMeshFragment = "#version 300 es\n"
                                             "precision highp float;\n" HOLDOUT_LIGHTING_GLSL R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uUnlit;
out vec4 fragColor;
void main() {
  vec4 base = texture(uTexture, vUv) * uColor;
  vec3 color = base.rgb;
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    color = shade(base.rgb, n, vWorld);
  }
  fragColor = vec4(applyFog(color, vWorld), base.a);
}
)";

// Lines, particles and the debug overlay: coloured, optionally textured, never lit.
inline constexpr const char* kColorVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorld;
void main() {
  vColor = aColor;
  vUv = aUv;
  vWorld = aPosition;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The round mask measures distance from the middle of the texture square: alpha is untouched up to
// radius 0.5, halved at 0.75 and zero from 1 outwards, so the corners vanish. The fog repeats the
// maths of applyFog, so a change to one belongs in both, or lines and particles will stand out
// from the meshes around them. uFog.w picks the mode by half steps: 0 is off, 1 linear, 2
// exponential, 3 exponential squared. Linear fog from 10 to 50 gives f = 0.5 at distance 30, an
// even mix; the 1e-4 floor avoids a division by zero when both ends are equal.
inline constexpr const char* kColorFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D uTexture;
uniform int uRound;
uniform vec3 uCameraPos;
uniform vec4 uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTexture, vUv);
  if (uRound == 1) {
    float r = length(vUv * 2.0 - 1.0);
    c.a *= clamp((1.0 - r) * 2.0, 0.0, 1.0);
  }
  if (uFog.w > 0.5) {
    float dist = length(uCameraPos - vWorld);
    float f;
    if (uFog.w < 1.5) f = clamp((uFog.y - dist) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
    else if (uFog.w < 2.5) f = exp(-uFog.z * dist);
    else { float k = uFog.z * dist; f = exp(-k * k); }
    c.rgb = mix(uFogColor, c.rgb, f);
  }
  fragColor = c;
}
)";

// Passes nothing on: the box only decides which pixels run, and the fragment stage works from
// gl_FragCoord. Depth is looked up across the whole target, but clip coordinates are relative to
// the camera's viewport. With a 1920 wide target and a viewport at x 960, 960 wide, pixel 1440
// reads depth at 0.75 yet has clip x 0. uInvViewProj must undo the matrix that wrote the depth, or
// the decal slides over surfaces. The depth texture must not be attached to the framebuffer being
// drawn, as sampling it then is undefined. Lighting uses one normal for the whole decal, whatever
// surface lies below.
inline constexpr const char* kDecalVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

// Rebuilds the world position under each pixel from the depth of the opaque pass and keeps the pixels that
// fall inside the decal's unit box; the box's x and y give the texture coordinates.
inline constexpr const char* kDecalFragment = "#version 300 es\n"
                                              "precision highp float;\n" HOLDOUT_LIGHTING_GLSL R"(
uniform sampler2D uDepth;
uniform sampler2D uTexture;
uniform mat4 uInvViewProj;
uniform mat4 uWorldToDecal;
uniform vec4 uViewportRect;
uniform vec2 uTargetSize;
uniform vec4 uColor;
uniform vec4 uUvRect;
uniform int uUnlit;
uniform vec3 uDecalNormal;
out vec4 fragColor;
void main() {
  float depth = texture(uDepth, gl_FragCoord.xy / uTargetSize).r;
  vec2 ndcXY = (gl_FragCoord.xy - uViewportRect.xy) / uViewportRect.zw * 2.0 - 1.0;
  vec4 world = uInvViewProj * vec4(ndcXY, depth * 2.0 - 1.0, 1.0);
  world /= world.w;
  vec3 local = (uWorldToDecal * world).xyz;
  if (any(greaterThan(abs(local), vec3(0.5)))) discard;
  vec4 base = texture(uTexture, uUvRect.xy + (local.xy + 0.5) * uUvRect.zw) * uColor;
  vec3 color = base.rgb;
  if (uUnlit == 0) color = shade(base.rgb, uDecalNormal, world.xyz);
  fragColor = vec4(applyFog(color, world.xyz), base.a);
}
)";

// Needs no vertex buffer: drawing three vertices gives p = (0,0), (2,0) and (0,2), which land at
// (-1,-1), (3,-1) and (-1,3). That single triangle covers the viewport and the overhang is
// clipped, leaving vUv running from 0 to 1 over the visible part, with no diagonal seam as two
// triangles would have. The viewport therefore chooses the destination, and the whole source is
// stretched over it. Depth is written as the middle of the range, so a depth test left on against
// older contents could reject pixels.
inline constexpr const char* kFullscreenVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Scaling here follows the texture's own filter setting, while the two stages below fetch exact
// texels and ignore it. In the upscale stage the four weights sum to 1, so flat colour is
// unchanged; halfway between texels they are -0.0625, 0.5625, 0.5625 and -0.0625. The sharpen
// stage addresses its source by output pixel, so source and output must match in size and start at
// the origin. On flat 0.5 grey with sharpness 1 the lobe is -0.125, giving 0.25 / 0.5 = 0.5 again.
// Sharpness must stay below 2, where that divisor can reach zero.
inline constexpr const char* kCopyFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uSource;
out vec4 fragColor;
void main() { fragColor = texture(uSource, vUv); }
)";

// First upscale pass: a Catmull-Rom bicubic filter over the 4x4 source texels around the pixel, clamped to
// the range of the nearest 2x2 so that edges do not ring.
inline constexpr const char* kUpscaleFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uSourceSize;
out vec4 fragColor;
vec4 cubicWeights(float t) {
  float t2 = t * t, t3 = t2 * t;
  return vec4(-0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0, -1.5 * t3 + 2.0 * t2 + 0.5 * t, 0.5 * t3 - 0.5 * t2);
}
vec4 texel(ivec2 p) {
  ivec2 size = ivec2(uSourceSize);
  return texelFetch(uSource, clamp(p, ivec2(0), size - 1), 0);
}
void main() {
  vec2 pos = vUv * uSourceSize - 0.5;
  vec2 base = floor(pos);
  vec2 f = pos - base;
  ivec2 b = ivec2(base);
  vec4 wx = cubicWeights(f.x), wy = cubicWeights(f.y);
  vec4 sum = vec4(0.0);
  for (int j = 0; j < 4; ++j) {
    vec4 row = vec4(0.0);
    for (int i = 0; i < 4; ++i) row += texel(b + ivec2(i - 1, j - 1)) * wx[i];
    sum += row * wy[j];
  }
  vec4 a = texel(b), c = texel(b + ivec2(1, 0)), d = texel(b + ivec2(0, 1)), e = texel(b + ivec2(1, 1));
  vec4 lo = min(min(a, c), min(d, e)), hi = max(max(a, c), max(d, e));
  fragColor = clamp(sum, lo, hi);
}
)";

// Second pass: contrast-adaptive sharpening. A negative cross-shaped lobe whose weight shrinks where the
// neighbourhood is already near black or white, so flat areas sharpen and strong edges do not clip.
inline constexpr const char* kSharpenFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uSource;
uniform float uSharpness;
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 size = textureSize(uSource, 0);
  vec3 c = texelFetch(uSource, p, 0).rgb;
  vec3 n = texelFetch(uSource, clamp(p + ivec2(0, 1), ivec2(0), size - 1), 0).rgb;
  vec3 s = texelFetch(uSource, clamp(p - ivec2(0, 1), ivec2(0), size - 1), 0).rgb;
  vec3 e = texelFetch(uSource, clamp(p + ivec2(1, 0), ivec2(0), size - 1), 0).rgb;
  vec3 w = texelFetch(uSource, clamp(p - ivec2(1, 0), ivec2(0), size - 1), 0).rgb;
  vec3 lo = min(c, min(min(n, s), min(e, w)));
  vec3 hi = max(c, max(max(n, s), max(e, w)));
  vec3 room = clamp(min(lo, 1.0 - hi) / max(hi, vec3(1e-4)), 0.0, 1.0);
  vec3 lobe = -sqrt(room) * (0.125 * uSharpness);
  vec3 outColor = (c + (n + s + e + w) * lobe) / (1.0 + 4.0 * lobe);
  fragColor = vec4(clamp(outColor, 0.0, 1.0), texelFetch(uSource, p, 0).a);
}
)";

#undef HOLDOUT_LIGHTING_GLSL

}  // namespace eng::render::detail::shaders
