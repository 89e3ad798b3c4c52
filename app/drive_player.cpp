// The player's drive commands: readable state of the player, its drawn weapon, the camera, the
// soldiers and the zombies; counts of the soldiers and zombies; and aiming at a world point through
// the same look input a mouse or touch pad gives.
#include "drive_player.h"

#include "drive_session.h"
#include "enemies/enemy_behaviour.h"
#include "input/input_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "player/player_behaviour.h"
#include "zombies/zombie_behaviour.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace App {
namespace {

using Engine::Vec3;
using Gunward::PlayerBehaviour;
using Gunward::PlayerWeapon;

// Other files register objects from their own static initialisers, which may run before this
// file's. A function-local static is built on the first call, so the table exists whichever comes
// first.
std::vector<DriveObject>& Table() {
  static std::vector<DriveObject> table;
  return table;
}

std::string Bool(bool b) {
  return b ? "true" : "false";
}
std::string Vec(Vec3 v) {
  return FormatVec3(v.x, v.y, v.z);
}
std::string Int(int v) {
  return std::to_string(v);
}

// Hides the type T behind const void* so that objects of different types fit in one table. The
// find wrapper converts from const T* and each getter casts back to that same T, so both must be
// built here together; a getter paired with another type's find would read the wrong object.
template <class T>
DriveObject Object(std::string name, std::function<const T*(int)> find,
                   std::vector<std::pair<std::string, std::function<std::string(const T&)>>> members) {
  DriveObject o;
  o.name = std::move(name);
  o.find = [find](int index) -> const void* { return find(index); };
  for (auto& [member, get] : members)
    o.members.emplace_back(member, [get](const void* p) { return get(*static_cast<const T*>(p)); });
  return o;
}

// DriveGet passes -1 when no index was written, so player and player[0] both mean the single
// player, while player[1] finds nothing and is answered with an error.
const PlayerBehaviour* FindPlayer(int index) {
  return index <= 0 ? PlayerBehaviour::GetInstance() : nullptr;
}

// Here a missing index differs from 0: weapon is the drawn weapon, weapon[0] the one in slot 0.
// Null without a player.
const PlayerWeapon* FindWeapon(int index) {
  const PlayerBehaviour* p = FindPlayer(-1);
  if (!p) return nullptr;
  return index < 0 ? p->CurrentWeaponBehaviour() : p->WeaponAt(index);
}

const Engine::Camera* FindCamera(int index) {
  return index <= 0 ? Engine::Camera::Main() : nullptr;
}

// The flag exists only so that its initialiser registers the objects before main. Nothing is
// looked up at that point: the finders and getters run on each get, so the player, camera or
// soldiers may come and go between asks.
const bool registered = [] {
  using P = PlayerBehaviour;
  RegisterDriveObject(
      Object<P>("player", FindPlayer,
                {
                    {"IsAlive", [](const P& p) { return Bool(p.IsAlive()); }},
                    {"IsRunning", [](const P& p) { return Bool(p.IsRunning()); }},
                    {"IsCrouching", [](const P& p) { return Bool(p.IsCrouching()); }},
                    {"IsJumping", [](const P& p) { return Bool(p.IsJumping()); }},
                    {"IsGrounded", [](const P& p) { return Bool(p.IsGrounded()); }},
                    {"IsAiming", [](const P& p) { return Bool(p.IsAiming()); }},
                    {"IsThrowingGrenade", [](const P& p) { return Bool(p.IsThrowingGrenade()); }},
                    {"IsFire", [](const P& p) { return Bool(p.IsFire()); }},
                    {"IsReloading", [](const P& p) { return Bool(p.IsReloading()); }},
                    {"IsSwapingWeapon", [](const P& p) { return Bool(p.IsSwapingWeapon()); }},
                    {"IsUnarmedMode", [](const P& p) { return Bool(p.IsUnarmedMode()); }},
                    {"IsDrivingVehicle", [](const P& p) { return Bool(p.IsDrivingVehicle()); }},
                    {"CurrentWeaponIndex", [](const P& p) { return Int(p.CurrentWeaponIndex()); }},
                    {"CurrentWeapon",
                     [](const P& p) {
                       // Unarmed or between weapons there may be no behaviour to read, so the
                       // pointer is tested before its tag is taken.
                       const PlayerWeapon* w = p.CurrentWeaponBehaviour();
                       return w ? EscapeText(w->GetGameObject().Tag()) : std::string("none");
                     }},
                    {"FirePoint", [](const P& p) { return Vec(p.FirePoint()); }},
                    {"FireHitObject",
                     [](const P& p) {
                       const Engine::GameObject* g = p.FireHitObject();
                       return g ? EscapeText(g->Name()) : std::string("none");
                     }},
                    {"Noise", [](const P& p) { return FormatFloat(p.Noise()); }},
                    {"HP", [](const P& p) { return FormatFloat(p.GetCurrentHP()); }},
                    {"GetCurrentHP", [](const P& p) { return FormatFloat(p.GetCurrentHP()); }},
                    {"Position", [](const P& p) { return Vec(p.GetTransform().Position()); }},
                    {"Forward", [](const P& p) { return Vec(p.GetTransform().Forward()); }},
                    {"WeaponCount",
                     [](const P& p) {
                       // Counts filled slots, not the highest one: with slots 0 and 2 filled the
                       // answer is 2, although weapon[2] is the second weapon's index.
                       int n = 0;
                       for (int i = 0; i < P::MaxWeaponCount; ++i) n += p.WeaponAt(i) ? 1 : 0;
                       return Int(n);
                     }},
                }));
  using W = PlayerWeapon;
  RegisterDriveObject(
      Object<W>("weapon", FindWeapon,
                {
                    {"Tag", [](const W& w) { return EscapeText(w.GetGameObject().Tag()); }},
                    {"BulletsInMag", [](const W& w) { return Int(w.BulletsInMag); }},
                    {"BulletsAmount", [](const W& w) { return Int(w.BulletsAmount); }},
                    {"MagCapacity", [](const W& w) { return Int(w.MagCapacity); }},
                    {"ShootFrequency", [](const W& w) { return FormatFloat(w.ShootFrequency); }},
                    {"CanShoot", [](const W& w) { return Bool(w.CanShoot()); }},
                    {"CanReload", [](const W& w) { return Bool(w.CanReload()); }},
                    {"IsReloading", [](const W& w) { return Bool(w.IsReloading()); }},
                    {"IsScoping", [](const W& w) { return Bool(w.IsScoping()); }},
                }));
  using E = Gunward::EnemyBehaviour;
  // The damage command finds its soldier through the same NthInScene, so soldier[i] names the same
  // soldier in both as long as the scene has not changed in between.
  RegisterDriveObject(Object<E>("soldier", NthInScene<E>,
                                {
                                    {"State", [](const E& e) { return std::string(e.State()); }},
                                    {"IsAlive", [](const E& e) { return Bool(e.IsAlive()); }},
                                    {"GetHP", [](const E& e) { return FormatFloat(e.GetHP()); }},
                                    {"Position", [](const E& e) { return Vec(e.GetTransform().Position()); }},
                                    {"Name", [](const E& e) { return EscapeText(e.GetGameObject().Name()); }},
                                }));
  using Z = Gunward::ZombieBehaviour;
  RegisterDriveObject(Object<Z>("zombie", NthInScene<Z>,
                                {
                                    {"IsAlive", [](const Z& z) { return Bool(z.IsAlive()); }},
                                    {"GetHP", [](const Z& z) { return FormatFloat(z.GetHP()); }},
                                    {"Position", [](const Z& z) { return Vec(z.GetTransform().Position()); }},
                                }));
  using C = Engine::Camera;
  RegisterDriveObject(Object<C>("camera", FindCamera,
                                {
                                    {"Position", [](const C& c) { return Vec(c.GetTransform().Position()); }},
                                    {"Forward", [](const C& c) { return Vec(c.GetTransform().Forward()); }},
                                    {"FieldOfView", [](const C& c) { return FormatFloat(c.fieldOfView); }},
                                }));
  return true;
}();

// Yaw (positive right) and pitch (positive down) of a direction, degrees.
void YawPitch(Vec3 d, float& yaw, float& pitch) {
  // Yaw is 0 along +z and 90 along +x, so (1, 0, 1) gives 45. Only ratios matter, so the direction
  // need not have unit length.
  yaw = std::atan2(d.x, d.z) * Engine::Math::Rad2Deg;
  // The minus makes looking down positive: (0, -1, 1) gives 45. The result stays within -90 to 90,
  // which is why DriveAim can subtract pitches without wrapping them.
  pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * Engine::Math::Rad2Deg;
}

DriveReply GetCommand(const DriveArgs& args) {
  if (args.Count() != 1) return DriveReply::Error("usage: get OBJECT.MEMBER");
  return DriveGet(args[0]);
}

DriveReply AimCommand(const DriveArgs& args) {
  if (args.Count() != 3) return DriveReply::Error("usage: aim X Y Z");
  float v[3];
  for (size_t i = 0; i < 3; ++i)
    if (!ParseFloat(args[i], v[i])) return DriveReply::Error("not a number: " + args[i]);
  return DriveAim(v[0], v[1], v[2]);
}

// Built on first use, like Table, because families are added during static initialisation.
std::vector<std::pair<std::string, std::function<size_t()>>>& Counts() {
  static std::vector<std::pair<std::string, std::function<size_t()>>> counts;
  return counts;
}

// Soldier and zombie are answered before the registered families, so a family registered under
// either name would not be reached. Any other word, car included, is known only once
// RegisterDriveCount has added it.
DriveReply CountCommand(const DriveArgs& args) {
  if (args.Count() != 1) return DriveReply::Error("usage: count soldier|zombie|car");
  if (args[0] == "soldier")
    return DriveReply::Ok(std::to_string(InSceneOrder<Gunward::EnemyBehaviour>().size()));
  if (args[0] == "zombie")
    return DriveReply::Ok(std::to_string(InSceneOrder<Gunward::ZombieBehaviour>().size()));
  for (const auto& [family, count] : Counts())
    if (family == args[0]) return DriveReply::Ok(std::to_string(count()));
  return DriveReply::Error("unknown family " + args[0]);
}

const DriveCommand getCommand("get", GetCommand);
const DriveCommand countCommand("count", CountCommand);
const DriveCommand aimCommand("aim", AimCommand);

}  // namespace

// The function is kept and called anew on each count command, so whatever it captures must live as
// long as the program. Names are not checked for duplicates; the first one registered answers.
void RegisterDriveCount(std::string family, std::function<size_t()> count) {
  Counts().emplace_back(std::move(family), std::move(count));
}

// DriveGet stops at the first object with a matching name, so registering a name twice does not
// add members to it: the later entry is hidden.
void RegisterDriveObject(DriveObject object) {
  Table().push_back(std::move(object));
}

// For "soldier[3].Name" the first dot splits off "soldier[3]", the bracket at position 7 leaves
// the digits "3", and the table is then searched for "soldier" with index 3.
DriveReply DriveGet(std::string_view path) {
  const size_t dot = path.find('.');
  if (dot == std::string_view::npos) return DriveReply::Error("expected OBJECT.MEMBER");
  std::string_view objectName = path.substr(0, dot);
  const std::string_view member = path.substr(dot + 1);
  // Stays -1 when no index is written, which lets a finder tell weapon from weapon[0].
  int index = -1;
  if (const size_t open = objectName.find('['); open != std::string_view::npos) {
    // With the last character known to be ']', it must lie after the '[', so the length subtracted
    // below cannot wrap around. Empty brackets pass this test and are refused by ParseIndex.
    if (objectName.back() != ']') return DriveReply::Error("bad index in " + std::string(objectName));
    if (!ParseIndex(objectName.substr(open + 1, objectName.size() - open - 2), index))
      return DriveReply::Error(
          fmt::format("bad index in {} (0 to {})", EscapeText(objectName), MaxDriveIndex));
    objectName = objectName.substr(0, open);
  }
  for (const DriveObject& o : Table()) {
    if (o.name != objectName) continue;
    for (const auto& [name, get] : o.members) {
      if (name != member) continue;
      // Looked up only after the member name matched, so a misspelt member is reported as such
      // even when no such object is in the scene. The null test must come before the getter, which
      // dereferences the pointer.
      const void* target = o.find(index);
      if (!target) return DriveReply::Error("no " + std::string(path.substr(0, dot)));
      return DriveReply::Ok(get(target));
    }
    return DriveReply::Error("unknown member " + std::string(member) + " of " + o.name);
  }
  return DriveReply::Error("unknown object " + std::string(objectName));
}

// How near the view's centre must come to the point: a tenth of a degree is a hand's breadth at
// 50 m, so a head at fight distance is under the crosshair.
constexpr float AimTolerance = 0.1f;

// Replies with the number of frames used, which is 0 when the view is already on target. The frame
// count never passes maxFrames, since both the turn and settle check it before stepping.
DriveReply DriveAim(float x, float y, float z, int maxFrames) {
  // Closed loop on the look input: give a part of the remaining turn, let the view settle (the
  // camera eases its pitch toward the input's and, over the shoulder, swings round the player as it
  // turns), then see how far it actually turned to learn the input's scale. Judging only a settled
  // view keeps the loop from chasing a view still on its way, and `ok` means it stays on target. The
  // mouse is tried first; a scene with no mouse reader gets the rotation axes of the input state.
  const Vec3 target(x, y, z);
  bool useMouse = true;
  // A starting guess for how far one pixel of mouse movement turns the view; each measured turn
  // corrects it.
  float degreesPerPixel = 0.1f;
  int silentTurns = 0;
  int frames = 0;
  // Steps until the view stops turning (or the frames run out).
  auto settle = [&frames, maxFrames] {
    // At most 60 frames per turn, so a view that keeps moving, such as one on a walking player,
    // cannot use up the whole budget in one wait.
    for (int i = 0; i < 60 && frames < maxFrames; ++i) {
      const Engine::Camera* before = Engine::Camera::Main();
      if (!before) return;
      // Copied before the step, and the main camera is asked for again after it, because a frame
      // may replace the camera.
      const Vec3 forward = before->GetTransform().Forward(), position = before->GetTransform().Position();
      DriveSession::Get().Step(1);
      ++frames;
      const Engine::Camera* after = Engine::Camera::Main();
      if (!after) return;
      // Both direction and position must be nearly still, since a camera swinging round the player
      // changes the line to the target even when it hardly turns.
      if (Engine::Math::Angle(forward, after->GetTransform().Forward()) < 0.02f &&
          Engine::Math::Distance(position, after->GetTransform().Position()) < 0.002f)
        return;
    }
  };
  while (true) {
    Engine::Camera* camera = Engine::Camera::Main();
    if (!camera) return DriveReply::Error("no camera");
    const Engine::Transform& t = camera->GetTransform();
    // Worked out afresh on each pass, because the camera's own position shifts as it turns.
    const Vec3 wanted = target - t.Position();
    // A target within a thousandth of a unit gives no usable direction to turn to.
    if (Engine::Math::SqrMagnitude(wanted) < 1e-6f) return DriveReply::Error("target is at the camera");
    if (Engine::Math::Angle(t.Forward(), wanted) <= AimTolerance)
      return DriveReply::Ok(std::to_string(frames));
    // Tested after the target check, so a turn that lands on target with the last frame still
    // counts as ok.
    if (frames >= maxFrames) break;
    float yaw, pitch, wantedYaw, wantedPitch;
    YawPitch(t.Forward(), yaw, pitch);
    YawPitch(wanted, wantedYaw, wantedPitch);
    // DeltaAngle takes the short way round: from 170 to -170 it is 20 degrees, of which 14 are
    // asked for. When 40 degrees remain, 28 is cut to 15, so a wrong scale cannot throw the view
    // far off.
    const float turnYaw = std::clamp(Engine::Math::DeltaAngle(yaw, wantedYaw) * 0.7f, -15.0f, 15.0f);
    const float turnPitch = std::clamp((wantedPitch - pitch) * 0.7f, -15.0f, 15.0f);
    if (useMouse) {
      // With the starting scale of 0.1, a turn of 7 degrees becomes 70 pixels.
      Engine::Input::InjectMouseMove(turnYaw / degreesPerPixel, turnPitch / degreesPerPixel);
    } else {
      Gunward::InputController::HorizontalRotation = turnYaw;
      // The vertical axis counts the other way from the pitch used here, hence the minus.
      Gunward::InputController::VerticalRotation = -turnPitch;
    }
    DriveSession::Get().Step(1);
    ++frames;
    // The axes hold their value until changed, so they are cleared after one frame; left set, they
    // would still be there during the frames that settle steps.
    if (!useMouse) {
      Gunward::InputController::HorizontalRotation = 0;
      Gunward::InputController::VerticalRotation = 0;
    }
    settle();
    camera = Engine::Camera::Main();
    if (!camera) return DriveReply::Error("no camera");
    float newYaw, newPitch;
    YawPitch(camera->GetTransform().Forward(), newYaw, newPitch);
    // Measured against the yaw and pitch from before the turn, with both axes summed because a
    // single scale serves them both.
    const float turned = std::fabs(Engine::Math::DeltaAngle(yaw, newYaw)) + std::fabs(newPitch - pitch);
    const float asked = std::fabs(turnYaw) + std::fabs(turnPitch);
    // A smaller request says too little about the scale, and the rotation axes do not use it.
    if (useMouse && asked > 0.05f) {
      if (turned < 1e-3f) {
        // Three turns in a row without effect mean nothing reads the mouse. The switch to the
        // rotation axes lasts for the rest of this call.
        if (++silentTurns >= 3) useMouse = false;
      } else {
        silentTurns = 0;
        // If 7 degrees were asked for and the view turned 14, the scale goes from 0.1 to 0.2 and
        // the next 7 degrees take 35 pixels instead of 70. The lower bound keeps the division
        // above from blowing up.
        degreesPerPixel = std::clamp(degreesPerPixel * turned / asked, 1e-3f, 10.0f);
      }
    }
  }
  return DriveReply::Error("not on target after " + std::to_string(maxFrames) + " frames");
}

}  // namespace App
