// Drive commands of the physics facility: "raycast X Y Z DX DY DZ" reports the first thing hit.
#include "drive.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Bad arguments, a zero direction and an uninstalled physics world are errors, but a ray that hits
// nothing is ok with the text none, so a caller can tell a miss from a failed ask.
App::DriveReply Raycast(const App::DriveArgs& args) {
  if (args.Count() != 6) return App::DriveReply::Error("usage: raycast X Y Z DX DY DZ");
  float v[6];
  for (size_t i = 0; i < 6; ++i)
    if (!App::ParseFloat(args[i], v[i])) return App::DriveReply::Error("not a number: " + args[i]);
  const Engine::Vec3 origin(v[0], v[1], v[2]);
  const Engine::Vec3 direction(v[3], v[4], v[5]);
  if (Engine::Math::Magnitude(direction) <= 0) return App::DriveReply::Error("direction is zero");
  if (!Engine::Physics::IsInstalled()) return App::DriveReply::Error("no physics world");
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(origin, direction, hit)) return App::DriveReply::Ok("none");
  // JsonString brings its own quotes, so the object placeholder has none, while point and normal
  // are bare "x y z" text and are quoted in the format. A hit without a game object gives an empty
  // name.
  return App::DriveReply::Ok(
      fmt::format(R"({{"object":{},"point":"{}","normal":"{}","distance":{}}})",
                  App::JsonString(hit.gameObject ? hit.gameObject->Name() : std::string()),
                  App::FormatVec3(hit.point.x, hit.point.y, hit.point.z),
                  App::FormatVec3(hit.normal.x, hit.normal.y, hit.normal.z), App::FormatFloat(hit.distance)));
}

const App::DriveCommand raycastCommand("raycast", Raycast);

}  // namespace
