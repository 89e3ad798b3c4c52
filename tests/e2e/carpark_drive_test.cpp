// The car park played through the drive protocol of the real program: the player walks up to the
// saloon, gets in with the use key once the get-in button shows, drives 50 m, brakes to a stop,
// pauses and resumes at the wheel, runs over the soldier and the zombie down the lane, breaks the
// fence at its end and gets out at the stand point; in another run a grenade thrown at the parked
// saloon blows it up, hurts the player standing near, and the wreck can no longer be entered.
#include "program.h"
#include "replies.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using E2E::Replies;

namespace {

constexpr int ForwardKey = 'w';
constexpr int UseKey = 'f';
constexpr int BrakeKey = ' ';
constexpr int GrenadeKey = 'g';
constexpr int PauseKey = 27;
const std::string Panel = "VehicleDetection/VehicleDetectionPanel";

// A key held for some frames: four commands, four replies.
std::string Hold(int key, int frames) {
  std::ostringstream s;
  s << "key down " << key << "\nstep " << frames << "\nkey up " << key << "\nstep 2\n";
  return s.str();
}

std::vector<std::string> Args(const E2E::TempDir& dir) {
  return {"--headless", "--drive", "--scene", "carpark", "--data-dir", dir.Path().string()};
}

TEST(CarparkDrive, WalkUpGetInDriveBrakePauseRunOverASoldierAndAZombieBreakTheFenceAndGetOut) {
  E2E::TempDir dir;
  std::ostringstream script;
  script << "step 60\n"
         << "count car\n"
         << "get car[0].Name\n"
         << "store get totalenemykills int\n"
         << "raycast -10 1 110 1 0 0\n"
         << Hold(ForwardKey, 100)  // up beside the driver's door
         << "active " << Panel << "/GetInButton\n"
         << "aim 0 0.7 0\n"
         << "step 2\n"
         << "active " << Panel << "/GetInButton\n"
         << Hold(UseKey, 1) << "get player.IsDrivingVehicle\n"
         << "get car[0].IsPlayerIn\n"
         << "active " << Panel << "/GetInButton\n"
         << "active " << Panel << "/GetOutButton\n"
         << "get car[0].Position\n"
         // 50 m on the forward key, then the hand brake to a stop.
         << Hold(ForwardKey, 400) << "get car[0].Position\n"
         << Hold(BrakeKey, 200) << "get car[0].Speed\n"
         << "get car[0].Position\n"
         // A pause at the wheel: the panel goes; on resuming it is back with the get-out button.
         << Hold(PauseKey, 1) << "active " << Panel << "\n"
         << "click LevelPanels/Pause/Frame/Resume\n"
         << "step 30\n"
         << "active " << Panel << "\n"
         << "active " << Panel << "/GetOutButton\n"
         << "active " << Panel << "/GetInButton\n"
         << "get player.IsDrivingVehicle\n"
         // On down the lane, through the soldier, the zombie and the fence.
         << Hold(ForwardKey, 500) << "get soldier[0].IsAlive\n"
         << "get zombie[0].IsAlive\n"
         << "store get totalenemykills int\n"
         << "raycast -10 1 110 1 0 0\n"
         << "get car[0].Up\n"
         << Hold(BrakeKey, 240) << Hold(UseKey, 1) << "get player.IsDrivingVehicle\n"
         << "get car[0].IsPlayerIn\n"
         << "get car[0].Position\n"
         << "get car[0].Forward\n"
         << "get player.Position\n"
         << "active " << Panel << "/GetOutButton\n";
  const E2E::RunResult run = E2E::Run(Args(dir), script.str());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Replies r(run.out);
  r.Next();
  EXPECT_EQ(r.Next(), "2");
  EXPECT_EQ(r.Next(), "Saloon");
  EXPECT_EQ(r.Next(), "0");
  EXPECT_NE(r.Next().find("\"Board\""), std::string::npos) << "the fence stands across the lane";
  r.Skip(4);
  EXPECT_EQ(r.Next(), "false") << "the car is not looked at yet";
  r.Next();
  r.Next();
  EXPECT_EQ(r.Next(), "true") << "looking at the car from beside it shows the get-in button";
  r.Skip(4);
  EXPECT_EQ(r.Next(), "true");
  EXPECT_EQ(r.Next(), "true");
  EXPECT_EQ(r.Next(), "false");
  EXPECT_EQ(r.Next(), "true");
  const std::vector<float> start = r.NextVec();
  r.Skip(4);
  const std::vector<float> driven = r.NextVec();
  EXPECT_GE(driven[2] - start[2], 50.0f) << "50 m with the forward key";
  EXPECT_NEAR(driven[0], start[0], 1.0f);
  r.Skip(4);
  EXPECT_LT(r.NextFloat(), 0.05f) << "braked to a stop";
  const std::vector<float> stopped = r.NextVec();
  EXPECT_LT(stopped[2], 74.0f) << "short of the soldier";
  r.Skip(4);
  EXPECT_EQ(r.Next(), "false") << "the panel hides for the pause";
  r.Skip(2);
  EXPECT_EQ(r.Next(), "true") << "and comes back on resuming";
  EXPECT_EQ(r.Next(), "true");
  EXPECT_EQ(r.Next(), "false");
  EXPECT_EQ(r.Next(), "true");
  r.Skip(4);
  EXPECT_EQ(r.Next(), "false") << "the soldier was run over";
  EXPECT_EQ(r.Next(), "false") << "the zombie was run over";
  EXPECT_EQ(r.Next(), "1") << "a soldier counts as a kill, a zombie does not";
  EXPECT_EQ(r.Next().find("\"Board\""), std::string::npos) << "the fence is broken";
  EXPECT_GT(r.NextVec()[1], 0.95f) << "the car stayed on its wheels";
  r.Skip(8);
  EXPECT_EQ(r.Next(), "false");
  EXPECT_EQ(r.Next(), "false");
  const std::vector<float> car = r.NextVec();
  const std::vector<float> forward = r.NextVec();
  const std::vector<float> player = r.NextVec();
  EXPECT_GT(car[2], 115.0f) << "past the fence";
  // The stand point is 1.6 m to the car's left and 0.1 m behind its middle, on the ground; the player
  // is let go 1.5 m above it and has fallen for two frames since.
  const float rightX = forward[2], rightZ = -forward[0];
  const float standX = car[0] - 1.6f * rightX - 0.1f * forward[0];
  const float standZ = car[2] - 1.6f * rightZ - 0.1f * forward[2];
  EXPECT_NEAR(player[0], standX, 0.1f);
  EXPECT_NEAR(player[2], standZ, 0.1f);
  EXPECT_GT(player[1], 0.5f);
  EXPECT_LT(player[1], 1.6f);
  EXPECT_EQ(r.Next(), "false");
}

TEST(CarparkDrive, AGrenadeAtTheParkedSaloonBlowsItUpHurtsThePlayerNearAndLeavesAWreckNobodyGetsInto) {
  E2E::TempDir dir;
  std::ostringstream script;
  // Four metres behind the saloon and to its left, the view turned 40° down towards it: the throw
  // lands against the car's back.
  script << "store set grenades int 2\n"
         << "step 60\n"
         << Hold(ForwardKey, 40) << "step 20\n"
         << "aim 10.1 -24.1 21.4\n"
         << "key down " << GrenadeKey << "\n"
         << "step 150\n"
         << "key up " << GrenadeKey << "\n"
         << "step 300\n"
         << "get car[0].WasExplode\n"
         << "get car[0].HP\n"
         << "get car[1].WasExplode\n"
         << "get player.HP\n"
         << "get player.IsAlive\n"
         << Hold(ForwardKey, 40) << "aim 0 0.7 0\n"
         << "step 5\n"
         << "get player.FireHitObject\n"
         << "active " << Panel << "/GetInButton\n"
         << Hold(UseKey, 1) << "get player.IsDrivingVehicle\n"
         << "get car[0].IsPlayerIn\n";
  const E2E::RunResult run = E2E::Run(Args(dir), script.str());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Replies r(run.out);
  r.Skip(1 + 1 + 4 + 1 + 1 + 4);
  EXPECT_EQ(r.Next(), "true") << "the saloon blew up";
  EXPECT_EQ(r.Next(), "0");
  EXPECT_EQ(r.Next(), "false") << "the pickup stands out of the blast";
  const float hp = r.NextFloat();
  EXPECT_LT(hp, 100.0f) << "the player beside it was hurt";
  EXPECT_GT(hp, 0.0f);
  EXPECT_EQ(r.Next(), "true");
  r.Skip(4 + 1 + 1);
  EXPECT_EQ(r.Next(), "CabinCollider") << "looking at the wreck from beside it";
  EXPECT_EQ(r.Next(), "false") << "no get-in button for a wreck";
  r.Skip(4);
  EXPECT_EQ(r.Next(), "false") << "and the use key does nothing";
  EXPECT_EQ(r.Next(), "false");
}

}  // namespace
