// Drive commands of the renderer: "screenshot FILE" writes the current frame as a PNG (headless
// runs get an offscreen GL context on first use); "view X Y Z TX TY TZ" puts the main camera at a
// point looking at another until the next step moves it again, so a screenshot right after it
// shows the scene from there (a side view of a pose, a close look at a face).
#include "drive.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"

#include <cmath>

namespace {

App::DriveReply Screenshot(const App::DriveArgs& args) {
  if (args.Count() == 0) return App::DriveReply::Error("usage: screenshot FILE");
  const std::string path = args.Rest(0);  // file names may hold spaces
  if (!Engine::Render::IsInstalled()) return App::DriveReply::Error("no renderer in this run");
  std::string error;
  if (!Engine::Render::CaptureNow(path, &error)) return App::DriveReply::Error(error);
  return App::DriveReply::Ok(path);
}

const App::DriveCommand screenshotCommand("screenshot", Screenshot);

App::DriveReply View(const App::DriveArgs& args) {
  if (args.Count() != 6) return App::DriveReply::Error("usage: view X Y Z TX TY TZ");
  float v[6];
  for (size_t i = 0; i < 6; ++i)
    if (!App::ParseFloat(args[i], v[i])) return App::DriveReply::Error("not a number: " + args[i]);
  const Engine::Vec3 eye(v[0], v[1], v[2]), target(v[3], v[4], v[5]);
  const Engine::Vec3 d = target - eye;
  if (Engine::Math::Magnitude(d) <= 1e-4f) return App::DriveReply::Error("the target is the eye");
  Engine::Camera* camera = Engine::Camera::Main();
  if (!camera) return App::DriveReply::Error("no main camera");
  Engine::Transform& t = camera->GetGameObject().GetTransform();
  t.SetPosition(eye);
  // Straight up or down has no roll of its own: the camera's top then faces world +z.
  const bool vertical = std::fabs(d.y) > 0.999f * Engine::Math::Magnitude(d);
  t.LookAt(target, vertical ? Engine::Vec3(0, 0, 1) : Engine::Vec3(0, 1, 0));
  return App::DriveReply::Ok();
}

const App::DriveCommand viewCommand("view", View);

}  // namespace
