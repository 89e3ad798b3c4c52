// The cars' drive commands: "count car" and "get car[i].MEMBER" (position, speed, occupancy, hit
// points, whether it has exploded), the cars numbered from 0 in scene order.
#include "drive_player.h"

#include "vehicles/vehicle.h"
#include "vehicles/vehicle_hp.h"

namespace App {
namespace {

using Gunward::Vehicle;

std::string Vec(Engine::Vec3 v) {
  return FormatVec3(v.x, v.y, v.z);
}

// Null when the car carries no VehicleHP, so each getter tests the result before using it.
const Gunward::VehicleHP* HpOf(const Vehicle& v) {
  return v.GetComponent<Gunward::VehicleHP>();
}

// The bool exists only so that its initialiser runs the registration once, during static
// initialisation.
const bool registered = [] {
  using Get = std::function<std::string(const Vehicle&)>;
  const std::pair<const char*, Get> members[] = {
      {"Position", [](const Vehicle& v) { return Vec(v.GetTransform().Position()); }},
      {"Forward", [](const Vehicle& v) { return Vec(v.GetTransform().Forward()); }},
      {"Up", [](const Vehicle& v) { return Vec(v.GetTransform().Up()); }},
      {"Speed", [](const Vehicle& v) { return FormatFloat(v.Speed()); }},
      {"IsPlayerIn", [](const Vehicle& v) { return std::string(v.IsPlayerIn() ? "true" : "false"); }},
      {"HP",
       [](const Vehicle& v) {
         const Gunward::VehicleHP* hp = HpOf(v);
         // "none" keeps a car without hit points distinct from one at 0.
         return hp ? FormatFloat(hp->GetHP()) : std::string("none");
       }},
      {"WasExplode",
       [](const Vehicle& v) {
         const Gunward::VehicleHP* hp = HpOf(v);
         return std::string(hp && hp->WasExplode() ? "true" : "false");
       }},
      {"Name", [](const Vehicle& v) { return EscapeText(v.GetGameObject().Name()); }},
  };
  DriveObject car;
  car.name = "car";
  // A bare "car" arrives as -1, which NthInScene reads as 0; with two cars, car[2] gives null,
  // meaning absent.
  car.find = [](int index) -> const void* { return NthInScene<Vehicle>(index); };
  // Each getter is captured by value because the members array dies when this lambda returns. The
  // cast relies on find having returned a Vehicle pointer.
  for (const auto& [name, get] : members)
    car.members.emplace_back(name, [get](const void* p) { return get(*static_cast<const Vehicle*>(p)); });
  RegisterDriveObject(std::move(car));
  // Counts the same list find indexes, so a count of 3 means car[0] to car[2].
  RegisterDriveCount("car", [] { return InSceneOrder<Vehicle>().size(); });
  return true;
}();

}  // namespace
}  // namespace App
