// A headless world with a fresh store and a set clock, and builders for the few scene objects the
// menu's components need (texts, switchable objects, a main menu manager with its notices).
#pragma once

#include "menu/main_menu_manager.h"
#include "platform/clock/clock.h"
#include "platform/core/game_object.h"
#include "platform/device/device.h"
#include "platform/store/store.h"
#include "platform/ui/graphic.h"
#include "progress/stored_keys.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace MenuTest {

// 2026-06-01 12:00:00 UTC.
inline constexpr int64_t Start = 1780315200;

// Gives a test an empty world it can step by hand: a store in its own temporary directory, a clock
// set to a fixed second and a device that reports a connection. SetUp opens these before the test
// body and TearDown closes or resets them after it. Tests build the components they need with the
// helpers, set stored values, step the world and then read texts, active flags and stored values
// back.
class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<Testkit::TempDir>("gunward-menu");
    Engine::Store::Open(dir_->Path());
    Engine::Clock::Set(Start);
    Engine::Device::SetReachabilityOverride(1);
  }
  void TearDown() override {
    // The clock and the reachability override are set through static calls, so without these
    // resets they would carry over into the next test of the same process.
    Engine::Store::Close();
    Engine::Clock::UseSystem();
    Engine::Device::SetReachabilityOverride(-1);
  }

  static Engine::GameObject* Obj(const char* name, bool active = false) {
    Engine::GameObject* g = Engine::GameObject::Create(name);
    g->SetActive(active);
    return g;
  }
  static Engine::Text* Label(const char* name) {
    return Engine::GameObject::Create(name, true)->AddComponent<Engine::Text>();
  }

  // A manager with its shortfall panel, icons, notices and effects.
  MainMenuManager* MakeManager() {
    Engine::GameObject* g = Engine::GameObject::Create("MainMenuManager");
    auto* m = g->AddComponent<MainMenuManager>();
    m->ErrorPointsText = Label("ErrorPointsText");
    for (auto& e : m->ErrorPoints) e = Obj("ErrorPoint");
    m->NoInternetInfo = Obj("NoInternetInfo");
    m->ErrorGun = Obj("ErrorGun");
    m->Others = Obj("Others");
    m->Cash = Obj("Cash");
    m->Gold = Obj("Gold");
    m->CashGold = Obj("CashGold");
    m->CashText = Label("CashText");
    m->GoldText = Label("GoldText");
    m->EnergyText = Label("EnergyText");
    // One frame runs after the fields are filled, so the manager's first update already finds its
    // panel, icons and texts.
    world.Step(1);
    return m;
  }
  // Reads the text only while the first error object is active; a hidden notice gives an empty
  // string even if its label still holds words.
  static std::string Shortfall(MainMenuManager* m) {
    return m->ErrorPoints[0].Get()->ActiveSelf() ? m->ErrorPointsText.Get()->GetText() : std::string();
  }
  // Clears the text as well as hiding the object, so a later check cannot match words left from an
  // earlier notice.
  static void CloseShortfall(MainMenuManager* m) {
    m->ErrorPoints[0].Get()->SetActive(false);
    m->ErrorPointsText.Get()->SetText("");
  }

  static int Int(const char* key) { return Engine::Store::GetInt(key); }
  static void SetInt(const char* key, int v) { Engine::Store::SetInt(key, v); }
  static int Int(const StoredKeys::IntKey* key) { return key->Get(); }
  static void SetInt(const StoredKeys::IntKey* key, int v) { key->Set(v); }

  Testkit::HeadlessWorld world{1.0f / 60.0f};
  std::unique_ptr<Testkit::TempDir> dir_;
};

}  // namespace MenuTest
