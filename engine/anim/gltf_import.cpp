/*
 * Reads glTF files through tinygltf and turns them into bone tracks or into a skinned mesh with
 * its skeleton. Each import loads the model afresh, copies accessor data into plain number lists,
 * mirrors it on the x axis and assembles the result in locals. The importers write their output
 * argument only at the end, so a failed import leaves it as it was. The mirror has to be applied
 * alike to positions, rotations, matrices and triangle winding, or poses and skin no longer fit
 * each other. Without the library, the same functions report an error and deliver nothing.
 */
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
  // True counts as a decoded image; false would make the loader reject the whole file.
  return true;
}

// Picks the reader by the extension in lower case, so WALK.GLB is read as binary. A failure is
// reported here, and callers only need to return.
bool loadModel(const std::filesystem::path& file, tinygltf::Model& model, LoadReport& report) {
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(&skipImage, nullptr);
  std::string err, warn;
  std::string ext = file.extension().string();
  // The lambda takes unsigned char because tolower is undefined for negative values, which
  // non-ASCII bytes give where char is signed.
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

// Converts one stored number to float. Normalized integers map to 0..1 or -1..1: an unsigned byte
// of 51 becomes 51 / 255 = 0.2, while a signed -128 would give about -1.008 and is held at -1.
float component(const unsigned char* p, int type, bool normalized) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      // Copied bytewise, because p need not be aligned for a float.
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

// Zero marks a type that component() cannot read, and readAccessor refuses it. Unsigned int is
// such a type: a float holds every whole number only up to 16777216, so readIndices reads those by
// itself.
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

// Where an accessor's elements lie in its buffer: `count` elements of `element` bytes, `stride` apart.
struct AccessorBytes {
  const unsigned char* first = nullptr;   // null: no buffer view, all zeros
  // The stride runs from the start of one element to the start of the next, so it exceeds the
  // element size when attributes are interleaved.
  std::size_t stride = 0, count = 0;
};

// False with `why` when the accessor's bytes do not fit its buffer.
bool accessorBytes(const tinygltf::Model& m, int index, std::size_t element, AccessorBytes& out, std::string& why) {
  // The index must already be in range; both callers check it first.
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  out = {nullptr, element, a.count};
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
  // ByteStride gives the view's own stride, or the packed element size when the view sets none,
  // and a negative number when the layout is invalid.
  const int strideRaw = a.ByteStride(view);
  if (strideRaw <= 0) {
    why = "bad byte stride";
    return false;
  }
  out.stride = static_cast<std::size_t>(strideRaw);
  const std::size_t base = view.byteOffset + a.byteOffset;
  // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes, 16
  // apart, need 2 * 16 + 12 = 44 bytes past base. The count is tested first, because 0 - 1 would
  // wrap round in an unsigned type.
  if (a.count > 0 && base + (a.count - 1) * out.stride + element > data.size()) {
    why = "accessor " + std::to_string(index) + " runs past its buffer";
    return false;
  }
  out.first = data.data() + base;
  return true;
}

// Reads an accessor of `components` numbers per element; false with `why` when it does not fit.
bool readAccessor(const tinygltf::Model& m, int index, int components, std::vector<float>& out, std::string& why) {
  // An absent attribute arrives as -1 and ends here, so callers can treat a missing optional
  // attribute as a plain false.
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
  // Zeroed in advance, so an accessor without a buffer view is already complete when accessorBytes
  // returns a null start.
  out.assign(a.count * static_cast<std::size_t>(components), 0.f);
  AccessorBytes bytes;
  if (!accessorBytes(m, index, static_cast<std::size_t>(size * components), bytes, why)) return false;
  if (!bytes.first) return true;
  for (std::size_t i = 0; i < bytes.count; ++i) {
    // The output is flat: component c of element i lands at i * components + c, so with three
    // components the y of element 2 is out[7].
    const unsigned char* p = bytes.first + i * bytes.stride;
    for (int c = 0; c < components; ++c)
      out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] =
          component(p + c * size, a.componentType, a.normalized);
  }
  return true;
}

// An unnamed node is called after its index, such as node7. Animation and mesh import both use
// this, so bone names taken from the same file agree.
std::string nodeName(const tinygltf::Model& m, int node) {
  const std::string& n = m.nodes[static_cast<std::size_t>(node)].name;
  return n.empty() ? "node" + std::to_string(node) : n;
}

}  // namespace

bool gltfSupported() { return true; }

// The list is empty both on failure and for a file without animations; only a failure adds an
// error to the report.
std::vector<std::string> gltfAnimationNames(const std::filesystem::path& file, LoadReport& report) {
  tinygltf::Model model;
  std::vector<std::string> names;
  if (!loadModel(file, model, report)) return names;
  for (std::size_t i = 0; i < model.animations.size(); ++i)
    names.push_back(model.animations[i].name.empty() ? "animation" + std::to_string(i) : model.animations[i].name);
  return names;
}

// Replaces the tracks of the clip and nothing else, so its curves and events stay. Rotation keys
// get only their quaternion field here; AnimationClip::build resolves it into the value used for
// sampling and has to run afterwards.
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

  // glTF keeps translation, rotation and scale in separate channels; keying the map by node joins
  // them into one track. The map also fixes the order of the tracks by node index.
  std::map<int, BoneTrack> byNode;
  bool cubic = false, weights = false;
  std::vector<float> times, values;
  for (std::size_t ci = 0; ci < anim->channels.size(); ++ci) {
    const tinygltf::AnimationChannel& ch = anim->channels[ci];
    const std::string where = "channels[" + std::to_string(ci) + "]";
    // Morph weights are only noted here, so a file with many such channels gives one warning after
    // the loop, not one for each.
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
    // Both reads come before byNode is touched, so a channel that cannot be read creates no empty
    // track.
    if (!readAccessor(model, s.input, 1, times, why) || !readAccessor(model, s.output, components, values, why)) {
      report.warning(where, why + "; channel skipped");
      continue;
    }
    const bool spline = s.interpolation == "CUBICSPLINE";
    const bool step = s.interpolation == "STEP";
    cubic = cubic || spline;
    // Cubic splines store in-tangent, value, out-tangent per key: keep the values.
    const std::size_t perKey = spline ? 3 : 1, offset = spline ? 1 : 0;
    // The shorter list decides, so surplus times or values are ignored. A cubic rotation channel
    // with 3 keys holds 36 floats, and 36 / (4 * 3) gives 3 keys; valueAt(1, 0) then reads
    // values[(1 * 3 + 1) * 4], which is values[16].
    const std::size_t n = std::min(times.size(), values.size() / (static_cast<std::size_t>(components) * perKey));
    BoneTrack& track = byNode[ch.target_node];
    auto valueAt = [&](std::size_t k, int c) {
      return values[(k * perKey + offset) * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)];
    };
    for (std::size_t k = 0; k < n; ++k) {
      const float t = times[k];
      // A time that is not finite has no place in a sorted key list.
      if (!std::isfinite(t)) continue;
      // A step holds its value up to the next key.
      const bool hold = step && k + 1 < n && times[k + 1] - t > 2e-4f;
      // Clips interpolate between keys, so a step is made from two of them: with keys at 0 and
      // 0.5, the first value is repeated at 0.4999 and the change happens in the last 0.0001 s.
      // Gaps of 0.0002 s or less get no copy, which keeps a copy from falling on or before its own
      // key.
      if (components == 4) {
        RotationKey key;
        key.time = t;
        // Mirroring x keeps the x part of a rotation and negates y and z. A quarter turn about y,
        // (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707), a turn the other way.
        key.quaternion = vec4(valueAt(k, 0), -valueAt(k, 1), -valueAt(k, 2), valueAt(k, 3));
        track.rotation.push_back(key);
        if (hold) {
          key.time = times[k + 1] - 1e-4f;
          track.rotation.push_back(key);
        }
      } else {
        VectorKey key;
        key.time = t;
        // Position x changes sign with the axis. Scale does not, since stretching along x is the
        // same in both directions.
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
    // Tracks find their bones by name, so two with the same name could not be told apart. The map
    // runs by node index, so the lower one is kept.
    if (++seen[name] > 1) {
      report.warning("source", "two animated nodes are named '" + name + "'; the second is skipped");
      continue;
    }
    // The empty name is what BoneTrack::isRoot tests, so this line alone makes a track the root
    // motion.
    track.bone = !options.rootBone.empty() && name == options.rootBone ? std::string() : name;
    tracks.push_back(std::move(track));
  }
  if (!options.rootBone.empty() && seen.find(options.rootBone) == seen.end())
    report.warning("rootBone", "no animated node named '" + options.rootBone + "'; the clip has no root motion");
  out.tracks = std::move(tracks);
  return true;
}

namespace {

// The mirror between glTF's right-handed axes and ours: x turns round.
vec3 flipPosition(vec3 p) { return {-p.x, p.y, p.z}; }
// The quat constructor takes w first, whereas glTF stores x, y, z, w. The signs match those given
// to the animation keys, so rest pose and tracks agree.
quat flipRotation(float x, float y, float z, float w) { return quat(w, x, -y, -z); }
// S·M·S with S = diag(-1, 1, 1, 1): the elements with exactly one index on the x row or column change sign.
mat4 flipMatrix(mat4 m) {
  // Starting at 1 leaves m[0][0] alone, where the two sign changes cancel. The translation x in
  // m[3][0] is turned as well, just as flipPosition does: 2 becomes -2.
  for (int i = 1; i < 4; ++i) {
    m[0][i] = -m[0][i];
    m[i][0] = -m[i][0];
  }
  return m;
}

// Gives a node's local pose in mirrored axes. A matrix takes precedence over separate parts, and a
// part the node does not give keeps its BonePose default.
BonePose nodePose(const tinygltf::Node& n) {
  BonePose pose;
  if (n.matrix.size() == 16) {
    mat4 m(1.f);
    // glTF stores matrices column by column, as glm does, so element c * 4 + r goes to column c,
    // row r.
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(n.matrix[static_cast<std::size_t>(c * 4 + r)]);
    m = flipMatrix(m);
    pose.position = vec3(m[3]);
    pose.scale = {glm::length(vec3(m[0])), glm::length(vec3(m[1])), glm::length(vec3(m[2]))};
    // Dividing the axis lengths out leaves the unit axes quat_cast needs. An axis of length 0
    // keeps its identity column, which avoids a division by zero.
    mat3 r(1.f);
    for (int c = 0; c < 3; ++c)
      if (pose.scale[c] > 0) r[c] = vec3(m[c]) / pose.scale[c];
    pose.rotation = glm::normalize(glm::quat_cast(r));
    return pose;
  }
  if (n.translation.size() == 3)
    pose.position = flipPosition(vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                      static_cast<float>(n.translation[2])));
  if (n.rotation.size() == 4)
    pose.rotation = glm::normalize(flipRotation(static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                                                static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])));
  if (n.scale.size() == 3)
    pose.scale = vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2]));
  return pose;
}

// Triangle indices of any unsigned component type, read exactly (not through floats).
bool readIndices(const tinygltf::Model& m, int index, std::vector<std::uint32_t>& out, std::string& why) {
  out.clear();
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
    why = "missing index accessor";
    return false;
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  const int size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT     ? 4
                   : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                   : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE  ? 1
                                                                               : 0;
  AccessorBytes bytes;
  // A missing buffer view, which readAccessor takes as zeros, is refused here, so bytes.first is
  // never null in the loop below.
  if (size == 0 || a.type != TINYGLTF_TYPE_SCALAR || a.bufferView < 0) {
    why = "index accessor " + std::to_string(index) + " is not a list of unsigned integers";
    return false;
  }
  if (!accessorBytes(m, index, static_cast<std::size_t>(size), bytes, why)) return false;
  out.resize(bytes.count);
  for (std::size_t i = 0; i < bytes.count; ++i) {
    const unsigned char* p = bytes.first + i * bytes.stride;
    std::uint32_t v = 0;
    if (size == 4) {
      std::memcpy(&v, p, 4);
    } else if (size == 2) {
      std::uint16_t s;
      std::memcpy(&s, p, 2);
      v = s;
    } else {
      v = *p;
    }
    out[i] = v;
  }
  return true;
}

int attribute(const tinygltf::Primitive& p, const char* name) {
  auto it = p.attributes.find(name);
  return it == p.attributes.end() ? -1 : it->second;
}

}  // namespace

// An empty meshName takes the first node that has both a mesh and a skin; otherwise the name may
// be that of the node or of its mesh. A mesh without a skin is passed over even when its name
// fits.
bool importGltfSkinnedMesh(const std::filesystem::path& file, const std::string& meshName, GltfSkinnedMesh& out,
                           LoadReport& report) {
  tinygltf::Model model;
  if (!loadModel(file, model, report)) return false;
  const std::string where = "glTF '" + file.string() + "'";
  int nodeIndex = -1;
  for (std::size_t i = 0; i < model.nodes.size() && nodeIndex < 0; ++i) {
    const tinygltf::Node& n = model.nodes[i];
    if (n.mesh < 0 || n.mesh >= static_cast<int>(model.meshes.size()) || n.skin < 0 ||
        n.skin >= static_cast<int>(model.skins.size()))
      continue;
    if (meshName.empty() || n.name == meshName || model.meshes[static_cast<std::size_t>(n.mesh)].name == meshName)
      nodeIndex = static_cast<int>(i);
  }
  if (nodeIndex < 0) {
    report.error("mesh", where + (meshName.empty() ? " has no skinned mesh" : " has no skinned mesh '" + meshName + "'"));
    return false;
  }
  const tinygltf::Node& meshNode = model.nodes[static_cast<std::size_t>(nodeIndex)];
  const tinygltf::Skin& skin = model.skins[static_cast<std::size_t>(meshNode.skin)];
  const tinygltf::Mesh& mesh = model.meshes[static_cast<std::size_t>(meshNode.mesh)];
  if (skin.joints.empty()) {
    report.error("mesh", where + ": the skin has no joints");
    return false;
  }

  GltfSkinnedMesh result;
  result.name = mesh.name.empty() ? nodeName(model, nodeIndex) : mesh.name;

  // The skeleton: every joint and its ancestors, parents first.
  std::vector<int> parentOf(model.nodes.size(), -1);
  // glTF nodes list only their children, so the parent links are worked out here; -1 marks a node
  // without a parent.
  for (std::size_t i = 0; i < model.nodes.size(); ++i)
    for (int c : model.nodes[i].children)
      if (c >= 0 && c < static_cast<int>(model.nodes.size())) parentOf[static_cast<std::size_t>(c)] = static_cast<int>(i);
  std::vector<char> wanted(model.nodes.size(), 0);
  for (int j : skin.joints) {
    if (j < 0 || j >= static_cast<int>(model.nodes.size())) {
      report.error("mesh", where + ": a joint names a missing node");
      return false;
    }
    // Ancestors are kept even when they are not joints, because their transforms carry the joints
    // below them. The counter ends the climb if the child links form a loop.
    for (int n = j, guard = 0; n >= 0 && guard <= static_cast<int>(model.nodes.size()); n = parentOf[static_cast<std::size_t>(n)], ++guard)
      wanted[static_cast<std::size_t>(n)] = 1;
  }
  auto depthOf = [&](int n) {
    int d = 0;
    for (int p = parentOf[static_cast<std::size_t>(n)]; p >= 0 && d <= static_cast<int>(model.nodes.size());
         p = parentOf[static_cast<std::size_t>(p)])
      ++d;
    return d;
  };
  // Sorting by depth puts parents before their children, and the node index settles ties. A chain
  // Armature, Hips, Spine has depths 0, 1, 2, so it gets slots 0, 1, 2 and parents -1, 0, 1.
  std::vector<std::pair<int, int>> order;   // depth, node
  for (std::size_t i = 0; i < model.nodes.size(); ++i)
    if (wanted[i]) order.emplace_back(depthOf(static_cast<int>(i)), static_cast<int>(i));
  std::sort(order.begin(), order.end());
  std::map<int, int> slotOf;
  std::map<std::string, int> names;
  for (auto [depth, n] : order) {
    GltfNode node;
    node.name = nodeName(model, n);
    // Stricter than the animation import, which skips a second node of the same name: a skeleton
    // cannot lose a node without breaking the parent and joint links.
    if (++names[node.name] > 1) {
      report.error("mesh", where + ": two skeleton nodes are named '" + node.name + "'");
      return false;
    }
    const int p = parentOf[static_cast<std::size_t>(n)];
    // In a node tree the parent was marked along with its child and has a smaller depth, so its
    // slot is already known.
    node.parent = p >= 0 ? slotOf.at(p) : -1;
    node.pose = nodePose(model.nodes[static_cast<std::size_t>(n)]);
    slotOf[n] = static_cast<int>(result.nodes.size());
    result.nodes.push_back(std::move(node));
  }
  // A vertex's joint number counts in skin.joints, and result.joints turns it into a slot of
  // result.nodes. The order must stay as it is, because inverseBinds runs parallel to it.
  for (int j : skin.joints) result.joints.push_back(slotOf.at(j));

  std::vector<float> values;
  std::string why;
  // A skin may leave out its inverse bind matrices; the identity then stands for each joint.
  result.inverseBinds.assign(skin.joints.size(), mat4(1.f));
  if (skin.inverseBindMatrices >= 0) {
    if (!readAccessor(model, skin.inverseBindMatrices, 16, values, why) || values.size() < skin.joints.size() * 16) {
      report.error("mesh", where + ": inverse bind matrices: " + (why.empty() ? "too few" : why));
      return false;
    }
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
      mat4 m;
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m[c][r] = values[j * 16 + static_cast<std::size_t>(c * 4 + r)];
      // Vertices and node poses are mirrored, so these matrices must be too, or the skin would be
      // distorted even in its rest pose.
      result.inverseBinds[j] = flipMatrix(m);
    }
  }

  // The last two flags start true and turn false at the first primitive read that lacks the
  // attribute. The whole list is then cleared at the end, so normals and uvs each hold one entry
  // for every vertex or none.
  bool extraWeights = false, anyNormals = true, anyUvs = true;
  for (std::size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
    const tinygltf::Primitive& prim = mesh.primitives[pi];
    const std::string at = where + " primitive " + std::to_string(pi);
    // A mode of -1, meaning none was set, is taken as triangles.
    if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) {
      report.warning("mesh", at + " is not a triangle list; skipped");
      continue;
    }
    std::vector<float> pos, nrm, uv, jnt, wgt;
    if (!readAccessor(model, attribute(prim, "POSITION"), 3, pos, why)) {
      report.error("mesh", at + ": POSITION: " + why);
      return false;
    }
    // POSITION sets the vertex count. Normals or texture coordinates of another count are treated
    // as absent, while joints or weights of another count end the import.
    const std::size_t n = pos.size() / 3;
    const bool hasNormals = readAccessor(model, attribute(prim, "NORMAL"), 3, nrm, why) && nrm.size() == n * 3;
    const bool hasUvs = readAccessor(model, attribute(prim, "TEXCOORD_0"), 2, uv, why) && uv.size() == n * 2;
    anyNormals = anyNormals && hasNormals;
    anyUvs = anyUvs && hasUvs;
    if (!readAccessor(model, attribute(prim, "JOINTS_0"), 4, jnt, why) || jnt.size() != n * 4 ||
        !readAccessor(model, attribute(prim, "WEIGHTS_0"), 4, wgt, why) || wgt.size() != n * 4) {
      report.error("mesh", at + ": JOINTS_0 and WEIGHTS_0 must give four joints and weights per vertex");
      return false;
    }
    extraWeights = extraWeights || attribute(prim, "JOINTS_1") >= 0;
    std::vector<std::uint32_t> idx;
    if (prim.indices >= 0) {
      if (!readIndices(model, prim.indices, idx, why)) {
        report.error("mesh", at + ": " + why);
        return false;
      }
    } else {
      // Without an index accessor the vertices are used in order, three to a triangle.
      idx.resize(n);
      for (std::size_t i = 0; i < n; ++i) idx[i] = static_cast<std::uint32_t>(i);
    }
    if (idx.size() % 3 != 0) {
      report.error("mesh", at + ": the indices are not whole triangles");
      return false;
    }
    // Taken before this primitive's vertices are added, so it is the offset for its indices: after
    // a primitive of 100 vertices, local index 5 becomes 105.
    const auto first = static_cast<std::uint32_t>(result.positions.size());
    for (std::size_t i = 0; i < n; ++i) {
      result.positions.push_back(flipPosition({pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]}));
      // A zero normal fills the gap when there is none, which keeps the list in step with
      // positions across primitives. The uvs are padded likewise.
      if (hasNormals) result.normals.push_back(flipPosition({nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]}));
      else result.normals.push_back(vec3(0.f));
      // glTF's texture rows run top-down; ours start at the bottom of the picture.
      result.uvs.push_back(hasUvs ? vec2(uv[i * 2], 1.f - uv[i * 2 + 1]) : vec2(0.f));
      glm::ivec4 j;
      vec4 w;
      for (int k = 0; k < 4; ++k) {
        j[k] = toInt(jnt[i * 4 + static_cast<std::size_t>(k)], 0);
        w[k] = wgt[i * 4 + static_cast<std::size_t>(k)];
        // Only a joint with a positive weight must exist. In an unused slot any number is accepted
        // and kept as read.
        if (w[k] > 0 && (j[k] < 0 || j[k] >= static_cast<int>(skin.joints.size()))) {
          report.error("mesh", at + ": vertex " + std::to_string(i) + " is weighted to joint " + std::to_string(j[k]) +
                                   " of a skin with " + std::to_string(skin.joints.size()));
          return false;
        }
      }
      result.jointIndices.push_back(j);
      result.weights.push_back(w);
    }
    // The range is opened before the indices are added, so start is where they begin. Skipped
    // primitives leave no range, so the position in result.primitives can differ from the number
    // in the file.
    GltfSkinnedMesh::Range range;
    range.start = static_cast<int>(result.indices.size());
    range.count = static_cast<int>(idx.size());
    // The mirror turns the winding round: swap two corners of every triangle.
    for (std::size_t t = 0; t < idx.size(); t += 3) {
      // The order 0, 2, 1 turns triangle (4, 5, 6) into (4, 6, 5). Each index is checked against
      // this primitive's own vertex count before the offset is added; afterwards a bad one could
      // point into another primitive's vertices unnoticed.
      for (std::size_t k : {std::size_t{0}, std::size_t{2}, std::size_t{1}}) {
        if (idx[t + k] >= n) {
          report.error("mesh", at + ": index " + std::to_string(idx[t + k]) + " is past its vertices");
          return false;
        }
        result.indices.push_back(first + idx[t + k]);
      }
    }
    result.primitives.push_back(range);
  }
  // Reached without triangles when every primitive was skipped or had no indices, so success means
  // there is something to draw.
  if (result.indices.empty()) {
    report.error("mesh", where + ": the skinned mesh has no triangles");
    return false;
  }
  if (!anyNormals) result.normals.clear();
  if (!anyUvs) result.uvs.clear();
  if (extraWeights) report.warning("mesh", where + ": only the first four weights of a vertex are kept");
  out = std::move(result);
  return true;
}

#else

// These versions keep the signatures of the ones above, so callers build either way and can ask
// here first. The others report an error and leave their output argument untouched.
bool gltfSupported() { return false; }

std::vector<std::string> gltfAnimationNames(const std::filesystem::path&, LoadReport& report) {
  report.error("source", "this build has no glTF support");
  return {};
}

bool importGltfAnimation(const std::filesystem::path&, const GltfImportOptions&, AnimationClip&, LoadReport& report) {
  report.error("source", "this build has no glTF support");
  return false;
}

bool importGltfSkinnedMesh(const std::filesystem::path&, const std::string&, GltfSkinnedMesh&, LoadReport& report) {
  report.error("mesh", "this build has no glTF support");
  return false;
}

#endif

}  // namespace eng::anim
