// Builds the level's interface. Layout on the 1920 × 1080 canvas matched to the screen's height (a
// 4:3 screen is 1440 units wide, a 20:9 one 2400): the top left holds the health bar, the radar
// and the kit and grenade counters; the top right the ammunition with the weapon's silhouette, the
// enemies and headshots left and the objective; the top centre stays free for the pause button;
// the banner sits between the pause button and the crosshair. The bottom corners belong to the
// controls. Panels are centred frames no wider than 1100 units.
#include "content/hud/level_interface.h"

#include "content/controls/control_widgets.h"
#include "content/controls/player_controls.h"
#include "content/interface/banner_clearance.h"
#include "content/interface/interface_kit.h"
#include "content/weapons/weapon_catalogue.h"
#include "core/base.h"
#include "core/events.h"
#include "core/ui/base_button.h"
#include "core/ui/base_text.h"
#include "core/ui/canvas_element.h"
#include "levels/enemy_check.h"
#include "levels/level_complete_b_ui.h"
#include "levels/spawn_controller.h"
#include "platform/core/layers.h"
#include "platform/core/rect_transform.h"
#include "platform/core/templates.h"
#include "platform/input/input.h"
#include "platform/render/render2d.h"
#include "platform/store/store.h"
#include "platform/ui/sprite.h"
#include "progress/stored_keys.h"
#include "ui/combat_hud.h"
#include "ui/level_panels.h"
#include "ui/radar.h"
#include "ui/weapon_choose.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace Content {
namespace {

using Engine::GameObject;
using Engine::Handle;
using Engine::TextAnchor;
using Engine::Vec2;
using namespace Interface;
using Controls::AddImage;
using Controls::Rect;
using Controls::Stretch;
namespace N = InterfaceNames;

// Anchors are fractions of the parent with y running upwards, and offsets go from the anchor to
// the element's centre. The radar, 270 square at TopLeft {175, -245}, therefore spans 40 to 310
// across and 110 to 380 down from the corner.
constexpr Vec2 TopLeft{0, 1};
constexpr Vec2 TopRight{1, 1};
constexpr Vec2 Centre{0.5f, 0.5f};
constexpr Vec2 Top{0.5f, 1};

// Shows a stored count, rebuilding the text only when the count changes (the level controller may
// write the same text; both show the same value).
class StoredCountText : public Engine::Component {
 public:
  StoredKeys::IntKey key{""};
  Handle<Engine::Text> text;
  void OnEnable() override { Refresh(true); }
  void Update() override { Refresh(false); }

 private:
  // A forced pass rewrites the text even when the count is unchanged, so a re-enabled label never
  // keeps stale text. While the store is closed the label is left as it is. In play a count going
  // from 3 to 2 costs one rewrite, and the following frames stop at the comparison with shown_.
  void Refresh(bool force) {
    if (!Engine::Store::IsOpen()) return;
    const int value = key.Get();
    if (!force && value == shown_) return;
    shown_ = value;
    // Sixteen characters hold any 32-bit int: the longest, -2147483648, takes eleven and the
    // terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    if (Engine::Text* t = text.Get()) t->SetText(buffer);
  }
  int shown_ = -1;
};

// Puts the polling component on the text's own object and returns the same text, so a call can
// wrap Label or Counter and still hand the result to a LevelInterface field. A null text passes
// straight through.
Engine::Text* ShowStored(Engine::Text* text, StoredKeys::IntKey key) {
  if (!text) return text;
  auto* count = text->GetGameObject().AddComponent<StoredCountText>();
  count->key = key;
  count->text = text;
  return text;
}

// The listener keeps a handle, not the raw pointer, so a click that arrives after the panel is
// destroyed does nothing. Panel is deduced from both the pointer and the method, so the two must
// name exactly the same class.
template <class Panel>
void Bind(Norvik::UI::BaseButton* button, Panel* panel, void (Panel::*action)()) {
  Handle<Panel> target(panel);
  button->onClick.AddListener([target, action] {
    if (Panel* p = target.Get()) (p->*action)();
  });
}

// The shortcut sits on the button's own object. Keys are shared across the interface: H is on the
// kit button and on the home button of all three result and pause panels, R on their replay
// buttons. Check those uses before giving a key a new meaning.
void AddKey(Norvik::UI::BaseButton* button, int key) {
  button->GetGameObject().AddComponent<KeyShortcut>()->keyCode = key;
}

// The weapons' silhouettes, painted and uploaded as the level's interface is built (with a GL
// context): the ammunition read-out and the weapon choice swap them in during play, and the frame
// that first shows one would otherwise pay for its upload.
std::shared_ptr<const Gunward::UI::WeaponIcons> Icons() {
  // The table is built on the first call and shared from then on, so the read-out and the weapon
  // choice point at the same list. It holds one entry per catalogue weapon, in catalogue order.
  static const auto icons = [] {
    auto table = std::make_shared<Gunward::UI::WeaponIcons>();
    for (const WeaponStats& w : WeaponCatalogue())
      table->weaponIconInfos.push_back({Engine::Sprites::Get(WeaponSilhouette(w.tag)), w.tag});
    return table;
  }();
  // This loop stands outside the static initialiser on purpose of effect: it runs on every call,
  // so each newly built interface prepares the textures again even though the table already
  // exists. Entries without a sprite are skipped.
  for (const Gunward::UI::WeaponIconInfo& info : icons->weaponIconInfos)
    if (info.weaponIcon) Engine::Render2D::PrepareTexture(info.weaponIcon->Texture());
  return icons;
}

// --- HUD ----------------------------------------------------------------------------------------

void BuildRadar(GameObject& hud) {
  GameObject* panel = Rect(N::Radar, hud, TopLeft, {175, -245}, {270, 270});
  auto* radar = panel->AddComponent<Gunward::UI::Radar>();
  GameObject* disc = Stretch("Disc", *panel);
  radar->radarImg = AddImage(*disc, Art::RadarDisc, {0.08f, 0.12f, 0.1f, 0.8f}, false);
  // The cone and the arrow are children of the disc and are created after its image, so they draw
  // over it and move with it.
  GameObject* cone = Stretch("Cone", *disc);
  AddImage(*cone, Art::RadarCone, {0.7f, 1, 0.75f, 0.14f}, false);
  GameObject* arrow = Rect("PlayerArrow", *disc, Centre, {0, 0}, {30, 30});
  AddImage(*arrow, Art::RadarPlayer, Palette::Text, false);
}

void BuildHealth(GameObject& hud, LevelInterface& ui) {
  GameObject* panel = Rect(N::PlayerHP, hud, TopLeft, {300, -60}, {520, 70});
  auto* hp = panel->AddComponent<Gunward::UI::PlayerHP>();
  GameObject* heart = Rect("Heart", *panel, {0, 0.5f}, {26, 0}, {52, 52});
  AddImage(*heart, Art::Heart, Palette::Danger, false);
  hp->healthBar = Bar(*panel, "Bar", {0, 0.5f}, {290, 0}, {440, 40}, Palette::Good);
  // The name shares the bar's centre and is created after it, so it is drawn on top of the health
  // fill. It is 30 units narrower than the bar, which leaves a margin at both ends.
  ui.playerName = Label(*panel, "Name", {0, 0.5f}, {290, 0}, {410, 40}, FontSize::Small,
                        TextAnchor::MiddleLeft, {1, 1, 1, 0.9f});
  // The kit button: full health for one kit. It is part of the health panel, so it hides with it.
  GameObject* kitRoot = Rect("Kit", *panel, TopLeft, {375, -165}, {156, 156});
  Norvik::UI::BaseButton* kit = TextButton(*kitRoot, "KitButton", Centre, {0, 0}, {MinTouch, MinTouch}, "",
                                           nullptr, ButtonStyle::Secondary);
  // The icon, count and key hint hang under the button's "Look" child. The lookup is by name and
  // the result is used at once, so TextButton must have created a child with exactly this name.
  GameObject* look = &kit->GetGameObject().GetTransform().Find("Look")->GetGameObject();
  GameObject* glyph = Rect("Icon", *look, Centre, {0, 8}, {80, 80});
  AddImage(*glyph, Art::Medkit, Palette::Good, false);
  ui.healthKits = ShowStored(
      Label(*look, "Count", {0.5f, 0}, {0, 28}, {140, 40}, FontSize::Small, TextAnchor::MiddleCenter),
      StoredKeys::healthkits);
  Bind(kit, hp, &Gunward::UI::PlayerHP::OnPlayerBuyHP);
  AddKey(kit, Engine::KeyCode::H);
  if (ShowKeyHints())
    Label(*look, "Key", TopLeft, {26, -24}, {40, 36}, FontSize::KeyHint, TextAnchor::MiddleCenter,
          Palette::Accent)
        ->SetText("H");
}

void BuildCounters(GameObject& hud, LevelInterface& ui) {
  // The grenade counter hangs directly on the HUD, not under the objective, because it is a group
  // of its own: BuildHud looks it up by the name "Grenades" for groups[5].
  ui.grenades =
      ShowStored(Counter(hud, "Grenades", TopLeft, {415, -326}, {156, 72}, Art::Grenade, Palette::Text),
                 StoredKeys::grenades);
  // One stretched parent holds both counters and both objective lines, so the level controller can
  // switch them as a single group. The counters span 580 to 320 and 300 to 40 units from the right
  // edge, and the text lines end at the same 40.
  GameObject* objective = Stretch(N::Objective, hud);
  ui.enemiesLeft =
      Counter(*objective, "Enemies", TopRight, {-170, -160}, {260, 72}, Art::Skull, Palette::Danger);
  // No one left to fight until a level's checker counts its opponents (a scene without any).
  if (ui.enemiesLeft) ui.enemiesLeft->SetText("0");
  ui.headShots = ShowStored(Counter(*objective, "Headshots", TopRight, {-450, -160}, {260, 72},
                                    Art::CrosshairEnemy, Palette::Accent),
                            StoredKeys::totalheads);
  ui.doneText = Label(*objective, "DoneText", TopRight, {-330, -235}, {580, 44}, FontSize::Body,
                      TextAnchor::MiddleRight, Palette::Accent);
  ui.nextText = Label(*objective, "NextText", TopRight, {-330, -280}, {580, 40}, FontSize::Small,
                      TextAnchor::MiddleRight, Palette::TextDim, false);
  ui.groups[2] = objective;
}

// The panel splits into two halves that do not overlap: the silhouette covers 5 to 255 of its 520
// units, the round count 260 to 520. The silhouette starts without a sprite, and the component
// receives the icon table to take one from.
void BuildAmmunition(GameObject& hud) {
  GameObject* panel = Rect(N::Bullets, hud, TopRight, {-300, -60}, {520, 100});
  auto* bullets = panel->AddComponent<Gunward::UI::PlayerBulletsCount>();
  bullets->bulletsCountText =
      Label(*panel, "Count", {1, 0.5f}, {-130, 0}, {260, 90}, 60, TextAnchor::MiddleRight, Palette::Text);
  GameObject* weapon = Rect("Weapon", *panel, {0, 0.5f}, {130, 0}, {250, 100});
  bullets->weaponIcon = AddImage(*weapon, nullptr, Palette::Text, false);
  bullets->weaponIcons = Icons();
}

void BuildCrosshair(GameObject& hud) {
  GameObject* panel = Rect(N::Crosshair, hud, Centre, {0, 0}, {84, 84});
  auto* crosshair = panel->AddComponent<Gunward::UI::PlayerCrosshair>();
  GameObject* peaceful = Stretch("Peaceful", *panel);
  crosshair->peacefulCrosshair = AddImage(*peaceful, Art::Crosshair, {1, 1, 1, 0.9f}, false);
  GameObject* enemy = Stretch("Enemy", *panel);
  crosshair->enemyCrosshair = AddImage(*enemy, Art::CrosshairEnemy, Palette::Danger, false);
}

void BuildHitMarker(GameObject& hud) {
  GameObject* panel = Rect(N::HitMarker, hud, Centre, {0, 0}, {440, 440});
  auto* marker = panel->AddComponent<Gunward::UI::PlayerHitMarker>();
  // Only the template's name is stored here. The arrow itself is registered by
  // RegisterInterfaceTemplates, which BuildLevelInterface calls before any HUD part is built.
  marker->hitMarkerTemplate = N::HitArrowTemplate;
}

void BuildHeadshot(GameObject& hud) {
  GameObject* panel = Rect(N::Headshot, hud, Top, {0, -430}, {460, 110});
  auto* banner = panel->AddComponent<Gunward::UI::EnemyHeadshot>();
  // Gives a piece of the banner its own Base component. The banner's info list then refers to the
  // pieces in the order strip, skull, title, bonus, underline.
  auto part = [](GameObject& g) { return g.AddComponent<Norvik::Core::Base>(); };
  GameObject* strip = Stretch("Strip", *panel);
  Engine::Image* plate = AddImage(*strip, Art::Button, {0.5f, 0.06f, 0.04f, 0.85f}, false);
  // A sliced sprite keeps its corners unstretched while the middle fills the 460 by 110 strip;
  // keeping the aspect ratio would stop it from filling the panel.
  plate->type = Engine::ImageType::Sliced;
  plate->preserveAspect = false;
  GameObject* left = Rect("Skull", *panel, {0, 0.5f}, {62, 0}, {76, 76});
  AddImage(*left, Art::Skull, Palette::Text, false);
  Engine::Text* title =
      Label(*panel, "Title", {0, 0.5f}, {240, 6}, {260, 70}, 46, TextAnchor::MiddleCenter, Palette::Text);
  title->SetText("HEADSHOT");
  Engine::Text* plus =
      Label(*panel, "Bonus", {1, 0.5f}, {-46, 6}, {72, 70}, 46, TextAnchor::MiddleCenter, Palette::Gold);
  plus->SetText("+1");
  GameObject* line = Rect("Underline", *panel, {0, 0}, {240, 16}, {260, 5});
  AddImage(*line, "white", Palette::Accent, false)->preserveAspect = false;
  banner->info = {part(*strip), part(*left), part(title->GetGameObject()), part(plus->GetGameObject()),
                  part(*line)};
}

// The slot's component type has to be known at compile time for AddComponent, so the touch and
// desktop variants share this layout through a template parameter.
template <class Button>
void BuildWeaponSlots(GameObject& frame, Gunward::UI::WeaponChoose& choose, bool touch) {
  const Engine::Sprite* normal = Engine::Sprites::Get(Art::Chip);
  const Engine::Sprite* selected = Engine::Sprites::Get(Art::Button);
  const float w = 240, h = 160, gap = 20;
  for (int i = 0; i < 9; ++i) {
    // Column and row come from integer arithmetic before the cast. Slot 6 has i = 5, so col is 1
    // and row is 1: its centre is 260 right of the middle and StripHeight + 290 below the frame's
    // top. Three columns take 760 of the frame's 800 units.
    const float col = static_cast<float>(i % 3) - 1, row = static_cast<float>(i / 3);
    char name[16];
    std::snprintf(name, sizeof name, "Slot%d", i + 1);
    GameObject* slot =
        Rect(name, frame, Top, {col * (w + gap), -StripHeight - 30 - h * 0.5f - row * (h + gap)}, {w, h});
    Engine::Image* background = AddImage(*slot, Art::Chip, Palette::Secondary, true);
    background->type = Engine::ImageType::Sliced;
    background->preserveAspect = false;
    auto* button = slot->AddComponent<Button>();
    button->spriteButton = normal;
    button->spriteButtonSelected = selected;
    GameObject* icon = Rect("Weapon", *slot, Centre, {0, 14}, {220, 88});
    button->imageWeapon = AddImage(*icon, nullptr, Palette::Text, false);
    button->textInfo = Label(*slot, "Rounds", {0.5f, 0}, {0, 26}, {w - 20, 40}, FontSize::Small,
                             TextAnchor::MiddleCenter, Palette::TextDim);
    // A weapon not bought in the menu: the lock over its dimmed silhouette.
    GameObject* lock = Rect("Lock", *slot, Centre, {0, 14}, {72, 72});
    AddImage(*lock, "lock", Palette::Gold, false);
    lock->SetActive(false);
    button->lockMarker = lock;
    if (!touch) {
      // The digit keys draw the same slots in play.
      Label(*slot, "Key", TopLeft, {24, -22}, {40, 36}, FontSize::KeyHint, TextAnchor::MiddleCenter,
            Palette::Accent)
          ->SetText(std::to_string(i + 1));
    }
    // The order of this list is the slot order: buttons[i] is the slot named i + 1 and labelled
    // with that digit. Adding slots in another order would part the list from the labels.
    choose.buttons.emplace_back(button);
  }
}

// The panel component and the slot component are picked by the same touch flag and must stay a
// matching pair. The shared base pointer lets the icons and the slot list be filled the same way
// for both.
void BuildWeaponChoose(GameObject& hud, bool touch) {
  GameObject* panel = Stretch(N::WeaponChoose, hud);
  Gunward::UI::WeaponChoose* choose = nullptr;
  if (touch) {
    choose = panel->AddComponent<Gunward::UI::WeaponChooseMobile>();
  } else {
    choose = panel->AddComponent<Gunward::UI::WeaponChooseDesktop>();
  }
  choose->weaponIcons = Icons();
  GameObject* frame = Frame(*panel, "Frame", {800, 700}, "WEAPONS");
  if (touch) {
    BuildWeaponSlots<Gunward::UI::WeaponChooseButtonMobile>(*frame, *choose, touch);
  } else {
    BuildWeaponSlots<Gunward::UI::WeaponChooseButton>(*frame, *choose, touch);
  }
}

// The vignette covers the whole HUD and starts hidden. It is handed to the level controller
// through ui.damage and is not one of the switchable groups.
void BuildDamage(GameObject& hud, LevelInterface& ui) {
  GameObject* damage = Stretch(N::Damage, hud);
  AddImage(*damage, Art::Vignette, Palette::Danger, false)->preserveAspect = false;
  damage->SetActive(false);
  ui.damage = damage;
}

GameObject* BuildHud(LevelInterface& ui, bool touch) {
  GameObject* hud = CreateCanvas(N::Hud, 0);
  BuildDamage(*hud, ui);  // under everything else
  BuildRadar(*hud);
  BuildHealth(*hud, ui);
  BuildCounters(*hud, ui);
  BuildAmmunition(*hud);
  BuildCrosshair(*hud);
  BuildHitMarker(*hud);
  BuildHeadshot(*hud);
  BuildWeaponChoose(*hud, touch);
  // These lookups need the builders above to have run and the parts to be direct children of the
  // HUD under these names. Index 2, the objective, was filled in BuildCounters. The index order
  // matters, because ConnectLevelInterface copies the groups to the controller in this order.
  ui.groups[0] = &hud->GetTransform().Find(N::Radar)->GetGameObject();
  ui.groups[1] = &hud->GetTransform().Find(N::PlayerHP)->GetGameObject();
  ui.groups[3] = &hud->GetTransform().Find(N::Bullets)->GetGameObject();
  ui.groups[4] = &hud->GetTransform().Find(N::Crosshair)->GetGameObject();
  ui.groups[5] = &hud->GetTransform().Find("Grenades")->GetGameObject();
  return hud;
}

// --- panels -------------------------------------------------------------------------------------

struct Money {
  Engine::Text* cash;
  Engine::Text* energy;
};

// Each panel gets its own pair of counters, and both follow the store by themselves, so a purchase
// shows without the panel being told. The returned texts are for the controller's fields. y is
// measured down from the frame's top, hence negative.
Money MoneyRow(GameObject& frame, float y) {
  Engine::Text* cash = ShowStored(Counter(frame, "Cash", Top, {-170, y}, {300, 90}, Art::Cash, Palette::Gold),
                                  StoredKeys::cash);
  Engine::Text* energy = ShowStored(
      Counter(frame, "Energy", Top, {170, y}, {300, 90}, Art::Energy, Palette::Energy), StoredKeys::energy);
  return {cash, energy};
}

// Returns the frame so that the call can wrap Frame. The width given here has to match the frame's
// own: 1000 for pause and failure, 1100 for completion.
GameObject* ClearOfBanner(GameObject* frame, float width) {
  KeepClearOfMediumBanner(*frame, width);
  return frame;
}

// The backdrop is added before the caller adds its frame, so it lies behind the frame.
GameObject* PanelRoot(GameObject& canvas, const char* name) {
  GameObject* panel = Stretch(name, canvas);
  Backdrop(*panel);
  return panel;
}

// The keys flag changes only the printed hints. The shortcuts are added either way, so a keyboard
// also works on a touch build.
void BuildPause(GameObject& canvas, LevelInterface& ui, bool keys) {
  GameObject* root = PanelRoot(canvas, N::Pause);
  auto* pause = root->AddComponent<Gunward::UI::Pause>();
  pause->showTime = pause->hideTime = 0.15f;
  GameObject* frame = ClearOfBanner(Frame(*root, "Frame", {1000, 820}, "PAUSED"), 1000);
  const Money money = MoneyRow(*frame, -190);
  ui.cashPause = money.cash;
  ui.energyPause = money.energy;
  // The level controller's purchases: two kits or two grenades for 300 cash.
  // Each button is wide enough for its icon, its label and the price.
  auto* kits = TextButton(*frame, "BuyKits", Top, {-245, -330}, {480, MinTouch}, "2 KITS 300", Art::Medkit,
                          ButtonStyle::Secondary);
  // The controller is looked up at the click, not captured here: the gameplay scene builds this
  // interface in an earlier loading step than the one that creates the controller. Without a
  // controller the click does nothing.
  kits->onClick.AddListener([] {
    if (SpawnController* spawn = SpawnController::instance1.Get()) spawn->BuyKitPause();
  });
  auto* grenades = TextButton(*frame, "BuyGrenades", Top, {245, -330}, {480, MinTouch}, "2 GRENADES 300",
                              Art::Grenade, ButtonStyle::Secondary);
  grenades->onClick.AddListener([] {
    if (SpawnController* spawn = SpawnController::instance1.Get()) spawn->BuyGrenadePause();
  });
  auto* resume = TextButton(*frame, "Resume", Top, {0, -510}, {600, MinTouch}, "RESUME", Art::Resume,
                            ButtonStyle::Primary, keys ? "Esc" : "");
  Bind(resume, pause, &Gunward::UI::Pause::OnResume);
  AddKey(resume, Engine::KeyCode::Escape);
  auto* replay = TextButton(*frame, "Replay", Top, {-235, -700}, {440, MinTouch}, "REPLAY", Art::Replay,
                            ButtonStyle::Secondary, keys ? "R" : "");
  // OnReplay belongs to the base class LevelPanel, so the pointer is cast to the base; otherwise
  // Bind would deduce two different types and not compile. The same holds for OnLoadHome and for
  // the other panels.
  Bind(replay, static_cast<Gunward::UI::LevelPanel*>(pause), &Gunward::UI::LevelPanel::OnReplay);
  AddKey(replay, Engine::KeyCode::R);
  auto* home = TextButton(*frame, "Home", Top, {235, -700}, {440, MinTouch}, "HOME", Art::Home,
                          ButtonStyle::Danger, keys ? "H" : "");
  Bind(home, static_cast<Gunward::UI::LevelPanel*>(pause), &Gunward::UI::LevelPanel::OnLoadHome);
  AddKey(home, Engine::KeyCode::H);
}

// Offers no way back into the fight, only replay and home. Its cash and energy texts go into
// separate fields from the pause panel's, since both panels exist at the same time.
void BuildFinish(GameObject& canvas, LevelInterface& ui, bool keys) {
  GameObject* root = PanelRoot(canvas, N::Finish);
  auto* finish = root->AddComponent<Gunward::UI::Finish>();
  finish->showTime = finish->hideTime = 0.15f;
  GameObject* frame =
      ClearOfBanner(Frame(*root, "Frame", {1000, 600}, "MISSION FAILED", Palette::Danger), 1000);
  Label(*frame, "Message", Top, {0, -180}, {900, 50}, FontSize::Body, TextAnchor::MiddleCenter,
        Palette::TextDim)
      ->SetText("You were killed in action");
  const Money money = MoneyRow(*frame, -280);
  ui.cashFailed = money.cash;
  ui.energyFailed = money.energy;
  auto* replay = TextButton(*frame, "Replay", Top, {-235, -470}, {440, MinTouch}, "REPLAY", Art::Replay,
                            ButtonStyle::Primary, keys ? "R" : "");
  Bind(replay, static_cast<Gunward::UI::LevelPanel*>(finish), &Gunward::UI::LevelPanel::OnReplay);
  AddKey(replay, Engine::KeyCode::R);
  auto* home = TextButton(*frame, "Home", Top, {235, -470}, {440, MinTouch}, "HOME", Art::Home,
                          ButtonStyle::Secondary, keys ? "H" : "");
  Bind(home, static_cast<Gunward::UI::LevelPanel*>(finish), &Gunward::UI::LevelPanel::OnLoadHome);
  AddKey(home, Engine::KeyCode::H);
}

void BuildCompleted(GameObject& canvas, LevelInterface& ui, bool keys) {
  GameObject* root = PanelRoot(canvas, N::Completed);
  auto* completed = root->AddComponent<Gunward::UI::Completed>();
  completed->showTime = completed->hideTime = 0.15f;
  // This is the one panel root passed on to the level controller; the pause and failure roots stay
  // within the interface.
  ui.completedPanel = root;
  GameObject* frame =
      ClearOfBanner(Frame(*root, "Frame", {1100, 840}, "MISSION COMPLETE", Palette::Accent), 1100);
  // Three dark stars with the lit ones over them; the level controller lights them.
  const float xs[3] = {-190, 0, 190}, ys[3] = {-250, -225, -250}, sizes[3] = {150, 180, 150};
  const char* litNames[3] = {"Star1", "Star2", "Star3"};
  // A lit star has the same place and size as its dark slot and is created after it, so it covers
  // the slot when shown. The middle star spans -90 to 90 and its neighbours begin at 115 units to
  // either side, which leaves a gap of 25.
  for (int i = 0; i < 3; ++i) {
    GameObject* dark = Rect("StarSlot", *frame, Top, {xs[i], ys[i]}, {sizes[i], sizes[i]});
    AddImage(*dark, Art::Star, Palette::StarDark, false);
    GameObject* lit = Rect(litNames[i], *frame, Top, {xs[i], ys[i]}, {sizes[i], sizes[i]});
    AddImage(*lit, Art::Star, Palette::StarLit, false);
    lit->SetActive(false);
    ui.stars[static_cast<size_t>(i)] = lit;
  }
  const char* bonus[3] = {"NO STAR BONUS", "STAR BONUS +100", "STAR BONUS +150"};
  const char* rewardNames[3] = {"Reward1", "Reward2", "Reward3"};
  // All three lines occupy the same spot and start hidden, so no more than one should be visible
  // at a time. The index picks the line: 0 is no bonus, 1 is +100, 2 is +150. The texts only
  // display the amounts; nothing is paid here.
  for (int i = 0; i < 3; ++i) {
    Engine::Text* t = Label(*frame, rewardNames[i], Top, {0, -380}, {900, 50}, FontSize::Body,
                            TextAnchor::MiddleCenter, i == 0 ? Palette::TextDim : Palette::Gold);
    t->SetText(bonus[i]);
    t->GetGameObject().SetActive(false);
    ui.starsReward[static_cast<size_t>(i)] = &t->GetGameObject();
  }
  // Unlike the cash and energy counters this one follows no stored key. The level controller
  // receives the text as LevelCompleteCash.
  Engine::Text* reward =
      Counter(*frame, "Reward", Top, {0, -470}, {420, 90}, Art::Cash, Palette::Gold, FontSize::Heading);
  ui.levelCompleteCash = reward;
  const Money money = MoneyRow(*frame, -580);
  ui.cashCompleted = money.cash;
  ui.energyCompleted = money.energy;
  auto* home = TextButton(*frame, "Home", Top, {-360, -730}, {340, MinTouch}, "HOME", Art::Home,
                          ButtonStyle::Secondary, keys ? "H" : "");
  Bind(home, static_cast<Gunward::UI::LevelPanel*>(completed), &Gunward::UI::LevelPanel::OnLoadHome);
  // Home from a won level: the menu opens on the mission list.
  home->onClick.AddListener([] {
    if (LevelCompleteB_UI* complete = LevelCompleteB_UI::instance.Get())
      complete->FromGameplay();
    else
      StoredKeys::InGame.Set(1);
  });
  AddKey(home, Engine::KeyCode::H);
  auto* replay = TextButton(*frame, "Replay", Top, {0, -730}, {340, MinTouch}, "REPLAY", Art::Replay,
                            ButtonStyle::Secondary, keys ? "R" : "");
  Bind(replay, static_cast<Gunward::UI::LevelPanel*>(completed), &Gunward::UI::LevelPanel::OnReplay);
  AddKey(replay, Engine::KeyCode::R);
  auto* next = TextButton(*frame, "Next", Top, {360, -730}, {340, MinTouch}, "NEXT", Art::Next,
                          ButtonStyle::Primary, keys ? "Enter" : "");
  // OnNext is Completed's own method, so the pointer and the method already agree and no cast is
  // needed.
  Bind(next, completed, &Gunward::UI::Completed::OnNext);
  AddKey(next, Engine::KeyCode::Return);
}

// Built last on the panel canvas with a fully opaque background, so it covers the other panels
// when shown. The bar's width is read from the component's own progressWidth, so changing that
// value resizes the bar and its label's path together.
void BuildDownloading(GameObject& canvas) {
  GameObject* root = Stretch(N::Downloading, canvas);
  AddImage(*root, "white", {0.03f, 0.04f, 0.06f, 1}, true)->preserveAspect = false;
  auto* loading = root->AddComponent<Gunward::UI::Downloading>();
  const float width = loading->progressWidth;
  Engine::Text* title =
      Label(*root, "Title", Centre, {0, 120}, {900, 90}, FontSize::Title, TextAnchor::MiddleCenter);
  title->SetText("LOADING");
  KeepClearOfMediumBanner(title->GetGameObject(), width + 8);
  loading->foreground = Bar(*root, "Bar", Centre, {0, -20}, {width + 8, 40}, Palette::Accent);
  loading->foreground.Get()->SetFillAmount(0);
  // Bar returns the fill image, so the clearance goes on its parent, the bar as a whole. The
  // title, bar and track are given the same width, to keep them treated alike and the label in
  // line with the bar.
  KeepClearOfMediumBanner(loading->foreground.Get()->GetTransform().Parent()->GetGameObject(), width + 8);
  // The label rides above the bar's fill, from its left end to its right.
  GameObject* track = Rect("Track", *root, Centre, {-width * 0.5f, 0}, {1, 1});
  KeepClearOfMediumBanner(*track, width + 8);
  GameObject* holder = Rect("Holder", *track, Centre, {0, 40}, {120, 50});
  loading->progressTextHolder = holder->AddComponent<Norvik::Core::Base>();
  Engine::Text* percent =
      Label(*holder, "Percent", Centre, {0, 0}, {120, 50}, FontSize::Body, TextAnchor::MiddleCenter);
  percent->SetText("0%");
  loading->progressText = percent->GetGameObject().AddComponent<Norvik::UI::BaseText>();
}

GameObject* BuildPanels(LevelInterface& ui, bool touch) {
  GameObject* canvas = CreateCanvas(N::Panels, 10);
  const bool keys = !touch;
  BuildPause(*canvas, ui, keys);
  BuildFinish(*canvas, ui, keys);
  BuildCompleted(*canvas, ui, keys);
  BuildDownloading(*canvas);
  return canvas;
}

}  // namespace

// May be called repeatedly: the static initialiser runs its body once per process, and later calls
// do nothing.
void RegisterInterfaceTemplates() {
  static const bool registered = [] {
    RegisterSprites();
    // Returns a factory, not an icon; each call of the factory makes a new object. The captures
    // are by value because the factory outlives this function, but the sprite name is a plain
    // pointer, so pass a constant that lives as long as the program.
    auto icon = [](const char* sprite, Engine::Color color, float side) {
      return [sprite, color, side]() -> GameObject* {
        GameObject* g = GameObject::Create("RadarIcon", true);
        g->SetLayer(Engine::LayerMask::UI);
        g->GetRectTransform()->SetSizeDelta({side, side});
        AddImage(*g, sprite, color, false);
        return g;
      };
    };
    Engine::Templates::Register(Gunward::UI::SoldierRadarIcon, icon(Art::BlipSoldier, Palette::Danger, 22));
    Engine::Templates::Register(Gunward::UI::ZombieRadarIcon,
                                icon(Art::BlipZombie, {0.75f, 0.95f, 0.3f, 1}, 22));
    Engine::Templates::Register(N::HitArrowTemplate, [] {
      GameObject* g = GameObject::Create("HitArrow", true);
      g->SetLayer(Engine::LayerMask::UI);
      g->GetRectTransform()->SetSizeDelta({360, 360});
      AddImage(*g, Art::HitArrow, {Palette::Danger.r, Palette::Danger.g, Palette::Danger.b, 0.9f}, false);
      g->AddComponent<Gunward::UI::HitMarkerFade>();
      return g;
    });
    return true;
  }();
  (void)registered;
}

// Templates come first, since HUD parts refer to them by name. Both canvases are switched on last,
// when everything below them is wired: StoredCountText, for one, reads its key in OnEnable. The
// result holds references for ConnectLevelInterface to pass on.
LevelInterface BuildLevelInterface(bool touch) {
  RegisterInterfaceTemplates();
  LevelInterface ui;
  GameObject* hud = BuildHud(ui, touch);
  GameObject* panels = BuildPanels(ui, touch);
  for (GameObject* canvas : {hud, panels}) {
    canvas->AddComponent<Norvik::UI::CanvasManager>();
    canvas->SetActive(true);
  }
  ui.hud = hud;
  ui.panels = panels;
  return ui;
}

// The three targets are independent. The enemy counter is connected even without a controller, and
// a missing controls root skips just the group list. The gameplay scene calls this while the
// controller's object is still inactive, so the controller has its fields before it starts.
void ConnectLevelInterface(const LevelInterface& ui, SpawnController* spawn, Gunward::EnemyCheck* check,
                           GameObject* controlsRoot) {
  if (check) check->TotalEnemyLeft = ui.enemiesLeft;
  if (!spawn) return;
  spawn->LevelCompletePanel = ui.completedPanel;
  spawn->LevelCompleteCash = ui.levelCompleteCash;
  spawn->Stars = ui.stars;
  spawn->StarsReward = ui.starsReward;
  spawn->DoneText = ui.doneText;
  spawn->NextText = ui.nextText;
  spawn->CashPause = ui.cashPause;
  spawn->EnergyPause = ui.energyPause;
  spawn->CashFailed = ui.cashFailed;
  spawn->EnergyFailed = ui.energyFailed;
  spawn->CashCompleted = ui.cashCompleted;
  spawn->EnergyCompleted = ui.energyCompleted;
  spawn->GrenadeCounter = ui.grenades;
  spawn->HealthKit = ui.healthKits;
  spawn->GameplayPlyerName = ui.playerName;
  spawn->HeadShotCounter = ui.headShots;
  spawn->Damage = ui.damage;
  if (!controlsRoot) return;
  // Empty groups are skipped without leaving a hole, and the controls take the next free place.
  // With the six groups BuildHud fills, they land in 0 to 5 and the controls in 6; with one group
  // gone, later ones move up and the controls take 5. The size checks drop whatever does not fit.
  size_t n = 0;
  for (const auto& g : ui.groups)
    if (g.Get() && n < spawn->UI_Component.size()) spawn->UI_Component[n++] = g;
  if (GameObject* controls = controlsRoot)
    if (n < spawn->UI_Component.size()) spawn->UI_Component[n++] = controls;
}

}  // namespace Content
