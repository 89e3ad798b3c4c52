// A headless world with a fresh store, a set clock and the stand-in ad network (short loads and
// videos, the viewer closing only through the close button unless a test says otherwise), the two
// ad controllers and a main menu manager.
#pragma once

#include "ads/admob_ads.h"
#include "ads/reward_dispatch.h"
#include "ads/rewarded_video_ads.h"
#include "menu/main_menu_manager.h"
#include "platform/ads/ads.h"
#include "platform/clock/clock.h"
#include "platform/core/game_object.h"
#include "platform/store/store.h"
#include "progress/stored_keys.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace AdsTest {

// 2026-06-01 12:00:00 UTC.
inline constexpr int64_t Start = 1780315200;

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<Testkit::TempDir>("gunward-ads");
    Engine::Store::Open(dir_->Path());
    Engine::Clock::Set(Start);
    NewWorld();
  }
  void TearDown() override {
    world_.reset();
    Engine::Store::Close();
    Engine::Clock::UseSystem();
  }

  // A fresh runtime (a restart of the program): the store is closed and opened again.
  void NewWorld() {
    world_.reset();
    if (Engine::Store::IsOpen()) {
      Engine::Store::Close();
      Engine::Store::Open(dir_->Path());
    }
    world_ = std::make_unique<Testkit::HeadlessWorld>(1.0f / 20.0f);
    Engine::Ads::StandIn::Install(world_->Runtime(), {});
    auto& s = Engine::Ads::StandIn::Settings();
    s.loadDelay = 0.5f;
    s.interstitialSeconds = 2;
    s.videoSeconds = 3;
    s.close = Engine::Ads::CloseMode::Manual;
    Engine::GameObject* ads = Engine::GameObject::Create("Ads");
    admob = ads->AddComponent<AdmobAds>();
    videos = ads->AddComponent<RewardedVideoAds>();
    AdmobAds::Calls().clear();
  }

  MainMenuManager* MakeMenu() {
    menu = Engine::GameObject::Create("MainMenuManager")->AddComponent<MainMenuManager>();
    return menu;
  }

  void Seconds(float s) { world_->Step(static_cast<int>(s * 20 + 0.5f)); }
  bool Journaled(const std::string& what) const {
    for (const auto& e : Engine::Ads::StandIn::Journal())
      if (e.what == what) return true;
    return false;
  }
  static size_t Count(const std::string& prefix) { return Engine::Ads::StandIn::JournalOf(prefix).size(); }

  std::unique_ptr<Testkit::HeadlessWorld> world_;
  std::unique_ptr<Testkit::TempDir> dir_;
  AdmobAds* admob = nullptr;
  RewardedVideoAds* videos = nullptr;
  MainMenuManager* menu = nullptr;
};

}  // namespace AdsTest
