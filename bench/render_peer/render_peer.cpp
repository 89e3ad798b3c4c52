// Render benchmark of the peer workload's world: 300 boxes on a 400 m ground and 120 capsules
// walking their patrols, one sun with two shadow cascades, drawn offscreen at each size with and
// without shadows. Prints one line per configuration (median of the runs).
#include "../common/offscreen.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render.h"
#include "platform/window/window.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Engine::Color;
using Engine::Vec3;

// Draws the boxes and walking capsules of a world file offscreen and prints frame times per screen
// size and shadow mode. main loads the world once and calls RunOnce for each run; RunOnce opens a
// context, has Build make the scene in a new runtime, draws warm-up frames, then timed ones, and
// closes the window. Walker positions come from the frame number through PatrolPosition, not from
// the clock, so a slow machine draws the same poses as a fast one. The runs of a configuration are
// sorted by mean and the middle one is printed.
struct Box {
  float cx, cz, sx, sz, h;
};
struct Patrol {
  float ax, az, bx, bz;
};
// The order of patrols matters: Scene::walkers is filled in the same order and RunOnce pairs the
// two by index.
struct World {
  std::vector<Box> boxes;
  std::vector<Patrol> patrols;
};

// Returns false with error set at the first problem. Entries are appended as they are read, so
// after a failure world may hold a part of the file.
bool LoadWorld(const std::string& path, World& world, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = fmt::format("{}: cannot be read", path);
    return false;
  }
  // With exceptions switched off, bad JSON comes back as a discarded value, which the test below
  // turns into an error message.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  // The contains tests come before the lookups because operator[] on a const object requires the
  // key to exist.
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("boxes") || !doc.contains("soldiers") ||
      !doc["boxes"].is_array() || !doc["soldiers"].is_array()) {
    error = fmt::format("{}: not a world file (boxes and soldiers arrays)", path);
    return false;
  }
  auto number = [](const nlohmann::json& j, const char* key, float& out) {
    if (!j.contains(key) || !j[key].is_number()) return false;
    out = j[key].get<float>();
    return true;
  };
  auto pair = [](const nlohmann::json& j, const char* key, float& x, float& z) {
    if (!j.contains(key) || !j[key].is_array() || j[key].size() != 2 || !j[key][0].is_number() ||
        !j[key][1].is_number())
      return false;
    x = j[key][0].get<float>();
    z = j[key][1].get<float>();
    return true;
  };
  for (size_t i = 0; i < doc["boxes"].size(); ++i) {
    const auto& j = doc["boxes"][i];
    Box b{};
    if (!j.is_object() || !number(j, "cx", b.cx) || !number(j, "cz", b.cz) || !number(j, "sx", b.sx) ||
        !number(j, "sz", b.sz) || !number(j, "h", b.h)) {
      error = fmt::format("{}: boxes[{}] needs numbers cx, cz, sx, sz, h", path, i);
      return false;
    }
    world.boxes.push_back(b);
  }
  for (size_t i = 0; i < doc["soldiers"].size(); ++i) {
    const auto& j = doc["soldiers"][i];
    Patrol p{};
    if (!j.is_object() || !pair(j, "a", p.ax, p.az) || !pair(j, "b", p.bx, p.bz)) {
      error = fmt::format("{}: soldiers[{}] needs points a and b", path, i);
      return false;
    }
    world.patrols.push_back(p);
  }
  return true;
}

// Where a patrol stands at time t: there and back between a and b at 3.5 m/s.
Vec3 PatrolPosition(const Patrol& p, float t) {
  const float dx = p.bx - p.ax, dz = p.bz - p.az;
  const float length = std::sqrt(dx * dx + dz * dz);
  // s counts legs modulo 2: 0 to 1 is the way out, 1 to 2 the way back. With a 35 m leg and t =
  // 15, 52.5 / 35 = 1.5, which folds to 0.5, halfway home. Equal patrol points give length 0 and
  // would divide by zero, so such a patrol stays at a.
  float s = length > 0 ? std::fmod(3.5f * t / length, 2.0f) : 0.0f;
  if (s > 1.0f) s = 2.0f - s;
  // 0.9 is half of the 1.8 passed to Meshes::Capsule, which stands the walkers on the ground at y
  // = 0.
  return {p.ax + dx * s, 0.9f, p.az + dz * s};
}

Engine::MaterialPtr Plain(Color c) {
  auto m = std::make_shared<Engine::Material>(c);
  m->specular = 0;
  return m;
}

// Holds pointers to transforms it does not own; they are usable only while the runtime they were
// built in lives.
struct Scene {
  std::vector<Engine::Transform*> walkers;
};

Scene Build(const World& world, bool shadows, int shadowMap) {
  using namespace Engine;
  // The settings are reached through a global accessor, so they are reset first to keep one
  // configuration from carrying over into the next.
  RenderSettings::Reset();
  RenderSettings& rs = RenderSettings::Current();
  rs.ambientSky = rs.ambientGround = {0.30f, 0.32f, 0.36f, 1};
  rs.fog = false;
  rs.sunDiscSize = 0;
  // Shadows are switched off in two places, by a distance of 0 here and by the light's mode below;
  // keep both in step.
  rs.shadowDistance = shadows ? 100.0f : 0.0f;
  rs.shadowMapSize = shadowMap;

  GameObject* cameraObject = GameObject::Create("Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->GetTransform().SetPosition({3, 1.7f, -190});
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->fieldOfView = 70;
  camera->nearClipPlane = 0.1f;
  camera->farClipPlane = 300;
  camera->clearFlags = CameraClear::SolidColor;
  camera->backgroundColor = {0.53f, 0.70f, 0.92f, 1};

  GameObject* sun = GameObject::Create("Sun");
  // The horizontal part and the drop are both about 0.7071, so the sun shines down at 45 degrees.
  sun->GetTransform().SetRotation(Math::LookRotation(glm::normalize(Vec3(0.5f, -0.7071f, 0.5f))));
  auto* light = sun->AddComponent<Light>();
  light->color = Color::White();
  light->intensity = 1;
  light->shadowStrength = 1;
  light->shadows = shadows ? LightShadows::Soft : LightShadows::None;

  GameObject* ground = GameObject::Create("Ground");
  // The ground is the lowest thing in the world: it receives shadows and casts none.
  ground->AddComponent<MeshRenderer>(Meshes::Plane({400, 400}), Plain({0.35f, 0.50f, 0.30f}))->castShadows =
      false;

  const MeshPtr cube = Meshes::Primitive(PrimitiveType::Cube);
  const MaterialPtr boxColours[3] = {Plain({0.80f, 0.30f, 0.25f}), Plain({0.30f, 0.55f, 0.80f}),
                                     Plain({0.85f, 0.80f, 0.55f})};
  for (size_t i = 0; i < world.boxes.size(); ++i) {
    const Box& b = world.boxes[i];
    GameObject* box = GameObject::Create("Box");
    box->GetTransform().SetPosition({b.cx, b.h * 0.5f, b.cz});
    box->GetTransform().SetLocalScale({b.sx, b.h, b.sz});
    box->AddComponent<MeshRenderer>(cube, boxColours[i % 3]);
  }
  Scene scene;
  // The full capsule near the camera; past 25 m, where it is a dozen pixels wide, twelve segments
  // and three rings a cap; past 60 m, a few pixels wide, six and one.
  const MeshPtr capsule = Meshes::Capsule(0.4f, 1.8f, 20, 8);
  // The levels form a chain: each mesh holds the distance at which its own simpler one takes over,
  // so the 60 sits on the middle mesh, and the link to that mesh must be made first.
  capsule->simpler = Meshes::Capsule(0.4f, 1.8f, 12, 3);
  capsule->simplerBeyond = 25;
  capsule->simpler->simpler = Meshes::Capsule(0.4f, 1.8f, 6, 1);
  capsule->simpler->simplerBeyond = 60;
  const MaterialPtr yellow = Plain({0.90f, 0.75f, 0.20f});
  for (const Patrol& p : world.patrols) {
    GameObject* walker = GameObject::Create("Soldier");
    walker->GetTransform().SetPosition(PatrolPosition(p, 0));
    walker->AddComponent<MeshRenderer>(capsule, yellow);
    scene.walkers.push_back(&walker->GetTransform());
  }
  return scene;
}

struct Figures {
  double meanMs = 0, p95Ms = 0;
  int drawCalls = 0;
  uint64_t triangles = 0;
};

// Draws the configuration; with a picture path, also writes its last frame there.
bool RunOnce(const World& world, int width, int height, bool shadows, int shadowMap, int warmup, int frames,
             const std::string& picture, Figures& out) {
  if (!Bench::OpenDrawingContext(width, height)) return false;
  {
    Engine::Runtime runtime;
    Engine::Render::Install(runtime);
    Scene scene = Build(world, shadows, shadowMap);
    const float dt = 1.0f / 60.0f;
    int frame = 0;
    // frame runs on across warm-up and timed frames, so the walkers do not jump back when timing
    // starts; after 60 warm-up frames the first timed one is drawn at t = 1 s.
    auto step = [&] {
      const float t = static_cast<float>(frame) / 60.0f;
      for (size_t i = 0; i < scene.walkers.size(); ++i)
        scene.walkers[i]->SetPosition(PatrolPosition(world.patrols[i], t));
      Engine::Window::PumpEvents();
      runtime.Step(dt);
      Engine::Render::Finish();
      ++frame;
    };
    for (int i = 0; i < warmup; ++i) step();
    std::vector<double> periods;
    periods.reserve(static_cast<size_t>(frames));
    const auto start = std::chrono::steady_clock::now();
    // Each period starts where the one before ended, so the periods add up to last - start, the
    // span the mean is taken from.
    auto last = start;
    for (int i = 0; i < frames; ++i) {
      step();
      const auto now = std::chrono::steady_clock::now();
      periods.push_back(std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    }
    out.meanMs = std::chrono::duration<double, std::milli>(last - start).count() / frames;
    std::sort(periods.begin(), periods.end());
    // For 600 frames this is index 570 of the sorted periods; min keeps the index within bounds.
    out.p95Ms = periods[std::min(periods.size() - 1,
                                 static_cast<size_t>(0.95 * static_cast<double>(periods.size())))];
    // Read before the picture is taken, so capturing cannot affect the printed counts.
    out.drawCalls = Engine::Render::Stats().drawCalls;
    out.triangles = Engine::Render::Stats().triangles;
    std::string error;
    if (!picture.empty() && !Engine::Render::CaptureNow(picture, &error))
      fmt::print(stderr, "render_peer: {}: {}\n", picture, error);
  }
  Engine::Window::Close();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 600, warmup = 60, runs = 1, shadowMap = 2048;
  std::string worldPath = GUNWARD_PEER_WORLD;
  std::vector<std::string> sizes{"1280x720", "1920x1080"};
  std::string shadowsArg = "both";
  std::string pictures;
  CLI::App cli{"Frame time of the peer render workload"};
  cli.add_option("--world", worldPath, "The world file");
  cli.add_option("--frames", frames, "Frames to time")->check(CLI::PositiveNumber);
  cli.add_option("--warmup", warmup, "Frames drawn before timing")->check(CLI::NonNegativeNumber);
  cli.add_option("--runs", runs, "Runs of each configuration (the median is printed)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--sizes", sizes, "Screen sizes WxH");
  cli.add_option("--shadows", shadowsArg, "on, off or both")->check(CLI::IsMember({"on", "off", "both"}));
  cli.add_option("--shadow-map", shadowMap, "Texels across the shadow atlas (two cascades side by side)")
      ->check(CLI::Range(256, 4096));
  cli.add_option("--pictures", pictures,
                 "A directory to write each configuration's last frame to (render_peer-WxH-on|off.png)")
      ->check(CLI::ExistingDirectory);
  CLI11_PARSE(cli, argc, argv);

  World world;
  std::string error;
  if (!LoadWorld(worldPath, world, error)) {
    fmt::print(stderr, "render_peer: {}\n", error);
    return 1;
  }
  std::vector<bool> shadowModes;
  if (shadowsArg != "off") shadowModes.push_back(true);
  if (shadowsArg != "on") shadowModes.push_back(false);
  for (const std::string& size : sizes) {
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) {
      fmt::print(stderr, "render_peer: '{}' is not a size WxH\n", size);
      return 1;
    }
    for (bool shadows : shadowModes) {
      std::vector<Figures> all;
      const std::string picture = pictures.empty() ? ""
                                                   : fmt::format("{}/render_peer-{}x{}-{}.png", pictures, w,
                                                                 h, shadows ? "on" : "off");
      // Only the first run gets the picture path, since the runs of a configuration draw the same
      // frames.
      for (int r = 0; r < runs; ++r) {
        Figures f;
        if (!RunOnce(world, w, h, shadows, shadowMap, warmup, frames, r == 0 ? picture : "", f)) {
          fmt::print(stderr, "render_peer: no offscreen GL context\n");
          return 1;
        }
        all.push_back(f);
      }
      std::sort(all.begin(), all.end(),
                [](const Figures& a, const Figures& b) { return a.meanMs < b.meanMs; });
      // Picking a whole run keeps its p95 and counts together with its mean. With an even number
      // of runs it is the slower of the middle two: index 2 of 4.
      const Figures& m = all[all.size() / 2];
      fmt::print("render_peer W={} H={} shadows={} mean_ms={:.2f} p95_ms={:.2f} draw_calls={} triangles={}\n",
                 w, h, shadows ? "on" : "off", m.meanMs, m.p95Ms, m.drawCalls, m.triangles);
      // Flushing lets each line appear as soon as its configuration is done, even when the output
      // is piped.
      std::fflush(stdout);
    }
  }
  return 0;
}
