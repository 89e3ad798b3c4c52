// The menu panels and their handlers.
#include "menu/menu_panels.h"

#include "ads/admob_ads.h"
#include "core/events.h"
#include "menu/economy.h"
#include "menu/main_menu_manager.h"
#include "menu/menu_util.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/window/window.h"
#include "progress/save_load.h"
#include "progress/stored_keys.h"

#include <string>

using Norvik::Events;
using Norvik::Handler;

namespace Gunward::UI::Menu {

// Menu.

void Menu::Subscribe() {
  // The panel shows itself both when a scene has loaded and when another panel asks for the menu.
  // Each handler added here needs its matching removal in Unsubscribe, built from the same object
  // and method.
  Events::SceneLoaded = Events::SceneLoaded + Handler<>(this, &Menu::Show);
  Events::RequestMenu = Events::RequestMenu + Handler<>(this, &Menu::Show);
}

void Menu::Unsubscribe() {
  Events::SceneLoaded = Events::SceneLoaded - Handler<>(this, &Menu::Show);
  Events::RequestMenu = Events::RequestMenu - Handler<>(this, &Menu::Show);
}

void Menu::OnPlay() {
  Events::MenuClickSound.Call();
  Events::RequestMenuWeapon.Call();
  Hide();
}

void Menu::OnSettings() {
  MenuUtil::Sound(&MyAudioManager::NextSound);
  Events::RequestMenuSettings.Call();
}

void Menu::OnExit() {
  Engine::Window::RequestQuit();
}

// Settings.

void Settings::Subscribe() {
  Events::RequestMenuSettings = Events::RequestMenuSettings + Handler<>(this, &Settings::Show);
}

void Settings::Unsubscribe() {
  Events::RequestMenuSettings = Events::RequestMenuSettings - Handler<>(this, &Settings::Show);
}

void Settings::OnStartShowing() {
  // The controls are filled from the saved settings without notifying, so opening the panel does
  // not run the change handlers, which would save the values again and play the click sound.
  if (Engine::Toggle* t = autoShootToggle.Get()) t->SetIsOnWithoutNotify(Gunward::SaveLoad::IsAutoShoot());
  if (Engine::Slider* s = touchpadSensitivitySlider.Get())
    s->SetValueWithoutNotify(Gunward::SaveLoad::TouchpadSensitivity());
  if (Engine::Slider* s = touchpadAimingSensitivitySlider.Get())
    s->SetValueWithoutNotify(Gunward::SaveLoad::TouchpadAimingSensitivity());
}

void Settings::OnAutoshootValueChanged(bool on) {
  MenuUtil::Sound(&MyAudioManager::ClickOptionSound);
  Gunward::SaveLoad::SetIsAutoShoot(on);
}

void Settings::OnTouchpadSensitivityChanged(float value) {
  Gunward::SaveLoad::SetTouchpadSensitivity(value);
}

void Settings::OnTouchpadAimingSensitivityChanged(float value) {
  Gunward::SaveLoad::SetTouchpadAimingSensitivity(value);
}

void Settings::OnBack() {
  MenuUtil::Sound(&MyAudioManager::BackSound);
  Events::RequestMenu.Call();
}

// LocationChoose.

void LocationChoose::Subscribe() {
  Events::RequestMenuLocation = Events::RequestMenuLocation + Handler<>(this, &LocationChoose::Show);
}

void LocationChoose::Unsubscribe() {
  Events::RequestMenuLocation = Events::RequestMenuLocation - Handler<>(this, &LocationChoose::Show);
}

void LocationChoose::OnDestroy() {
  // The menu scene goes (the level replaced it): the next menu takes a new start.
  startTaken_ = false;
  CanvasElement::OnDestroy();
}

// Checks run from cheapest to final: start already taken, energy, location, then payment. Each
// early return leaves startTaken_ unset, so the player can try again. With 4 energy the shortfall
// notice appears and nothing is taken; with 5 the level starts and 0 remains.
void LocationChoose::OnPlay() {
  if (startTaken_ || Engine::SceneManager::IsLoading()) return;
  if (StoredKeys::energy.Get() < EnergyPerLevel) {
    if (MainMenuManager* m = MainMenuManager::Instance.Get()) m->ErrorEnergy();
    return;
  }
  // Tested before the energy is taken, so a bad index costs the player nothing, and the cast and
  // lookup below stay in range.
  if (locationIndex < 0 || locationIndex >= static_cast<int>(locations.size())) {
    Engine::Log::Error("LocationChoose: no location at the chosen index");
    return;
  }
  // The energy is taken before the load starts, so a stop in between never gives a free level.
  if (!Economy::Deal().Take(StoredKeys::energy, EnergyPerLevel).Commit()) return;
  // Set only once the payment has gone through. The flag is static and so outlives this panel,
  // which is why OnDestroy has to clear it.
  startTaken_ = true;
  MenuUtil::Sound(&MyAudioManager::ModeSelectSound);
  // Downloading receives this call in OnRequestMenuDownloading. The value passed is the scene's
  // build index, not the position in the list: with the default list, position 0 gives scene 1.
  Events::RequestMenuDownloading.Call(locations[static_cast<size_t>(locationIndex)].sceneIndex);
}

// Downloading.

void Downloading::Subscribe() {
  Events::RequestMenuDownloading =
      Events::RequestMenuDownloading + Handler<int>(this, &Downloading::OnRequestMenuDownloading);
}

void Downloading::Unsubscribe() {
  Events::RequestMenuDownloading =
      Events::RequestMenuDownloading - Handler<int>(this, &Downloading::OnRequestMenuDownloading);
}

// The two routines run side by side and do not depend on each other: the bar follows the clock,
// not the real progress of the load.
void Downloading::OnRequestMenuDownloading(int sceneIndex) {
  Show();
  StartCoroutine(ProgressAnimation());
  StartCoroutine(LoadScene(sceneIndex));
}

Engine::Routine Downloading::ProgressAnimation() {
  // t gathers frame times, so the animation lasts about one second. The label and the slider both
  // get the whole percent, so 0.5 gives "50%" and a slider value of 50.
  float t = 0;
  while (t < 1) {
    const int percent = static_cast<int>(t * 100);
    MenuUtil::SetText(progressText, std::to_string(percent) + "%");
    if (Engine::Slider* s = progressBar.Get()) s->SetValueWithoutNotify(static_cast<float>(percent));
    t += Engine::Time::DeltaTime();
    co_await Engine::NextFrame{};
  }
}

Engine::Routine Downloading::LoadScene(int sceneIndex) {
  // The ad calls come before the load begins. When no ad object lives they are skipped and the
  // level still loads.
  if (AdmobAds* a = AdmobAds::instance.Get()) {
    a->ShowInterstitialAds();
    a->RequestingBanners();
    a->ShowBannerMedium_B();
    a->ShowBannerBottomLeft_B();
    a->HideBannerTop_B();
  }
  co_await Engine::WaitForSeconds{0.1f};
  operation_ = Engine::SceneManager::LoadSceneAsync(sceneIndex);
  if (!operation_) co_return;
  // Activation is held back so the new scene cannot replace the menu before the loop below allows
  // it.
  operation_->SetAllowSceneActivation(false);
  // Polls once a frame. At progress 0.5 it only waits; from about 0.8999 it allows activation, and
  // the loop ends when the operation reports that it is done.
  while (!operation_->IsDone()) {
    // The load reports 0.9 as a fraction of its steps; a hair below it in float is still 0.9.
    if (operation_->Progress() >= 0.9f - 1e-4f) operation_->SetAllowSceneActivation(true);
    co_await Engine::NextFrame{};
  }
}

}  // namespace Gunward::UI::Menu
