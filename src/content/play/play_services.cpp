// The services of a playing scene: sound service, game manager, target frame rate, ad controllers.
#include "content/play/play_services.h"

#include "ads/admob_ads.h"
#include "ads/rewarded_video_ads.h"
#include "content/play/shot_pools.h"
#include "core/game_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/store/store.h"
#include "player/desired_frame_rate.h"
#include "progress/my_audio_manager.h"

namespace Content {

void AddPlayServices() {
  Engine::GameObject* audio = Engine::GameObject::Create(PlayServiceNames::AudioManager);
  auto* source = audio->AddComponent<Engine::AudioSource>();
  // Interface and event sounds are heard everywhere, and keep sounding over the pause panel.
  source->SetSpatialBlend(0);
  source->SetPausesWithTimeScale(false);
  auto* service = audio->AddComponent<MyAudioManager>();
  service->AudioManager = source;

  Engine::GameObject::Create(PlayServiceNames::GameManager)->AddComponent<Gunward::GameManager>();
  Engine::GameObject::Create(PlayServiceNames::FrameRate)->AddComponent<Gunward::DesiredFrameRate>();
  // The two ad controllers: the first scene that carries them keeps them for the whole run.
  Engine::GameObject* ads = Engine::GameObject::Create(PlayServiceNames::Ads);
  ads->AddComponent<AdmobAds>();
  ads->AddComponent<RewardedVideoAds>();
  Engine::GameObject::Create(PlayServiceNames::ShotPools)->AddComponent<ShotPools>();
}

std::filesystem::path NavigationCacheFolder() {
  if (Engine::KeyValueStore* store = Engine::Store::Instance()) return store->Directory() / "navigation";
  return {};
}

}  // namespace Content
