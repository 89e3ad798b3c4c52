// Drive commands of the physics facility: "raycast X Y Z DX DY DZ" reports the first thing hit.
#include "drive.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool ParseFloat(const std::string& text, float& out) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(out);
}

std::string JsonEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += fmt::format("\\u{:04x}", static_cast<int>(c));
    } else {
      out += c;
    }
  }
  return out;
}

App::DriveReply Raycast(const App::DriveArgs& args) {
  if (args.Count() != 6) return App::DriveReply::Error("usage: raycast X Y Z DX DY DZ");
  float v[6];
  for (size_t i = 0; i < 6; ++i)
    if (!ParseFloat(args[i], v[i])) return App::DriveReply::Error("not a number: " + args[i]);
  const Engine::Vec3 origin(v[0], v[1], v[2]);
  const Engine::Vec3 direction(v[3], v[4], v[5]);
  if (Engine::Math::Magnitude(direction) <= 0) return App::DriveReply::Error("direction is zero");
  if (!Engine::Physics::IsInstalled()) return App::DriveReply::Error("no physics world");
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(origin, direction, hit)) return App::DriveReply::Ok("none");
  return App::DriveReply::Ok(fmt::format(R"({{"object":"{}","point":"{}","normal":"{}","distance":{}}})",
                                         JsonEscape(hit.gameObject ? hit.gameObject->Name() : std::string()),
                                         App::FormatVec3(hit.point.x, hit.point.y, hit.point.z),
                                         App::FormatVec3(hit.normal.x, hit.normal.y, hit.normal.z),
                                         App::FormatFloat(hit.distance)));
}

const App::DriveCommand raycastCommand("raycast", Raycast);

}  // namespace
