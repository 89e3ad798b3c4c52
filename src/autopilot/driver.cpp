// The autopilot's driver: the pilot for the active scene each frame, the run's hash, the status line
// and the report.
#include "autopilot/driver.h"

#include "autopilot/campaign_pilot.h"
#include "autopilot/level_pilot.h"
#include "content/interface/interface_kit.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/ui/graphic.h"

#include <fmt/format.h>

namespace Gunward::Autopilot {

namespace {

// A scene no pilot wants is given this long (game or real seconds) before the run gives up.
constexpr float MaxSecondsWithoutPilot = 60;
// The advertisement overlay's close button, and how long an advertisement is watched at most.
constexpr const char* AdClose = "AdOverlay/Close";
constexpr float MaxAdSeconds = 45;

}  // namespace

uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

float Rng::Value() {
  return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
}

float Rng::Range(float min, float max) {
  return min + (max - min) * Value();
}

int Rng::Range(int min, int max) {
  if (max <= min) return min;
  return min + static_cast<int>(Next() % static_cast<uint64_t>(max - min));
}

void PilotContext::Say(std::string_view text) const {
  Engine::Log::Infof("autopilot: {:7.1f} s: {}", Engine::Time::GameTime(), text);
}

void PilotContext::SetStatus(std::string_view g, std::string_view t) {
  goal.assign(g);
  target.assign(t);
}

Driver::Driver(Config config)
    : config_(config), rng_(config.seed), context_{hands_, rng_, record_, config_, 0, 0, 0, {}, {}} {
  sceneListener_ = Engine::SceneManager::AddSceneLoadedListener([this](Engine::Scene&) { ++scenesLoaded_; });
}

Driver::~Driver() {
  if (sceneListener_ >= 0) Engine::SceneManager::RemoveSceneLoadedListener(sceneListener_);
}

void Driver::AddPilot(std::unique_ptr<Pilot> pilot) {
  if (pilot) pilots_.push_back(std::move(pilot));
}

void Driver::SwitchTo(Pilot* pilot) {
  if (current_) current_->Leave(context_);
  hands_.ReleaseAll();
  current_ = pilot;
  context_.SetStatus("", "");
  if (current_) {
    context_.Say(fmt::format("the {} pilot takes over", current_->Name()));
    current_->Enter(context_);
  }
}

void Driver::BeforeFrame() {
  if (record_.finished) return;
  hands_.BeginFrame();
  context_.dt = Engine::Time::DeltaTime();
  context_.unscaledDt = Engine::Time::UnscaledDeltaTime();
  ++context_.frame;
  Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  Pilot* wanted = nullptr;
  if (scene)
    for (const auto& p : pilots_)
      if (p->Wants(*scene)) {
        wanted = p.get();
        break;
      }
  // A reload of the same scene is a new start for its pilot.
  if (wanted != current_ || scenesLoaded_ != sceneSeen_) SwitchTo(wanted);
  sceneSeen_ = scenesLoaded_;
  if (WatchAd()) {
    // An advertisement covers the screen: the scene waits, and so does its pilot.
  } else if (!current_) {
    context_.SetStatus("wait", scene ? scene->Name() : "no scene");
    idleFrames_++;
    if (!Engine::SceneManager::IsLoading() &&
        idleFrames_ * std::max(context_.unscaledDt, 1e-3f) > MaxSecondsWithoutPilot)
      record_.Finish(false, fmt::format("no pilot plays the scene {}", scene ? scene->Name() : "(none)"));
  } else {
    idleFrames_ = 0;
    current_->Think(context_);
  }
  if (record_.finished) {
    context_.Say(fmt::format("the run ends: {}", record_.reason));
    if (current_) current_->Leave(context_);
    hands_.ReleaseAll();
  }
  ShowStatus();
}

bool Driver::WatchAd() {
  Engine::GameObject* close = FindObjectByPath(AdClose);
  if (!close || !close->ActiveInHierarchy()) {
    adSeconds_ = 0;
    return false;
  }
  if (adSeconds_ == 0) {
    hands_.ReleaseAll();
    context_.Say("an advertisement shows; watching it");
  }
  adSeconds_ += std::max(context_.unscaledDt, 1e-3f);
  context_.SetStatus("watch", "the advertisement");
  // Watched to its end like a patient player (a video's reward needs it); a stuck one is skipped.
  const Engine::Text* label = close->GetComponentInChildren<Engine::Text>(true);
  const bool done = label && label->GetText() == "CLOSE";
  if ((done && adSeconds_ > 0.5f) || adSeconds_ > MaxAdSeconds) {
    std::string error;
    if (hands_.Press(*close, error))
      context_.Say(done ? "closed the advertisement" : "skipped the advertisement");
    else if (adSeconds_ > MaxAdSeconds + 5)
      record_.Finish(false, "the advertisement cannot be closed: " + error);
  }
  return true;
}

void Driver::AfterFrame() {
  record_.hash.Add(hands_.Journal().hash);
  record_.hash.Add(static_cast<uint64_t>(scenesLoaded_));
}

void Driver::Stop(std::string_view why) {
  if (record_.finished) return;
  if (current_) current_->GiveUp(context_, why);
  record_.Finish(false, std::string(why));
  context_.Say(fmt::format("the run ends: {}", record_.reason));
  if (current_) current_->Leave(context_);
  hands_.ReleaseAll();
}

void Driver::ShowStatus() {
  if (!config_.showStatus) return;
  Engine::Text* text = statusText_.Get();
  if (!text) {
    // A canvas of its own over everything, kept across scene loads, with no hit-testing.
    Engine::GameObject* canvas = Content::Interface::CreateCanvas("AutopilotStatus", 1000);
    Engine::DontDestroyOnLoad(canvas);
    text = Content::Interface::Label(*canvas, "Line", {0.5f, 1}, {0, -24}, {1800, 48}, 30,
                                     Engine::TextAnchor::MiddleCenter);
    canvas->SetActive(true);
    statusText_ = text;
  }
  std::string line = context_.goal.empty() ? std::string("autopilot") : "autopilot: " + context_.goal;
  if (!context_.target.empty()) line += " - " + context_.target;
  if (line != shownStatus_) {
    text->SetText(line);
    shownStatus_ = std::move(line);
  }
}

void Driver::Report(std::FILE* out) const {
  for (const LevelResult& r : record_.levels) std::fprintf(out, "%s\n", SummaryLine(r).c_str());
  for (const std::string& line : record_.notes) std::fprintf(out, "%s\n", line.c_str());
  std::fprintf(out, "autopilot hash=%016llx frames=%lld\n",
               static_cast<unsigned long long>(record_.hash.Value()), context_.frame);
  std::fflush(out);
}

std::unique_ptr<Driver> MakeDriver(const Config& config) {
  auto driver = std::make_unique<Driver>(config);
  // The campaign pilot plays the menu and hands each level to a level pilot of its own.
  if (config.level > 0)
    driver->AddPilot(std::make_unique<LevelPilot>());
  else
    driver->AddPilot(std::make_unique<CampaignPilot>());
  return driver;
}

}  // namespace Gunward::Autopilot
