#include "engine/anim/gltf_import.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/core/load_report.hpp"

#if HOLDOUT_HAS_TINYGLTF
#include <tiny_gltf.h>
#endif

namespace eng::anim {

#if HOLDOUT_HAS_TINYGLTF

namespace {

// Animation data needs no pixels: skip decoding the file's images.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  return true;
}

bool loadModel(const std::filesystem::path& file, tinygltf::Model& model, LoadReport& report) {
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(&skipImage, nullptr);
  std::string err, warn;
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  bool ok = false;
  if (ext == ".glb") ok = loader.LoadBinaryFromFile(&model, &err, &warn, file.string());
  else if (ext == ".gltf") ok = loader.LoadASCIIFromFile(&model, &err, &warn, file.string());
  else err = "not a .gltf or .glb file";
  if (!ok) {
    report.error("source", "cannot read glTF '" + file.string() + "': " + (err.empty() ? "unknown error" : err));
    return false;
  }
  return true;
}

float component(const unsigned char* p, int type, bool normalized) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      std::memcpy(&f, p, sizeof f);
      return f;
    }
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      auto v = static_cast<float>(*reinterpret_cast<const signed char*>(p));
      return normalized ? std::max(v / 127.f, -1.f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
      auto v = static_cast<float>(*p);
      return normalized ? v / 255.f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      std::int16_t s;
      std::memcpy(&s, p, sizeof s);
      auto v = static_cast<float>(s);
      return normalized ? std::max(v / 32767.f, -1.f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t s;
      std::memcpy(&s, p, sizeof s);
      auto v = static_cast<float>(s);
      return normalized ? v / 65535.f : v;
    }
    default:
      return 0.f;
  }
}

int componentSize(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    default: return 0;
  }
}

// Reads an accessor of `components` numbers per element; false with `why` when it does not fit.
bool readAccessor(const tinygltf::Model& m, int index, int components, std::vector<float>& out, std::string& why) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
    why = "missing accessor";
    return false;
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != components) {
    why = "accessor " + std::to_string(index) + " has the wrong element type";
    return false;
  }
  const int size = componentSize(a.componentType);
  if (size == 0) {
    why = "accessor " + std::to_string(index) + " has an unsupported component type";
    return false;
  }
  out.assign(a.count * static_cast<std::size_t>(components), 0.f);
  if (a.sparse.isSparse) {
    why = "sparse accessors are not supported";
    return false;
  }
  if (a.bufferView < 0) return true;   // all zeros, as the format says
  if (a.bufferView >= static_cast<int>(m.bufferViews.size())) {
    why = "missing buffer view";
    return false;
  }
  const tinygltf::BufferView& view = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) {
    why = "missing buffer";
    return false;
  }
  const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(view.buffer)].data;
  const int strideRaw = a.ByteStride(view);
  if (strideRaw <= 0) {
    why = "bad byte stride";
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(strideRaw);
  const std::size_t base = view.byteOffset + a.byteOffset;
  const std::size_t element = static_cast<std::size_t>(size * components);
  if (a.count > 0 && base + (a.count - 1) * stride + element > data.size()) {
    why = "accessor " + std::to_string(index) + " runs past its buffer";
    return false;
  }
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = data.data() + base + i * stride;
    for (int c = 0; c < components; ++c)
      out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] =
          component(p + c * size, a.componentType, a.normalized);
  }
  return true;
}

std::string nodeName(const tinygltf::Model& m, int node) {
  const std::string& n = m.nodes[static_cast<std::size_t>(node)].name;
  return n.empty() ? "node" + std::to_string(node) : n;
}

}  // namespace

bool gltfSupported() { return true; }

std::vector<std::string> gltfAnimationNames(const std::filesystem::path& file, LoadReport& report) {
  tinygltf::Model model;
  std::vector<std::string> names;
  if (!loadModel(file, model, report)) return names;
  for (std::size_t i = 0; i < model.animations.size(); ++i)
    names.push_back(model.animations[i].name.empty() ? "animation" + std::to_string(i) : model.animations[i].name);
  return names;
}

bool importGltfAnimation(const std::filesystem::path& file, const GltfImportOptions& options, AnimationClip& out,
                         LoadReport& report) {
  tinygltf::Model model;
  if (!loadModel(file, model, report)) return false;
  if (model.animations.empty()) {
    report.error("source", "glTF '" + file.string() + "' has no animations");
    return false;
  }
  const tinygltf::Animation* anim = &model.animations.front();
  if (!options.animation.empty()) {
    anim = nullptr;
    for (const auto& a : model.animations)
      if (a.name == options.animation) anim = &a;
    if (!anim) {
      report.error("animation", "glTF '" + file.string() + "' has no animation '" + options.animation + "'");
      return false;
    }
  }

  std::map<int, BoneTrack> byNode;
  bool cubic = false, weights = false;
  std::vector<float> times, values;
  for (std::size_t ci = 0; ci < anim->channels.size(); ++ci) {
    const tinygltf::AnimationChannel& ch = anim->channels[ci];
    const std::string where = "channels[" + std::to_string(ci) + "]";
    if (ch.target_path == "weights") {
      weights = true;
      continue;
    }
    if (ch.target_node < 0 || ch.target_node >= static_cast<int>(model.nodes.size()) || ch.sampler < 0 ||
        ch.sampler >= static_cast<int>(anim->samplers.size())) {
      report.warning(where, "channel without a node or sampler; skipped");
      continue;
    }
    const tinygltf::AnimationSampler& s = anim->samplers[static_cast<std::size_t>(ch.sampler)];
    const int components = ch.target_path == "rotation" ? 4 : 3;
    if (ch.target_path != "rotation" && ch.target_path != "translation" && ch.target_path != "scale") {
      report.warning(where, "unknown target '" + ch.target_path + "'; skipped");
      continue;
    }
    std::string why;
    if (!readAccessor(model, s.input, 1, times, why) || !readAccessor(model, s.output, components, values, why)) {
      report.warning(where, why + "; channel skipped");
      continue;
    }
    const bool spline = s.interpolation == "CUBICSPLINE";
    const bool step = s.interpolation == "STEP";
    cubic = cubic || spline;
    // Cubic splines store in-tangent, value, out-tangent per key: keep the values.
    const std::size_t perKey = spline ? 3 : 1, offset = spline ? 1 : 0;
    const std::size_t n = std::min(times.size(), values.size() / (static_cast<std::size_t>(components) * perKey));
    BoneTrack& track = byNode[ch.target_node];
    auto valueAt = [&](std::size_t k, int c) {
      return values[(k * perKey + offset) * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)];
    };
    for (std::size_t k = 0; k < n; ++k) {
      const float t = times[k];
      if (!std::isfinite(t)) continue;
      // A step holds its value up to the next key.
      const bool hold = step && k + 1 < n && times[k + 1] - t > 2e-4f;
      if (components == 4) {
        RotationKey key;
        key.time = t;
        key.quaternion = vec4(valueAt(k, 0), -valueAt(k, 1), -valueAt(k, 2), valueAt(k, 3));
        track.rotation.push_back(key);
        if (hold) {
          key.time = times[k + 1] - 1e-4f;
          track.rotation.push_back(key);
        }
      } else {
        VectorKey key;
        key.time = t;
        key.value = ch.target_path == "translation" ? vec3(-valueAt(k, 0), valueAt(k, 1), valueAt(k, 2))
                                                    : vec3(valueAt(k, 0), valueAt(k, 1), valueAt(k, 2));
        auto& list = ch.target_path == "translation" ? track.position : track.scale;
        list.push_back(key);
        if (hold) {
          key.time = times[k + 1] - 1e-4f;
          list.push_back(key);
        }
      }
    }
  }
  if (cubic) report.warning("source", "cubic-spline keys are read as linear");
  if (weights) report.warning("source", "morph-target weights are not animated; skipped");

  std::vector<BoneTrack> tracks;
  std::map<std::string, int> seen;
  for (auto& [node, track] : byNode) {
    std::string name = nodeName(model, node);
    if (++seen[name] > 1) {
      report.warning("source", "two animated nodes are named '" + name + "'; the second is skipped");
      continue;
    }
    track.bone = !options.rootBone.empty() && name == options.rootBone ? std::string() : name;
    tracks.push_back(std::move(track));
  }
  if (!options.rootBone.empty() && seen.find(options.rootBone) == seen.end())
    report.warning("rootBone", "no animated node named '" + options.rootBone + "'; the clip has no root motion");
  out.tracks = std::move(tracks);
  return true;
}

#else

bool gltfSupported() { return false; }

std::vector<std::string> gltfAnimationNames(const std::filesystem::path&, LoadReport& report) {
  report.error("source", "this build has no glTF support");
  return {};
}

bool importGltfAnimation(const std::filesystem::path&, const GltfImportOptions&, AnimationClip&, LoadReport& report) {
  report.error("source", "this build has no glTF support");
  return false;
}

#endif

}  // namespace eng::anim
