// The stand-in ad network: ads, their loads and shows on unscaled time, the notice queue drained on
// the main thread, the banner placeholders and the full-screen overlay.
#include "platform/ads/ads.h"

#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/window/screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

namespace Engine::Ads {
namespace {

// Simulates two ad networks inside the game process. Calls from the game change one shared Network
// record and queue callbacks; System::Tween then answers the loads that are due, advances the
// overlay, delivers the queue and redraws. An ad of the first network is loaded and shown by
// request, while a placement of the second starts loading by itself once that network is
// initialised. Full-screen ads of both networks share a single overlay, which holds the game's
// sound from BeginOverlay to EndOverlay. StandIn::Install has to run first, since it adds the
// System that drives the loads, countdowns and notices.
enum class Kind { Banner, Interstitial, Rewarded };
// A full-screen ad goes Idle, Loading, Loaded, Showing and back to Idle when its overlay closes; a
// failed load returns it to Idle. A banner stays Loaded once loaded, and its visible flag alone
// decides whether it is drawn.
enum class State { Idle, Loading, Loaded, Showing };

// An ad of the first network. Its AdId is its index in Network::ads plus one, so ads are never
// removed or reordered while the network lives.
struct Ad {
  Kind kind = Kind::Banner;
  std::string unit;
  BannerSize size = BannerSize::Banner;
  BannerPosition position = BannerPosition::Top;
  Listener listener;
  State state = State::Idle;
  double answerAt = 0;   // when a load under way is answered
  bool visible = false;  // banners: shown on request
};

// A placement of the second network: ready some time after initialisation or its last show.
struct Placement {
  // The lookup key, unique in Network::placements because PlacementOf searches before it adds.
  std::string id;
  bool ready = false;
  double answerAt = -1;  // < 0: no load under way
};

// The overlay of an interstitial or video.
struct Overlay {
  std::string kind;  // "interstitial", "rewarded", "video"
  AdId ad = 0;       // first network; 0 for the second
  std::string placement;
  // Kept here until the end because the result callback is called long after Show has returned.
  ShowOptions options;
  float length = 0;
  float elapsed = 0;
  // Together with startSent, keeps a notice from being posted again on every later frame of the
  // same overlay.
  bool rewardSent = false;
  bool startSent = false;
  float linger = 0;  // seconds shown after the end
};

// The whole state of both networks. Assigning a fresh Network{} is the reset, so anything that
// must not outlive a runtime belongs in here.
struct Network {
  StandInSettings settings;
  std::vector<Ad> ads;
  // Id of the shared rewarded video; 0 until RewardedVideo first creates it.
  AdId rewarded = 0;
  bool firstInitialised = false;
  bool secondInitialised = false;
  std::vector<Placement> placements;
  std::optional<Overlay> overlay;
  // Callbacks waiting for System::Tween, in the order they were raised. Nothing calls a listener
  // directly, so listeners can create or load ads without disturbing a loop over ads or
  // placements.
  std::vector<std::function<void()>> notices;
  std::vector<JournalEntry> journal;
  Handle<GameObject> bannerRoot, overlayRoot;
  // Indexed by the numeric value of BannerPosition: top, bottom left, top left.
  std::array<Handle<GameObject>, 3> bannerObjects;
  Handle<Text> overlayTitle, overlayCountdown, closeLabel;
};

// The record is built on first use, and its address stays the same across resets; only the
// contents are replaced.
Network& Net() {
  static Network net;
  return net;
}

// The stand-in's time: the engine's unscaled time, so a paused game keeps loading and showing.
double AdTime() {
  return Time::UnscaledTimeAsDouble();
}

constexpr std::string_view DefaultPlacement = "video";
constexpr size_t JournalLimit = 4096;

// Appends to the journal and keeps it bounded. At 4096 entries the oldest 1024 go at once, leaving
// 3072 before the new one, so the costly shift of the vector happens once in 1024 notes rather
// than on each.
void Note(std::string what) {
  Network& n = Net();
  if (n.journal.size() >= JournalLimit)
    n.journal.erase(n.journal.begin(), n.journal.begin() + JournalLimit / 4);
  n.journal.push_back({AdTime(), std::move(what)});
}

// Queues a callback for the next delivery. Empty functions are dropped here, so callers can pass a
// listener's member without testing it and the delivery loop never calls an empty one.
void Post(std::function<void()> notice) {
  if (notice) Net().notices.push_back(std::move(notice));
}

// Maps id 1 to index 0. Id 0 and ids past the end give null. The pointer is good only until an ad
// is added, since the vector may then move its elements.
Ad* Find(AdId id) {
  Network& n = Net();
  return id >= 1 && id <= n.ads.size() ? &n.ads[id - 1] : nullptr;
}

// These names end up in journal entries such as "show banner.medium", so changing one changes what
// JournalOf finds.
const char* PositionName(BannerPosition p) {
  switch (p) {
    case BannerPosition::Top:
      return "top";
    case BannerPosition::BottomLeft:
      return "bottom";
    case BannerPosition::TopLeft:
      return "medium";
  }
  return "?";
}

std::string NameOf(const Ad& ad) {
  switch (ad.kind) {
    case Kind::Banner:
      return std::string("banner.") + PositionName(ad.position);
    case Kind::Interstitial:
      return "interstitial";
    case Kind::Rewarded:
      return "rewarded";
  }
  return "?";
}

// Finds a placement or adds it, so merely asking about an unknown id registers it. The reference
// holds only until the next placement is added.
Placement& PlacementOf(std::string_view id) {
  Network& n = Net();
  const std::string_view name = id.empty() ? DefaultPlacement : id;
  for (Placement& p : n.placements)
    if (p.id == name) return p;
  n.placements.push_back({std::string(name)});
  Placement& p = n.placements.back();
  // A placement first named after initialisation starts its load at once; one named earlier keeps
  // answerAt at -1 until Initialize gives it a time.
  if (n.secondInitialised) p.answerAt = AdTime() + n.settings.loadDelay;
  return p;
}

// ---- Drawing: placeholders and the overlay, on canvases of their own that survive scene loads.

GameObject* Child(GameObject& parent, const char* name) {
  GameObject* g = GameObject::Create(name, true);
  g->SetLayer(LayerMask::UI);
  g->GetTransform().SetParent(&parent.GetTransform(), false);
  return g;
}

GameObject* StretchChild(GameObject& parent, const char* name) {
  GameObject* g = Child(parent, name);
  RectTransform* r = g->GetRectTransform();
  r->SetAnchors({0, 0}, {1, 1});
  r->SetSizeDelta({0, 0});
  r->SetAnchoredPosition({0, 0});
  return g;
}

Text* Label(GameObject& parent, const char* name, float size, Color color) {
  Text* t = StretchChild(parent, name)->AddComponent<Text>();
  t->fontSize = size;
  t->bold = true;
  t->alignment = TextAnchor::MiddleCenter;
  t->color = color;
  return t;
}

// With pixels set, one canvas unit is one screen pixel, which the banners need because BannerRect
// answers in pixels. The overlay instead scales with the screen height, so its fixed sizes suit
// different resolutions.
GameObject* Root(const char* name, int order, bool pixels) {
  GameObject* g = GameObject::Create(name, true);
  g->SetLayer(LayerMask::UI);
  DontDestroyOnLoad(g);
  Canvas* c = g->AddComponent<Canvas>();
  c->sortingOrder = order;
  if (pixels) {
    c->scaleMode = CanvasScaleMode::ConstantPixelSize;
    c->constantScaleFactor = 1;
  } else {
    c->matchWidthOrHeight = 1;
  }
  return g;
}

// Builds the three placeholders once, all inactive; DrawBanners later places them and switches
// them on. The names follow the order of BannerPosition, because the loop index is also the index
// into bannerObjects.
void EnsureBanners() {
  Network& n = Net();
  if (n.bannerRoot) return;
  GameObject* root = Root("AdBanners", 31000, true);
  n.bannerRoot = root;
  const char* names[3] = {"Banner.top", "Banner.bottom", "Banner.medium"};
  for (int i = 0; i < 3; ++i) {
    GameObject* b = Child(*root, names[i]);
    RectTransform* r = b->GetRectTransform();
    // Anchor and pivot both sit at the top left, so a rectangle measured from the screen's top
    // left needs only its y negated.
    r->SetAnchors({0, 1}, {0, 1});
    r->SetPivot({0, 1});
    Image* back = b->AddComponent<Image>();
    back->color = {0.95f, 0.78f, 0.1f, 0.92f};
    // Placeholders take no touches, so buttons beneath them still work.
    back->raycastTarget = false;
    GameObject* inner = StretchChild(*b, "Inner");
    inner->GetRectTransform()->SetSizeDelta({-8, -8});
    Image* face = inner->AddComponent<Image>();
    face->color = {0.12f, 0.12f, 0.14f, 0.92f};
    face->raycastTarget = false;
    Label(*inner, "Label", i == 2 ? 30 : 24, {0.95f, 0.78f, 0.1f, 1})
        ->SetText(i == 2 ? "AD\nmedium rectangle 300x250\n(stand-in network)"
                         : "AD  banner 320x50  (stand-in)");
    b->SetActive(false);
    n.bannerObjects[static_cast<size_t>(i)] = b;
  }
}

// Builds the overlay on its first showing and leaves it inactive; DrawOverlay fills in the texts
// and activates it. Its sorting order, 32000, puts it above the banners at 31000.
void EnsureOverlay() {
  Network& n = Net();
  if (n.overlayRoot) return;
  GameObject* root = Root("AdOverlay", 32000, false);
  n.overlayRoot = root;
  GameObject* back = StretchChild(*root, "Backdrop");
  back->AddComponent<Image>()->color = {0.04f, 0.05f, 0.08f, 0.97f};  // takes every touch under it
  GameObject* frame = Child(*root, "Frame");
  frame->GetRectTransform()->SetSizeDelta({1100, 560});
  Image* edge = frame->AddComponent<Image>();
  edge->color = {0.95f, 0.78f, 0.1f, 1};
  edge->raycastTarget = false;
  GameObject* inner = StretchChild(*frame, "Inner");
  // The inner panel is 12 units smaller each way, 1088 by 548 in a frame of 1100 by 560, which
  // leaves the frame's colour visible as a border.
  inner->GetRectTransform()->SetSizeDelta({-12, -12});
  Image* face = inner->AddComponent<Image>();
  face->color = {0.1f, 0.11f, 0.15f, 1};
  face->raycastTarget = false;
  GameObject* titleBox = Child(*inner, "TitleBox");
  titleBox->GetRectTransform()->SetSizeDelta({1000, 200});
  titleBox->GetRectTransform()->SetAnchoredPosition({0, 120});
  n.overlayTitle = Label(*titleBox, "Title", 56, {0.95f, 0.78f, 0.1f, 1});
  GameObject* countBox = Child(*inner, "CountdownBox");
  countBox->GetRectTransform()->SetSizeDelta({1000, 120});
  countBox->GetRectTransform()->SetAnchoredPosition({0, -40});
  n.overlayCountdown = Label(*countBox, "Countdown", 44, Color::White());
  GameObject* close = Child(*root, "Close");
  RectTransform* cr = close->GetRectTransform();
  cr->SetAnchors({1, 1}, {1, 1});
  cr->SetSizeDelta({220, 110});
  cr->SetAnchoredPosition({-150, -85});
  Image* ci = close->AddComponent<Image>();
  ci->color = {0.85f, 0.2f, 0.18f, 1};
  Button* button = close->AddComponent<Button>();
  button->targetGraphic = ci;
  // The handler captures nothing and looks the overlay up when clicked, so one button serves every
  // later overlay.
  button->onClick.AddListener([] { StandIn::CloseOverlay(); });
  n.closeLabel = Label(*close, "Label", 40, Color::White());
  root->SetActive(false);
}

std::string Seconds(float s) {
  char buf[32];
  // Rounds up, so 4.2 seconds left reads "5" and 0 appears only when the time is used up; negative
  // input counts as 0.
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::ceil(std::max(0.0f, s))));
  return buf;
}

// Makes the drawn overlay match the state: hides it when none is showing, otherwise rewrites its
// texts from the elapsed time. It is called when an overlay begins or ends and on every frame, so
// it must stay harmless to repeat.
void DrawOverlay() {
  Network& n = Net();
  if (!n.overlay) {
    if (GameObject* r = n.overlayRoot.Get()) r->SetActive(false);
    return;
  }
  EnsureOverlay();
  const Overlay& o = *n.overlay;
  const bool done = o.elapsed >= o.length;
  const float left = o.length - o.elapsed;
  std::string title = o.kind == "interstitial" ? "INTERSTITIAL AD"
                      : o.kind == "rewarded"
                          ? "REWARDED VIDEO AD"
                          : (o.placement == DefaultPlacement ? "SKIPPABLE VIDEO AD" : "REWARDED VIDEO AD");
  if (Text* t = n.overlayTitle.Get()) t->SetText(title + "\nstand-in network");
  if (Text* t = n.overlayCountdown.Get()) {
    // For the second network the placement decides: the default one is skippable and promises
    // nothing, any other counts as rewarding.
    const bool rewarding = o.kind == "rewarded" || (o.kind == "video" && o.placement != DefaultPlacement);
    if (done)
      t->SetText(rewarding ? "Reward earned - close to collect" : "Ad finished");
    else
      t->SetText((rewarding ? "Reward in " : "Ad ends in ") + Seconds(left) + " s");
  }
  if (Text* t = n.closeLabel.Get()) t->SetText(done ? "CLOSE" : "SKIP");
  if (GameObject* r = n.overlayRoot.Get()) r->SetActive(true);
}

void DrawBanners() {
  Network& n = Net();
  bool any = false;
  for (const Ad& ad : n.ads)
    any = any || (ad.kind == Kind::Banner && ad.visible && ad.state == State::Loaded);
  // No canvas is built until a banner first needs one; once it exists the loop must still run, to
  // switch off banners that were hidden.
  if (!any && !n.bannerRoot) return;
  EnsureBanners();
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  for (int i = 0; i < 3; ++i) {
    const auto position = static_cast<BannerPosition>(i);
    GameObject* g = n.bannerObjects[static_cast<size_t>(i)].Get();
    if (!g) continue;
    const Ad* shown = nullptr;
    // Later ads overwrite earlier ones, so if two visible banners share a position the one created
    // last is drawn.
    for (const Ad& ad : n.ads)
      if (ad.kind == Kind::Banner && ad.position == position && ad.visible && ad.state == State::Loaded)
        shown = &ad;
    if (shown) {
      const StandIn::Rect r = StandIn::BannerRect(position, shown->size, w, h);
      RectTransform* rt = g->GetRectTransform();
      rt->SetSizeDelta({r.w, r.h});
      // Canvas y grows upwards while the rectangle's y grows downwards. A bottom banner on a 1920
      // by 1080 screen is about 131 pixels high, so r.y is about 949 and the anchored y is -949.
      rt->SetAnchoredPosition({r.x, -r.y});
    }
    // Compares first, so SetActive runs only on a change and not on each frame.
    if (g->ActiveSelf() != (shown != nullptr)) g->SetActive(shown != nullptr);
  }
}

// ---- Overlay life.

void BeginOverlay(Overlay o) {
  Network& n = Net();
  n.overlay = std::move(o);
  Audio::SetInterrupted(true);
  DrawOverlay();
}

// Ends the overlay for the close button and the simulated viewer alike. Whether the countdown had
// run out decides between finished and skipped; without an overlay it does nothing.
void EndOverlay() {
  Network& n = Net();
  if (!n.overlay) return;
  // The overlay is moved out and cleared first, so the final DrawOverlay finds none and hides the
  // objects.
  Overlay o = std::move(*n.overlay);
  n.overlay.reset();
  Audio::SetInterrupted(false);
  const bool complete = o.elapsed >= o.length;
  Note(std::string("close ") + (o.placement.empty() ? o.kind : o.kind + "." + o.placement) +
       (complete ? " finished" : " skipped"));
  if (o.ad != 0) {
    if (Ad* ad = Find(o.ad)) {
      // Back to Idle, so the game must call Load again before the next show.
      ad->state = State::Idle;
      Post(ad->listener.closed);
    }
  } else {
    Placement& p = PlacementOf(o.placement);
    p.ready = false;
    // The second network reloads without being asked: the next answer comes loadDelay seconds
    // after the close.
    p.answerAt = AdTime() + n.settings.loadDelay;
    if (o.options.result) {
      auto cb = o.options.result;
      const ShowResult r = complete ? ShowResult::Finished : ShowResult::Skipped;
      Post([cb, r] { cb(r); });
    }
  }
  DrawOverlay();
}

// Moves the overlay forward by unscaled time: the start notice on the first step, then the
// countdown, the reward, and possibly the close. The reward is queued before any close in the same
// step, so listeners hear rewarded before closed.
void AdvanceOverlay(float dt) {
  Network& n = Net();
  if (!n.overlay) return;
  Overlay& o = *n.overlay;
  if (!o.startSent) {
    o.startSent = true;
    if (o.ad != 0) {
      if (Ad* ad = Find(o.ad); ad && ad->kind == Kind::Rewarded) Post(ad->listener.started);
    } else if (o.options.started) {
      Post(o.options.started);
    }
  }
  // Clamped to the length, so the seconds left never fall below zero and reaching the end can be
  // tested exactly.
  o.elapsed = std::min(o.length, o.elapsed + dt);
  if (o.elapsed >= o.length && !o.rewardSent) {
    o.rewardSent = true;
    if (o.ad != 0)
      if (Ad* ad = Find(o.ad); ad && ad->kind == Kind::Rewarded && ad->listener.rewarded) {
        auto cb = ad->listener.rewarded;
        // Type and amount are fixed. A first-network reward goes out when the countdown ends, not
        // when the viewer closes, while the second network reports through its result at the
        // close.
        Post([cb] { cb("coins", 1); });
      }
  }
  // The viewer of the settings: closes near the start, or a second after the end.
  const CloseMode mode = n.settings.close;
  // With a length of 5 the early viewer leaves after 1 second; with 1.5 it leaves after 0.75, so
  // short overlays are also cut before their end. EndOverlay destroys what o refers to, so nothing
  // may use o after these branches.
  if (mode == CloseMode::Early && o.elapsed >= std::min(1.0f, o.length * 0.5f) && o.elapsed < o.length)
    EndOverlay();
  else if (mode == CloseMode::Late && o.elapsed >= o.length && (o.linger += dt) >= 1.0f)
    EndOverlay();
}

// Answers each load whose time has come, using the fill setting of that moment rather than the one
// in force when the load began.
void AnswerLoads() {
  Network& n = Net();
  for (size_t i = 0; i < n.ads.size(); ++i) {
    Ad& ad = n.ads[i];
    if (ad.state != State::Loading || AdTime() < ad.answerAt) continue;
    const std::string name = NameOf(ad);
    if (n.settings.fill == Fill::Fill) {
      ad.state = State::Loaded;
      Note("loaded " + name);
      Post(ad.listener.loaded);
    } else {
      // The first network does not retry: the ad is Idle again and waits for another Load.
      ad.state = State::Idle;
      const std::string error = n.settings.fill == Fill::Fail ? "network error" : "no fill";
      Note("failed " + name + ": " + error);
      if (auto cb = ad.listener.failedToLoad) Post([cb, error] { cb(error); });
    }
  }
  for (Placement& p : n.placements) {
    if (p.answerAt < 0 || AdTime() < p.answerAt) continue;
    p.ready = n.settings.fill == Fill::Fill;
    // The second network keeps trying by itself, at its own pace.
    p.answerAt = p.ready ? -1 : AdTime() + std::max(30.0f, n.settings.loadDelay);
    Note(std::string(p.ready ? "ready " : "not ready ") + "video." + p.id);
  }
}

class System final : public Subsystem {
 public:
  // The ads and drawings belong to this runtime's objects: a later runtime starts afresh.
  ~System() override {
    // An overlay cut off by the end of the runtime would otherwise leave the sound held for the
    // next one.
    if (Net().overlay) Audio::SetInterrupted(false);
    Net() = Network{};
  }
  // Loads and the overlay come before delivery, so their notices go out in this same frame.
  // Drawing comes last, so a banner shown from inside a notice appears at once.
  void Tween(float /*gameDt*/, float unscaledDt) override {
    Network& n = Net();
    AnswerLoads();
    AdvanceOverlay(unscaledDt);
    // Deliver the notices raised so far; those raised while delivering wait for the next frame.
    std::vector<std::function<void()>> due;
    // Swapping leaves the shared queue empty and the loop on a local vector, so listeners can post
    // more without invalidating the iteration.
    due.swap(n.notices);
    for (auto& notice : due) notice();
    DrawOverlay();
    DrawBanners();
  }
};

// Dropping '\r' lets files with Windows line endings parse as well; a line of blanks gives an
// empty string.
std::string Trim(std::string s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Accepts a finite number from 0 to 3600 that fills the whole text, so "5s" and an empty value are
// refused. On failure out keeps its old value.
bool ParseSeconds(const std::string& v, float& out) {
  char* end = nullptr;
  const float f = std::strtof(v.c_str(), &end);
  if (end == v.c_str() || *end != '\0' || !std::isfinite(f) || f < 0 || f > 3600) return false;
  out = f;
  return true;
}

}  // namespace

// ---- First network.

void FirstNetwork::Initialize(std::string_view appId) {
  Net().firstInitialised = true;
  Note("init first " + std::string(appId));
}
bool FirstNetwork::IsInitialized() {
  return Net().firstInitialised;
}

AdId FirstNetwork::CreateBanner(std::string_view unitId, BannerSize size, BannerPosition position) {
  Network& n = Net();
  Ad ad;
  ad.kind = Kind::Banner;
  ad.unit = unitId;
  ad.size = size;
  ad.position = position;
  n.ads.push_back(std::move(ad));
  // The size after the push is the new ad's id: the first ad created gets 1.
  return static_cast<AdId>(n.ads.size());
}

AdId FirstNetwork::CreateInterstitial(std::string_view unitId) {
  Network& n = Net();
  Ad ad;
  ad.kind = Kind::Interstitial;
  ad.unit = unitId;
  n.ads.push_back(std::move(ad));
  return static_cast<AdId>(n.ads.size());
}

// Created on first request and then shared, so its listener and load state are common to all
// callers.
AdId FirstNetwork::RewardedVideo() {
  Network& n = Net();
  if (n.rewarded == 0) {
    Ad ad;
    ad.kind = Kind::Rewarded;
    n.ads.push_back(std::move(ad));
    n.rewarded = static_cast<AdId>(n.ads.size());
  }
  return n.rewarded;
}

// Replaces the whole listener. Notices already queued hold their own copies of the callbacks, so
// they still reach the old listener, even after ClearListener.
void FirstNetwork::SetListener(AdId id, Listener listener) {
  if (Ad* ad = Find(id)) ad->listener = std::move(listener);
}
void FirstNetwork::ClearListener(AdId id) {
  if (Ad* ad = Find(id)) ad->listener = {};
}

// Only an Idle ad starts loading, so repeated calls neither restart the delay nor drop a loaded
// ad. The answer comes from AnswerLoads.
void FirstNetwork::Load(AdId id, std::string_view unitId) {
  Ad* ad = Find(id);
  if (!ad || ad->state != State::Idle) return;
  if (!unitId.empty()) ad->unit = unitId;
  ad->state = State::Loading;
  ad->answerAt = AdTime() + Net().settings.loadDelay;
  Note("load " + NameOf(*ad));
}

bool FirstNetwork::IsLoaded(AdId id) {
  const Ad* ad = Find(id);
  return ad && ad->state == State::Loaded;
}

void FirstNetwork::Show(AdId id) {
  Network& n = Net();
  Ad* ad = Find(id);
  if (!ad || ad->state != State::Loaded) return;
  if (ad->kind == Kind::Banner) {
    if (!ad->visible) Note("show " + NameOf(*ad));
    ad->visible = true;
    return;
  }
  // The refused ad stays Loaded and can be shown once the current overlay has closed.
  if (n.overlay) return;  // one full-screen ad at a time
  ad->state = State::Showing;
  Note("show " + NameOf(*ad));
  // Queued before the overlay's first step, so opening always reaches the listener before started.
  Post(ad->listener.opening);
  Overlay o;
  o.kind = ad->kind == Kind::Interstitial ? "interstitial" : "rewarded";
  o.ad = id;
  o.length = ad->kind == Kind::Interstitial ? n.settings.interstitialSeconds : n.settings.videoSeconds;
  BeginOverlay(std::move(o));
}

void FirstNetwork::Hide(AdId id) {
  Ad* ad = Find(id);
  if (!ad || ad->kind != Kind::Banner || ad->state != State::Loaded) return;
  if (ad->visible) Note("hide " + NameOf(*ad));
  // The banner stays Loaded, so a later Show brings it back without another load.
  ad->visible = false;
}

// ---- Second network.

bool SecondNetwork::IsSupported() {
  return true;
}

void SecondNetwork::Initialize(std::string_view gameId, bool testMode) {
  Network& n = Net();
  if (n.secondInitialised) return;
  // Set before the placements are added, because PlacementOf starts a load only when it sees this
  // flag.
  n.secondInitialised = true;
  Note("init second " + std::string(gameId) + (testMode ? " test" : ""));
  for (Placement& p : n.placements) p.answerAt = AdTime() + n.settings.loadDelay;
  for (const std::string& id : n.settings.placements) PlacementOf(id);
}

bool SecondNetwork::IsInitialized() {
  return Net().secondInitialised;
}

bool SecondNetwork::IsReady(std::string_view placementId) {
  if (!Net().secondInitialised) return false;
  // Asking about a new placement registers it and starts its load, so the first answer is false
  // and a later one can be true.
  return PlacementOf(placementId).ready;
}

void SecondNetwork::Show(std::string_view placementId, ShowOptions options) {
  Network& n = Net();
  Placement& p = PlacementOf(placementId);
  const std::string name = "video." + p.id;
  // The placement stays ready while its own overlay shows, so the test of n.overlay is what
  // refuses a second show. A refusal is still reported through the queue, never from inside this
  // call.
  if (!n.secondInitialised || !p.ready || n.overlay) {
    Note("show " + name + " failed");
    if (auto cb = options.result) Post([cb] { cb(ShowResult::Failed); });
    return;
  }
  Note("show " + name);
  Overlay o;
  o.kind = "video";
  o.placement = p.id;
  o.options = std::move(options);
  o.length = p.id == DefaultPlacement ? n.settings.interstitialSeconds : n.settings.videoSeconds;
  BeginOverlay(std::move(o));
}

// ---- The stand-in.

void StandIn::Install(Runtime& runtime, const std::filesystem::path& dataDirectory) {
  // Resets before reading the file, so settings missing from it take their defaults and not an
  // earlier runtime's values.
  Network& n = Net();
  if (n.overlay) Audio::SetInterrupted(false);
  n = Network{};
  if (!dataDirectory.empty()) {
    const std::filesystem::path file = dataDirectory / SettingsFileName;
    if (!ReadSettings(file, n.settings))
      Log::Warningf("Ads: {} could not be read; stand-in defaults used", file.string());
  }
  // The System keeps no state of its own, so one already in the runtime simply works on the fresh
  // record.
  if (!runtime.FindSubsystem<System>()) runtime.AddSubsystem(std::make_unique<System>());
}

// A missing file is normal and counts as success. Each line is handled alone, so a bad one is
// logged and the rest still apply; reading stops after 1000 lines.
bool StandIn::ReadSettings(const std::filesystem::path& file, StandInSettings& s) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  int number = 0;
  while (std::getline(in, line) && number < 1000) {
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    line = Trim(line);
    if (line.empty()) continue;
    const auto eq = line.find('=');
    const std::string key = Trim(eq == std::string::npos ? line : line.substr(0, eq));
    // A line without '=' has an empty value, which none of the known keys accepts, so it is logged
    // as bad.
    const std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
    bool good = true;
    if (key == "fill") {
      if (value == "fill")
        s.fill = Fill::Fill;
      else if (value == "fail")
        s.fill = Fill::Fail;
      else if (value == "empty")
        s.fill = Fill::Empty;
      else
        good = false;
    } else if (key == "close") {
      if (value == "late")
        s.close = CloseMode::Late;
      else if (value == "early")
        s.close = CloseMode::Early;
      else if (value == "manual")
        s.close = CloseMode::Manual;
      else
        good = false;
    } else if (key == "load_delay") {
      good = ParseSeconds(value, s.loadDelay);
    } else if (key == "interstitial_seconds") {
      good = ParseSeconds(value, s.interstitialSeconds) && s.interstitialSeconds > 0;
      // A value of 0 parses and is already stored when the test for more than 0 fails, so the
      // built-in default is put back.
      if (!good) s.interstitialSeconds = StandInSettings{}.interstitialSeconds;
    } else if (key == "video_seconds") {
      good = ParseSeconds(value, s.videoSeconds) && s.videoSeconds > 0;
      if (!good) s.videoSeconds = StandInSettings{}.videoSeconds;
    } else {
      Log::Warningf("Ads settings line {}: unknown key '{}'", number, key);
      continue;
    }
    if (!good) Log::Warningf("Ads settings line {}: bad value '{}' for {}", number, value, key);
  }
  return true;
}

// Live settings: changes affect later loads and shows, while a load under way keeps its answer
// time and a showing overlay its length.
StandInSettings& StandIn::Settings() {
  return Net().settings;
}

// Refers to the live journal, which grows and is trimmed; JournalOf returns copies that stay as
// they were.
const std::vector<JournalEntry>& StandIn::Journal() {
  return Net().journal;
}

void StandIn::ClearJournal() {
  Net().journal.clear();
}

std::vector<JournalEntry> StandIn::JournalOf(std::string_view prefix) {
  std::vector<JournalEntry> out;
  for (const JournalEntry& e : Net().journal)
    if (std::string_view(e.what).substr(0, prefix.size()) == prefix) out.push_back(e);
  return out;
}

std::string StandIn::OverlayKind() {
  const Network& n = Net();
  return n.overlay ? n.overlay->kind : std::string();
}

float StandIn::OverlaySecondsLeft() {
  const Network& n = Net();
  return n.overlay ? n.overlay->length - n.overlay->elapsed : 0;
}

void StandIn::CloseOverlay() {
  EndOverlay();
}

// Applies the same conditions as DrawBanners to the current state, so it is true right after Show,
// before the next frame draws the banner.
bool StandIn::BannerVisible(BannerPosition position) {
  for (const Ad& ad : Net().ads)
    if (ad.kind == Kind::Banner && ad.position == position && ad.visible && ad.state == State::Loaded)
      return true;
  return false;
}

double StandIn::Now() {
  return AdTime();
}

}  // namespace Engine::Ads
