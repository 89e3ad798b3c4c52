// MainMenuManager: currencies, statistics, notices, purchases, effects, links and video requests.
#include "menu/main_menu_manager.h"

#include "ads/admob_ads.h"
#include "ads/rewarded_video_ads.h"
#include "content/sounds/sounds.h"
#include "menu/economy.h"
#include "menu/menu_util.h"
#include "menu/reward_payout.h"
#include "menu/spin_wheel.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "platform/window/window.h"
#include "progress/stored_keys.h"

#include <string>

using MenuUtil::SetActive;
using MenuUtil::SetText;

namespace {

// Drives the main menu: it shows the stored currencies and statistics, sells consumables, flashes
// notices and effects, plays the music and passes link and video requests on. Awake settles which
// copy is the live Instance, and OnEnable and Start then launch the routines that rotate the ad
// images and alternate the two music pieces. Update reads the store every frame, so purchases and
// settings only have to write their keys and the screen follows. Timed notices and reward effects
// share one routine, Flash.
AdmobAds* Ads() {
  return AdmobAds::instance.Get();
}

void RequestVideo() {
  if (RewardedVideoAds* v = RewardedVideoAds::instance.Get()) v->ShowRewardedPlacement();
}

}  // namespace

void MainMenuManager::Awake() {
  RewardPayout::Connect();  // the ad controllers' dispatch pays through this menu's side
  // A second copy marks itself before asking for its own removal. OnEnable and Start test that
  // mark, so it launches no ad rotation or music if they still run on it.
  if (MainMenuManager* live = Instance.Get(); live && live != this) {
    duplicate_ = true;
    Engine::Destroy(&GetGameObject());
    return;
  }
  Instance = this;
}

void MainMenuManager::OnEnable() {
  if (duplicate_) return;
  adsRoutine_ = StartCoroutine(AdsController());
}

void MainMenuManager::Start() {
  if (duplicate_) return;
  if (AdmobAds* a = Ads()) {
    a->RequestingBanners();
    a->ShowBannerBottomLeft_B();
    a->HideBannerTop_B();
    a->HideBannerMedium_B();
  }
  // The time scale is global, so a value left by the previous scene would carry over into the
  // menu.
  Engine::Time::SetTimeScale(1);
  RefreshTexts();
  BackgroundMusic = GetGameObject().GetComponent<Engine::AudioSource>();
  // MainMenuMusic ends at once without a source, so one is added when the object carries none.
  if (!BackgroundMusic) BackgroundMusic = GetGameObject().AddComponent<Engine::AudioSource>();
  // Both pieces are streamed while they play: the first frame waits for neither.
  if (!Music1) Music1 = Engine::Sounds::Get("Music_Menu_1");
  StartCoroutine(MainMenuMusic());
}

void MainMenuManager::OnDestroy() {
  // A copy removed by Awake also comes through here; the test keeps it from clearing the live
  // menu's Instance.
  if (Instance.Get() == this) Instance.Reset();
}

void MainMenuManager::RefreshTexts() {
  using Engine::Store;
  SetText(PlayerLevel, std::to_string(StoredKeys::playerlevels.Get()));
  SetText(PlayerDeaths, std::to_string(StoredKeys::playerdeaths.Get()));
  SetText(TotalHeadshots, std::to_string(StoredKeys::totalheads.Get()));
  SetText(TotalEnemyKills, std::to_string(StoredKeys::totalenemykills.Get()));
  SetText(TotalWeapons, std::to_string(StoredKeys::totalweaponsbuy.Get()));
  SetText(CashText, std::to_string(StoredKeys::cash.Get()));
  SetText(GoldText, std::to_string(StoredKeys::gold.Get()));
  SetText(EnergyText, std::to_string(StoredKeys::energy.Get()));
}

void MainMenuManager::Update() {
  using Engine::Store;
  // The copies take whatever CashText, GoldText and EnergyText show now, before those are rebuilt
  // below. Start has already filled them through RefreshTexts, and a later change reaches the
  // copies one frame after the originals.
  SetText(Cash1, MenuUtil::TextOf(CashText));
  SetText(Gold1, MenuUtil::TextOf(GoldText));
  SetText(Energy1, MenuUtil::TextOf(EnergyText));
  SetText(PlayerLevel, std::to_string(StoredKeys::playerlevels.Get()));
  SetText(PlayerDeaths, std::to_string(StoredKeys::playerdeaths.Get()));
  SetText(TotalHeadshots, std::to_string(StoredKeys::totalheads.Get()));
  SetText(TotalEnemyKills, std::to_string(StoredKeys::totalenemykills.Get()));
  SetText(TotalWeapons, std::to_string(StoredKeys::totalweaponsbuy.Get()));
  SetText(Cash2, MenuUtil::TextOf(CashText));
  SetText(Gold2, MenuUtil::TextOf(GoldText));
  SetText(Energy2, MenuUtil::TextOf(EnergyText));
  SetText(CashText, std::to_string(StoredKeys::cash.Get()));
  SetText(GoldText, std::to_string(StoredKeys::gold.Get()));
  SetText(EnergyText, std::to_string(StoredKeys::energy.Get()));

  if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) ShowExitePanel();

  // Polled each frame, so a change of the stored setting takes effect without a call to this
  // class. Any value other than 1 counts as off.
  const bool sound = StoredKeys::SOUND.Get() == 1;
  SetActive(SoundTrue[0], sound);
  SetActive(SoundTrue[1], !sound);
  // The listener's volume silences everything heard, music included, while the MUSIC setting below
  // touches the one music source.
  Engine::AudioListener::SetVolume(sound ? 1.0f : 0.0f);
  const bool music = StoredKeys::MUSIC.Get() == 1;
  SetActive(MusicTrue[0], music);
  SetActive(MusicTrue[1], !music);
  // Muted, not stopped: MainMenuMusic keeps its timing and goes on changing pieces, so the music
  // is simply heard again when the setting returns to 1.
  if (Engine::AudioSource* m = BackgroundMusic.Get()) m->SetMute(!music);
}

Engine::Routine MainMenuManager::MainMenuMusic() {
  for (;;) {
    // Walks over pointers to the members, so a clip fetched inside the loop is kept in Music2 for
    // later rounds.
    for (Engine::AudioClipRef* clip : {&Music1, &Music2}) {
      Engine::AudioSource* source = BackgroundMusic.Get();
      // Fetched only when its turn first comes, after Music1 has run its length.
      if (!*clip && clip == &Music2) *clip = Engine::Sounds::Get("Music_Menu_2");
      // Ends the music for good, not just for this round, when the source is gone or a clip could
      // not be had.
      if (!source || !*clip) co_return;
      source->SetClip(*clip);
      source->Play();
      // Waits out the piece before the next one replaces it. The floor of 0.1 seconds keeps a clip
      // of zero length from turning the loop into a restart without pause.
      co_await Engine::WaitForSeconds{std::max(0.1f, (*clip)->Length())};
    }
  }
}

Engine::Routine MainMenuManager::AdsController() {
  for (;;) {
    for (size_t shown = 0; shown < AdImages.size(); ++shown) {
      co_await Engine::WaitForSeconds{delay};
      // Sets the whole row each time, so one image is visible whichever was shown before. The wait
      // comes first, so the scene's initial state stays up for one delay; three images then follow
      // as 0, 1, 2, 0.
      for (size_t i = 0; i < AdImages.size(); ++i) SetActive(AdImages[i], i == shown);
    }
  }
}

// Display and navigation.

void MainMenuManager::ShowExitePanel() {
  MenuUtil::Sound(&MyAudioManager::NextSound);
  SetActive(ExitePanel, true);
  if (AdmobAds* a = Ads()) a->ShowInterstitialAd_FallbackSkip();
}

void MainMenuManager::Quite() {
  Engine::Window::RequestQuit();
}

void MainMenuManager::ShowStorePanel() {
  MenuUtil::Sound(&MyAudioManager::StoreSound);
  SetActive(StorePanel[0], true);
  SetActive(StorePanel[1], true);
  SetActive(StorePanel[2], false);
  SetActive(StoreStatus[0], true);
  SetActive(StoreStatus[1], false);
}

void MainMenuManager::ShowBuyStorePanel() {
  MenuUtil::Sound(&MyAudioManager::NextSound);
  // StorePanel[0] is left alone here and in ShowFreeStorePanel: both switch between pages 1 and 2
  // of a store that ShowStorePanel has opened.
  SetActive(StorePanel[1], true);
  SetActive(StorePanel[2], false);
  SetActive(StoreStatus[0], true);
  SetActive(StoreStatus[1], false);
}

void MainMenuManager::ShowFreeStorePanel() {
  // Tested before anything changes, so being offline leaves the current page up and plays the
  // error sound alone.
  if (!Engine::Device::IsInternetReachable()) {
    ShowNoNet();
    return;
  }
  MenuUtil::Sound(&MyAudioManager::NextSound);
  SetActive(StorePanel[1], false);
  SetActive(StorePanel[2], true);
  SetActive(StoreStatus[0], false);
  SetActive(StoreStatus[1], true);
}

void MainMenuManager::ShowAdBannerMenu() {
  if (AdmobAds* a = Ads()) {
    a->RequestingBanners();
    a->ShowBannerBottomLeft_B();
  }
}

void MainMenuManager::AWeaponPanelShowing() {
  if (AdmobAds* a = Ads()) {
    a->RequestingBanners();
    a->HideBannerBottomLeft_B();
  }
  MenuUtil::Sound(&MyAudioManager::WeaponPanelSound);
}

void MainMenuManager::GiveFreeNamePanel() {
  SetActive(ProfilePanel, false);
  SetActive(WelcomePanel, true);
}

// Sound-only wrappers.

void MainMenuManager::AGo() {
  MenuUtil::Sound(&MyAudioManager::NextSound);
}
void MainMenuManager::ABACK() {
  MenuUtil::Sound(&MyAudioManager::BackSound);
}
void MainMenuManager::AModeSelection() {
  MenuUtil::Sound(&MyAudioManager::ModeSelectSound);
}
void MainMenuManager::AWeaponChoose() {
  MenuUtil::Sound(&MyAudioManager::WeaponSelectSound);
}
void MainMenuManager::ABuy() {
  MenuUtil::Sound(&MyAudioManager::BuySound);
}
void MainMenuManager::AClickOptions() {
  MenuUtil::Sound(&MyAudioManager::ClickOptionSound);
}
void MainMenuManager::AUnlock() {
  MenuUtil::Sound(&MyAudioManager::UnlockStore);
}

void MainMenuManager::AsoundOn() {
  // These four wrappers only play sounds. They do not write SOUND or MUSIC, which Update reads for
  // itself.
  MenuUtil::Sound(&MyAudioManager::ClickOptionSound);
  MenuUtil::Sound(&MyAudioManager::_SoundON);
}
void MainMenuManager::AsoundOf() {
  MenuUtil::Sound(&MyAudioManager::_SoundOF);
}
void MainMenuManager::AmusicOn() {
  MenuUtil::Sound(&MyAudioManager::ClickOptionSound);
  MenuUtil::Sound(&MyAudioManager::_MusicOn);
}
void MainMenuManager::AmusicOf() {
  MenuUtil::Sound(&MyAudioManager::_MusicOf);
}

// Purchases.

void MainMenuManager::Buy(const StoredKeys::IntKey& currency, int price, const StoredKeys::IntKey& goods,
                          int amount) {
  // Take does not check the balance, so this test is what keeps it from going below zero. With a
  // price of 200, a balance of 200 passes and ends at 0, while 199 brings up the notice.
  if (!Economy::CanAfford(currency, price)) {
    // Compares addresses, not values: callers must pass StoredKeys::gold itself, as a copy of the
    // key would bring up the cash notice.
    if (&currency == &StoredKeys::gold) {
      ErrorGold();
    } else {
      ErrorCash();
    }
    return;
  }
  MenuUtil::Sound(&MyAudioManager::RewardSound);
  // Goods and price land together or not at all; on a refusal nothing has changed and the effect
  // is skipped.
  if (!Economy::Deal().Add(goods, amount).Take(currency, price).Commit()) return;
  StartCoroutine(OthersParticles());
}

void MainMenuManager::BuyEnergyCash() {
  Buy(StoredKeys::cash, 200, StoredKeys::energy, 100);
}
void MainMenuManager::BuyEnergyGold() {
  Buy(StoredKeys::gold, 10, StoredKeys::energy, 100);
}
void MainMenuManager::BuyKitCash() {
  Buy(StoredKeys::cash, 500, StoredKeys::healthkits, 2);
}
void MainMenuManager::BuyGrenadeCash() {
  Buy(StoredKeys::cash, 500, StoredKeys::grenades, 2);
}

void MainMenuManager::CheatCode() {
  Economy::Deal()
      .Add(StoredKeys::cash, 100000)
      .Add(StoredKeys::gold, 1000)
      .Add(StoredKeys::energy, 100)
      .Commit();
}
void MainMenuManager::CheatEnergy() {
  Economy::Deal().Add(StoredKeys::energy, 100).Commit();
}

// Notices.

void MainMenuManager::Shortfall(const char* text, int icon) {
  MenuUtil::Sound(&MyAudioManager::ErrorSound);
  SetActive(ErrorPoints[0], true);
  SetText(ErrorPointsText, text);
  // Switches all three icons, so one left by an earlier notice goes out: ErrorGold passes 2, which
  // hides 1 and 3.
  for (int i = 1; i <= 3; ++i) SetActive(ErrorPoints[static_cast<size_t>(i)], i == icon);
}

void MainMenuManager::ErrorCash() {
  Shortfall(NeedCash, 1);
}
void MainMenuManager::ErrorGold() {
  Shortfall(NeedGold, 2);
}
void MainMenuManager::ErrorEnergy() {
  Shortfall(NeedEnergy, 3);
}
void MainMenuManager::CloseErrorPoints() {
  MenuUtil::Sound(&MyAudioManager::BackSound);
  SetActive(ErrorPoints[0], false);
}

void MainMenuManager::ShowNoNet() {
  MenuUtil::Sound(&MyAudioManager::ErrorSound);
  StartCoroutine(NoInternet());
}

void MainMenuManager::ShowErrorGun() {
  MenuUtil::Sound(&MyAudioManager::ErrorSound);
  StartCoroutine(ErrorWeapon());
}

// The handle is taken by value so that it lives in the routine's own frame; a reference could
// outlive its target during the wait.
Engine::Routine MainMenuManager::Flash(Obj object, float seconds) {
  SetActive(object, true);
  co_await Engine::WaitForSeconds{seconds};
  SetActive(object, false);
}

// Not a coroutine itself: it hands Flash's routine to the caller, and nothing is shown until that
// is passed to StartCoroutine. The five below work the same way.
Engine::Routine MainMenuManager::NoInternet() {
  return Flash(NoInternetInfo, 3);
}
Engine::Routine MainMenuManager::ErrorWeapon() {
  return Flash(ErrorGun, 3);
}
Engine::Routine MainMenuManager::CashParticles() {
  return Flash(Cash, 3);
}
Engine::Routine MainMenuManager::GoldParticles() {
  return Flash(Gold, 3);
}
Engine::Routine MainMenuManager::GoldCashParticles() {
  return Flash(CashGold, 3);
}
Engine::Routine MainMenuManager::OthersParticles() {
  return Flash(Others, 3);
}

// Reward effects.

void MainMenuManager::ShowFireParticle() {
  SetActive(Fire, true);
}
void MainMenuManager::HideFireParticle() {
  SetActive(Fire, false);
}
void MainMenuManager::ShowCashParticle() {
  StartCoroutine(CashParticles());
}
void MainMenuManager::ShowGoldParticle() {
  StartCoroutine(GoldParticles());
}
void MainMenuManager::ShowCashGoldParticle() {
  StartCoroutine(GoldCashParticles());
}
void MainMenuManager::ShowOthersParticle() {
  StartCoroutine(OthersParticles());
}

// Outside links.

void MainMenuManager::OpenLink(const std::string& url) {
  // Shared by all the link buttons, so each gets the same offline notice, and the click sound is
  // heard only when a link is really opened.
  if (!Engine::Device::IsInternetReachable()) {
    ShowNoNet();
    return;
  }
  MenuUtil::Sound(&MyAudioManager::NextSound);
  Engine::Device::OpenLink(url);
}

void MainMenuManager::MoreByUSLink() {
  OpenLink(MoreByUsLink);
}
void MainMenuManager::RateUsLink() {
  OpenLink(RateUsLinkUrl);
}
void MainMenuManager::PrivecyPolicyLink() {
  OpenLink(PrivacyPolicyLinkUrl);
}
void MainMenuManager::Ad1() {
  OpenLink(AdLinkUrl);
}
void MainMenuManager::Ad2() {
  OpenLink(AdLinkUrl);
}

// Rewarded-video requests.

void MainMenuManager::_VideoEnergy() {
  // Raised before the request, so the flag already says what the video is for while the ad
  // controller runs. The hour and spin buttons keep the same order.
  freeEnergy = true;
  RequestVideo();
}
void MainMenuManager::_Hour1() {
  Hour1 = true;
  RequestVideo();
}
void MainMenuManager::_Hour2() {
  Hour2 = true;
  RequestVideo();
}
void MainMenuManager::_Hour3() {
  Hour3 = true;
  RequestVideo();
}
void MainMenuManager::_Hour4() {
  Hour4 = true;
  RequestVideo();
}

void MainMenuManager::Videospin() {
  Spin1 = true;
  RequestVideo();
  if (SpinWheel* w = SpinWheel::Instance.Get()) w->WatchVideoButton();
}

void MainMenuManager::VideoFreeNameChnage() {
  // Leaves before FreeName is raised, so an offline press leaves no request pending.
  if (!Engine::Device::IsInternetReachable()) {
    ShowNoNet();
    return;
  }
  FreeName = true;
  MenuUtil::Sound(&MyAudioManager::NextSound);
  RequestVideo();
}
