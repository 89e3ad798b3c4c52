// Footsteps on a real physics floor: the surface found through the floor's material name, the
// cool-down between steps, and a table whose first type has no clips.
#include "player/footstep_sounds.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "testkit/physics_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Gunward::FootsetpData;
using Gunward::FootstepSounds;
using Gunward::TextureType;

// 64 mono samples at 44100 Hz last about 1.5 ms. The tests compare only the clip's name.
Engine::AudioClipRef Clip(const char* name) {
  const std::vector<float> samples(64, 0.1f);
  return Engine::AudioClip::Create(name, 1, 44100, samples);
}

class Footsteps : public ::testing::Test {
 protected:
  // Each type has one material name and one clip, Step_ plus the surface, so the name of the clip
  // heard tells which type was found.
  Footsteps() {
    auto data = std::make_shared<FootsetpData>();
    for (const char* surface : {"Concrete", "Dirt", "Grass", "Metal", "Wood"})
      data->textureTypes.push_back(
          TextureType{surface, {surface}, {Clip((std::string("Step_") + surface).c_str())}});
    table = data;
    walker = Engine::GameObject::Create("Player");
    source = walker->AddComponent<Engine::AudioSource>();
    steps = walker->AddComponent<FootstepSounds>();
    steps->audioSource = source;
    steps->footsetpData = table;
  }
  void Floor(const char* material, Engine::Vec3 centre) {
    // One metre thick: a centre at y = -0.5 puts the top at y = 0, where the walker stands.
    Engine::GameObject* floor = world.Box(material, centre, {4, 1, 4});
    floor->GetComponent<Engine::Collider>()->SetSharedMaterial(Engine::PhysicMaterial{material});
  }
  // The source keeps its last clip, so a test that expects silence must clear the clip first, or
  // an earlier step would still be read here.
  std::string Heard() const { return source->Clip() ? source->Clip()->Name() : ""; }

  Testkit::PhysicsWorld world;
  std::shared_ptr<const FootsetpData> table;
  Engine::GameObject* walker = nullptr;
  Engine::AudioSource* source = nullptr;
  FootstepSounds* steps = nullptr;
};

TEST_F(Footsteps, EachArenaFloorSoundsItsOwnClip) {
  const char* floors[] = {"Concrete", "Dirt", "Grass", "Metal", "Wood"};
  // Floors 4 m wide at 10 m spacing leave 6 m gaps, so the walker stands over one floor at a time.
  for (int i = 0; i < 5; ++i) Floor(floors[i], {10.0f * static_cast<float>(i), -0.5f, 0});
  world.Step();
  for (int i = 0; i < 5; ++i) {
    walker->GetTransform().SetPosition({10.0f * static_cast<float>(i), 0, 0});
    world.Step(10);  // past the cool-down
    steps->PlayFootstepSound();
    EXPECT_EQ(Heard(), std::string("Step_") + floors[i]) << "material names come as \"<Name> (Instance)\"";
    EXPECT_GE(source->Pitch(), 0.9f);
    EXPECT_LE(source->Pitch(), 1.1f);
  }
  // Unknown floors and a step in the air give no sound.
  EXPECT_EQ(steps->PlaySurfaceSound("Carpet (Instance)"), nullptr);
  // The last floor ends at x = 42, so nothing lies below the walker here.
  walker->GetTransform().SetPosition({100, 0, 0});
  world.Step(10);
  source->SetClip(nullptr);
  steps->PlayFootstepSound();
  EXPECT_EQ(Heard(), "");
}

TEST_F(Footsteps, StepsCloserThanTheCoolDownPlayOnce) {
  Floor("Grass", {0, -0.5f, 0});
  world.Step();
  steps->PlayFootstepSound();
  ASSERT_EQ(Heard(), "Step_Grass");
  source->SetClip(nullptr);
  // The second step comes 0.1 s after the first and must be refused.
  world.Step(5);  // 0.1 s
  steps->PlayFootstepSound();
  EXPECT_EQ(Heard(), "");
  // The third step is 0.3 s after the one that played, so it is due whether or not a refused step
  // restarts the cool-down.
  world.Step(10);  // 0.2 s after the refused one
  steps->PlayFootstepSound();
  EXPECT_EQ(Heard(), "Step_Grass");
}

TEST_F(Footsteps, ATypeWithoutClipsEndsTheSearch) {
  // A copy is changed, since the fixture's table is shared and const.
  auto data = std::make_shared<FootsetpData>(*table);
  // The silent type goes first and lists only "Nothing". "Grass" does not match it, yet the search
  // stops there because it has no clips, and the Grass type behind it is not reached.
  data->textureTypes.insert(data->textureTypes.begin(), TextureType{"Silent", {"Nothing"}, {}});
  steps->footsetpData = data;
  EXPECT_EQ(steps->PlaySurfaceSound("Grass (Instance)"), nullptr);
}

}  // namespace
