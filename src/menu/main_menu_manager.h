// MainMenuManager: the controller of the main menu scene. It shows the three currencies and the five
// statistics (kept current every frame), runs the menu music, rotates the cross-promotion images,
// drives the store panel, sells energy, kits and grenades, shows the shortfall and no-internet
// notices and the reward effects the other menu components start, opens the outside links and the
// exit panel, and holds the flags that tell which reward a rewarded video is for.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/graphic.h"
#include "progress/stored_keys.h"

#include <array>
#include <string>

class MainMenuManager : public Engine::Component {
 public:
  // The live manager; a second one created while it lives removes its own object.
  static inline Engine::Handle<MainMenuManager> Instance;

  // The shortfall texts.
  static constexpr const char* NeedCash = "opp's .! You need more cash";
  static constexpr const char* NeedGold = "opp's .! You need more Gold";
  static constexpr const char* NeedEnergy = "opp's .! You need more Energy";

  using Obj = Engine::Handle<Engine::GameObject>;
  using Label = Engine::Handle<Engine::Text>;

  // Currency texts (main display) and the two mirror sets, one frame behind.
  Label CashText, GoldText, EnergyText, Cash1, Gold1, Energy1, Cash2, Gold2, Energy2;
  // Statistics.
  Label PlayerLevel, PlayerDeaths, TotalHeadshots, TotalEnemyKills, TotalWeapons;
  // Panels and notices.
  Obj ExitePanel, NoInternetInfo, ErrorGun;
  std::array<Obj, 3> StorePanel;
  std::array<Obj, 2> StoreStatus;
  Label ErrorPointsText;
  std::array<Obj, 4> ErrorPoints;  // the shortfall panel, then its cash, gold and energy icons
  Obj ProfilePanel, WelcomePanel;
  // Reward effects.
  Obj Fire, Cash, Gold, CashGold, Others;
  // Cross-promotion.
  std::array<Obj, 3> AdImages;
  float delay = 5;
  // Sound switches: element 0 the on look, element 1 the off look.
  std::array<Obj, 2> SoundTrue, MusicTrue;
  // Music: the source on the manager's own object (taken at start) and the two clips.
  Engine::Handle<Engine::AudioSource> BackgroundMusic;
  Engine::AudioClipRef Music1, Music2;
  // Outside links (web addresses; anything else is refused when opened).
  std::string MoreByUsLink = "https://play.google.com/store/apps/developer?id=Gunward+Games";
  std::string RateUsLinkUrl = "https://play.google.com/store/apps/details?id=com.gunward.shooter";
  std::string PrivacyPolicyLinkUrl = "https://gunward.example.com/privacy";
  std::string AdLinkUrl = "https://play.google.com/store/apps/details?id=com.gunward.rally";

  // Rewarded-video purposes; the reward dispatch serves and clears every flag that is set.
  bool freeEnergy = false, Hour1 = false, Hour2 = false, Hour3 = false, Hour4 = false, Spin1 = false,
       FreeName = false;

  // Display and navigation.
  void ShowExitePanel();
  void Quite();
  void ShowStorePanel();
  void ShowBuyStorePanel();
  void ShowFreeStorePanel();
  void ShowAdBannerMenu();
  void AWeaponPanelShowing();
  void GiveFreeNamePanel();
  // Sound-only wrappers.
  void AGo();
  void ABACK();
  void AModeSelection();
  void AWeaponChoose();
  void ABuy();
  void AClickOptions();
  void AUnlock();
  void AsoundOn();
  void AsoundOf();
  void AmusicOn();
  void AmusicOf();
  // Purchases.
  void BuyEnergyCash();
  void BuyEnergyGold();
  void BuyKitCash();
  void BuyGrenadeCash();
  // Test grants (bound to nothing in the shipped scene).
  void CheatCode();
  void CheatEnergy();
  // Notices.
  void ErrorCash();
  void ErrorGold();
  void ErrorEnergy();
  void CloseErrorPoints();
  void ShowNoNet();
  void ShowErrorGun();
  // Reward effects.
  void ShowFireParticle();
  void HideFireParticle();
  void ShowCashParticle();
  void ShowGoldParticle();
  void ShowCashGoldParticle();
  void ShowOthersParticle();
  // Outside links.
  void MoreByUSLink();
  void RateUsLink();
  void PrivecyPolicyLink();
  void Ad1();
  void Ad2();
  // Rewarded-video requests.
  void _VideoEnergy();
  void _Hour1();
  void _Hour2();
  void _Hour3();
  void _Hour4();
  void Videospin();
  void VideoFreeNameChnage();

  // Timed routines.
  Engine::Routine NoInternet();
  Engine::Routine ErrorWeapon();
  Engine::Routine CashParticles();
  Engine::Routine GoldParticles();
  Engine::Routine GoldCashParticles();
  Engine::Routine OthersParticles();
  Engine::Routine MainMenuMusic();
  Engine::Routine AdsController();

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // A purchase: the shortfall notice when the balance is short, else the goods and the price in
  // one write, the reward sound and the goods effect.
  void Buy(const StoredKeys::IntKey& currency, int price, const StoredKeys::IntKey& goods, int amount);
  void Shortfall(const char* text, int icon);
  void OpenLink(const std::string& url);
  void RefreshTexts();
  Engine::Routine Flash(Obj object, float seconds);
  bool duplicate_ = false;
  Engine::RoutineHandle adsRoutine_;
};
