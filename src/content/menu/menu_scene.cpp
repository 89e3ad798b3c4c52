// The home scene: its 3D stage (camera, light, the weapon stand) and the interface of the menu.
#include "content/menu/menu_scene.h"

#include "ads/admob_ads.h"
#include "ads/rewarded_video_ads.h"
#include "content/controls/control_widgets.h"
#include "content/interface/banner_clearance.h"
#include "content/interface/interface_kit.h"
#include "content/loadout/weapon_dressing.h"
#include "content/menu/menu_effects.h"
#include "content/play/play_services.h"
#include "content/weapons/weapon_catalogue.h"
#include "core/events.h"
#include "core/ui/base_button.h"
#include "core/ui/canvas_element.h"
#include "levels/level_locker_ui.h"
#include "menu/daily_reward_manager.h"
#include "menu/main_menu_manager.h"
#include "menu/menu_helpers.h"
#include "menu/menu_panels.h"
#include "menu/name_editor.h"
#include "menu/rater.h"
#include "menu/reward_handler.h"
#include "menu/share_network.h"
#include "menu/shop_catalogue.h"
#include "menu/spin_wheel.h"
#include "menu/weapon_shop.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "progress/menu_sound_manager.h"

#include <cmath>
#include <functional>
#include <string>

namespace Content {
namespace {

using namespace Interface;
using Controls::AddImage;
using Controls::Rect;
using Controls::Stretch;
using Engine::Color;
using Engine::GameObject;
using Engine::Handle;
using Engine::TextAnchor;
using Engine::Vec2;
using Engine::Vec3;
using BB = Norvik::UI::BaseButton;
namespace Menu = Gunward::UI::Menu;

// Click bindings through handles, so a button never reaches a component that has gone.
template <class C>
std::function<void()> Call(C* target, void (C::*method)()) {
  // The handle is made now and resolved at each click; once the target is gone, Get() gives null
  // and the click does nothing.
  Handle<C> h(target);
  return [h, method] {
    if (C* c = h.Get()) (c->*method)();
  };
}

// Looks the manager up at click time through Instance, so the binding holds no manager of its own
// and a click while there is none is ignored.
std::function<void()> OnManager(void (MainMenuManager::*method)()) {
  return [method] {
    if (MainMenuManager* m = MainMenuManager::Instance.Get()) (m->*method)();
  };
}

// The handle is built from the pointer as it is at this call, so the object has to exist before
// the function is made; a pointer filled in later is not picked up.
std::function<void()> SetActiveFn(GameObject* object, bool active) {
  Handle<GameObject> h(object);
  return [h, active] {
    if (GameObject* g = h.Get()) g->SetActive(active);
  };
}

// TextButton plus its first click listener. An empty onClick is allowed and adds nothing, for
// buttons that are bound later; the button is returned so that callers can chain further listeners
// or components onto it.
BB* Button(GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
           std::string_view label, const char* icon, ButtonStyle style, std::function<void()> onClick,
           std::string_view key = {}) {
  BB* b = TextButton(parent, name, anchor, position, size, label, icon, style, key);
  if (onClick) b->onClick.AddListener(std::move(onClick));
  return b;
}

// A label with its text set in one call. The defaults (centred, bold, the normal text colour) suit
// headings and values; the quieter lines of the menu pass TextDim and switch bold off.
Engine::Text* Text(GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                   float fontSize, std::string text, Color color = Palette::Text,
                   TextAnchor align = TextAnchor::MiddleCenter, bool bold = true) {
  Engine::Text* t = Label(parent, name, anchor, position, size, fontSize, align, color, bold);
  t->SetText(std::move(text));
  return t;
}

GameObject* Icon(GameObject& parent, const char* name, const char* sprite, Vec2 anchor, Vec2 position,
                 float side, Color color) {
  GameObject* g = Rect(name, parent, anchor, position, {side, side});
  AddImage(*g, sprite, color, false);
  return g;
}

// A dimmed full-screen page with a framed panel, its close button on the frame's corner. The page
// starts hidden; the returned frame holds the content.
struct Page {
  GameObject* root = nullptr;
  GameObject* frame = nullptr;
};

// With closable false the page has no corner button and has to be left through the buttons in its
// frame, as the welcome, exit and shortfall pages are. The page is hidden as the last step, so
// callers fill the frame of an inactive page.
Page MakePage(GameObject& canvas, const char* name, Vec2 size, std::string_view title, bool closable = true) {
  Page p;
  p.root = Stretch(name, canvas);
  Backdrop(*p.root);
  p.frame = Frame(*p.root, "Frame", size, title);
  if (closable)
    Button(*p.frame, "Close", {1, 1}, {-70, -70}, {MinTouch, MinTouch}, "", "close", ButtonStyle::Danger,
           SetActiveFn(p.root, false));
  p.root->SetActive(false);
  return p;
}

// A short notice across the top of the screen.
GameObject* Toast(GameObject& canvas, const char* name, const char* icon, std::string text, Color color) {
  // The width is shared out around the centre: the icon covers -510 to -430 and the text, 940 wide
  // and moved 50 to the right, starts at -420, which leaves 10 units between them. Changing the
  // icon's size or the text's width has to respect that.
  GameObject* g = Rect(name, canvas, {0.5f, 1}, {0, -250}, {1100, 130});
  Controls::AddImage(*g, Art::Chip, {0.05f, 0.06f, 0.08f, 0.94f}, false)->type = Engine::ImageType::Sliced;
  Icon(*g, "Icon", icon, {0, 0.5f}, {80, 0}, 80, color);
  Text(*g, "Text", {0.5f, 0.5f}, {50, 0}, {940, 120}, FontSize::Body, std::move(text));
  g->SetActive(false);
  return g;
}

// A reward effect: icons bursting out of the centre with a line of text, for 3 seconds.
GameObject* Burst(GameObject& canvas, const char* name,
                  std::initializer_list<std::pair<const char*, Color>> kinds, std::string text) {
  // Building and playing are separate: the pieces are made once and the object is hidden, and each
  // later activation runs RewardBurst::OnEnable, which starts the movement from the centre again.
  GameObject* g = Stretch(name, canvas);
  auto* burst = g->AddComponent<MenuScene::RewardBurst>();
  int i = 0;
  for (int k = 0; k < 14; ++k)
    for (const auto& [sprite, color] : kinds) {
      // Caps the burst at 14 pieces whatever the number of kinds, taking the kinds in turn so that
      // they mix around the ring. One kind gives 14 of it, two give 7 each, and three give 5, 5
      // and 4, the break falling in the fifth round.
      if (i++ >= 14) break;
      burst->pieces.push_back(Icon(*g, "Piece", sprite, {0.5f, 0.55f}, {0, 0}, 92, color));
    }
  // Added after the pieces, so the line is drawn over the icons that fly out from behind it.
  Text(*g, "Text", {0.5f, 0.55f}, {0, 0}, {1000, 120}, FontSize::Title, std::move(text), Palette::Gold);
  g->SetActive(false);
  return g;
}

// An on/off slider for settings: track, fill and handle.
Engine::Slider* MakeSlider(GameObject& parent, const char* name, Vec2 position, float width, float min,
                           float max) {
  GameObject* g = Rect(name, parent, {0.5f, 1}, position, {width, 80});
  // Fully transparent, but it takes touches: the finger can hit the whole 80-unit strip although
  // the visible track is 22 high.
  AddImage(*g, nullptr, {0, 0, 0, 0}, true);
  GameObject* track = Rect("Track", *g, {0.5f, 0.5f}, {0, 0}, {width, 22});
  Controls::AddImage(*track, Art::Chip, {0, 0, 0, 0.55f}, false)->type = Engine::ImageType::Sliced;
  GameObject* fillArea = Rect("FillArea", *g, {0.5f, 0.5f}, {0, 0}, {width, 22});
  // Starts with no width; the slider stretches it from the left end of FillArea according to its
  // value.
  GameObject* fill = Rect("Fill", *fillArea, {0, 0.5f}, {0, 0}, {0, 22});
  Controls::AddImage(*fill, Art::Chip, Palette::Accent, false)->type = Engine::ImageType::Sliced;
  // The handle's area has the full width of the track and the handle is 64 wide, so at either end
  // of the range it can stick out by 32 units. Places that are short of room, such as the loading
  // screen, must allow for that.
  GameObject* handleArea = Rect("HandleArea", *g, {0.5f, 0.5f}, {0, 0}, {width, 80});
  GameObject* handle = Rect("Handle", *handleArea, {0, 0.5f}, {0, 0}, {64, 64});
  AddImage(*handle, "circle", Palette::Text, false);
  auto* s = g->AddComponent<Engine::Slider>();
  s->fillRect = fill;
  s->handleRect = handle;
  s->SetMinValue(min);
  s->SetMaxValue(max);
  return s;
}

// The 3D stage behind the menu: a dark studio with the weapon stand in the middle.
struct Stage {
  // Carries the result of BuildStage over to BuildInterface. Both arrays are indexed by catalogue
  // index, so models[i] and dressing[i] belong to Shop::Weapons[i].
  GameObject* root = nullptr;
  GameObject* turntable = nullptr;
  std::array<Content::WeaponDressing, Shop::WeaponCount> dressing;
  std::array<GameObject*, Shop::WeaponCount> models{};
};

Stage BuildStage() {
  Stage s;
  // The render settings are shared by the whole engine. Resetting them first means a field not set
  // below has its default and not the value another scene gave it.
  Engine::RenderSettings::Reset();
  Engine::RenderSettings& rs = Engine::RenderSettings::Current();
  // A studio dark at the top and lighter behind the stand, so the mostly black steel and polymer
  // of the weapons stands out against it rather than melting into the dark.
  rs.fog = true;
  rs.fogColor = {0.16f, 0.2f, 0.26f, 1};
  rs.fogDensity = 0.05f;
  rs.skyTop = {0.04f, 0.05f, 0.09f, 1};
  rs.skyHorizon = {0.26f, 0.32f, 0.4f, 1};
  rs.skyGround = {0.08f, 0.09f, 0.11f, 1};
  // A size of zero leaves the sun's disc out of the sky; the stage is still lit by the Sun light
  // below.
  rs.sunDiscSize = 0;
  rs.ambientSky = {0.55f, 0.6f, 0.7f, 1};
  rs.ambientIntensity = 1.5f;
  rs.exposure = 1.25f;
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->GetTransform().SetPosition({0, 1.3f, -1.75f});
  // Tilted 8 degrees down from 1.75 in front of the stand: 1.75 × tan 8° is about 0.25, so the
  // middle of the view crosses the stand's axis at about 1.05, just above the turntable at 1.0.
  // Moving the camera or the turntable alone puts the weapon off centre.
  cam->GetTransform().SetEulerAngles({8, 0, 0});
  auto* camera = cam->AddComponent<Engine::Camera>();
  camera->fieldOfView = 40;
  cam->AddComponent<Engine::AudioListener>();
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({35, 25, 0});
  sun->AddComponent<Engine::Light>()->intensity = 1.35f;

  s.root = GameObject::Create("WeaponStand");
  auto floor = std::make_shared<Engine::Material>(
      Color{0.16f, 0.18f, 0.21f}, Engine::TextureGen::Surface(Engine::SurfaceKind::Concrete, 128, 3));
  floor->textureScale = {6, 6};
  GameObject* ground = GameObject::Create("Floor");
  ground->GetTransform().SetParent(&s.root->GetTransform(), false);
  ground->AddComponent<Engine::MeshRenderer>(Engine::Meshes::Box({12, 0.1f, 12}, {0.5f, 0.5f}), floor);
  // The slab is 0.1 thick, so half of that below zero puts its top at height 0, where the plinth
  // stands.
  ground->GetTransform().SetLocalPosition({0, -0.05f, 2});
  auto plinth = std::make_shared<Engine::Material>(Color{0.10f, 0.11f, 0.13f});
  plinth->specular = 0.6f;
  GameObject* stand = GameObject::Create("Plinth");
  stand->GetTransform().SetParent(&s.root->GetTransform(), false);
  // Half the plinth's height of 0.6: it reaches from the floor at 0 to 0.6, below the turntable at
  // 1.0.
  stand->GetTransform().SetLocalPosition({0, 0.3f, 0});
  stand->AddComponent<Engine::MeshRenderer>(Engine::Meshes::Cylinder(0.55f, 0.6f, 32), plinth);
  auto rim = std::make_shared<Engine::Material>(Palette::Accent);
  GameObject* ring = GameObject::Create("Rim");
  ring->GetTransform().SetParent(&s.root->GetTransform(), false);
  // The rim is 0.02 high and so covers 0.575 to 0.595, just under the plinth's top edge. Its
  // radius is 0.02 larger than the plinth's; with an equal one the two side surfaces would
  // coincide and flicker.
  ring->GetTransform().SetLocalPosition({0, 0.585f, 0});
  ring->AddComponent<Engine::MeshRenderer>(Engine::Meshes::Cylinder(0.57f, 0.02f, 32), rim);

  s.turntable = GameObject::Create("Turntable");
  s.turntable->GetTransform().SetParent(&s.root->GetTransform(), false);
  s.turntable->GetTransform().SetLocalPosition({0, 1.0f, 0});
  // The longest rifles turning on the stand stay between the armoury grid and the info card.
  s.turntable->GetTransform().SetLocalScale(Engine::Vec3(0.72f));
  auto* rotator = s.turntable->AddComponent<WheelRotator>();
  // The rotator turns the objects in its list, so the turntable is listed in its own component.
  // The models are its children and turn with it, whichever of them is shown.
  rotator->wheels.push_back(s.turntable);
  rotator->speed = 0.6f;
  rotator->direction = {0, 1, 0};
  for (int i = 0; i < Shop::WeaponCount; ++i) {
    GameObject& model = *BuildWeaponModel(i, &s.turntable->GetTransform());
    model.SetTag(Shop::Weapons[static_cast<size_t>(i)].tag);
    model.GetTransform().SetLocalEulerAngles({0, 90, 0});
    model.GetTransform().SetLocalPosition({0.1f, 0, 0});
    // Each model is dressed once, here. The shop receives the scope groups and both materials from
    // this array and changes a weapon's look by switching between them, without building anything
    // again.
    s.dressing[static_cast<size_t>(i)] = DressWeapon(model, i);
    s.models[static_cast<size_t>(i)] = &model;
    // The models stand in the same place, so one at a time may be active; the start is weapon 0,
    // like the info cards in BuildInterface.
    model.SetActive(i == 0);
  }
  return s;
}

// Shows the info card of whichever shop model is shown.
class InfoFollowsModel : public Engine::Component {
 public:
  Handle<Menu::WeaponChoose> shop;
  Handle<WeaponManager> manager;
  // Acts when the index changes and not on every frame. shown_ starts at -1, so the first run with
  // index 0 counts as a change and shows the first card. An index outside the catalogue is ignored
  // and leaves the last card standing.
  void Update() override {
    Menu::WeaponChoose* s = shop.Get();
    WeaponManager* m = manager.Get();
    if (!s || !m || s->weaponIndex == shown_ || s->weaponIndex < 0 || s->weaponIndex >= Shop::WeaponCount)
      return;
    shown_ = s->weaponIndex;
    m->ShowWeaponInfo(m->AllWeaponsInfo[static_cast<size_t>(shown_)]);
    m->ShowWeaponButtonGlow(m->WeaponButtons[static_cast<size_t>(shown_)]);
  }

 private:
  int shown_ = -1;
};

// Writes "OWNED" or the price on each weapon tile of the shop.
class TilePrices : public Engine::Component {
 public:
  std::array<Handle<Engine::Text>, Shop::WeaponCount> labels;
  // Ownership is polled each frame, so a purchase shows on the tile without anyone telling it. The
  // text is compared first and set when it differs, which spares the label needless changes.
  void Update() override {
    for (int i = 0; i < Shop::WeaponCount; ++i) {
      Engine::Text* t = labels[static_cast<size_t>(i)].Get();
      if (!t) continue;
      const std::string v =
          Shop::IsOwned(i) ? "OWNED" : std::to_string(Shop::Weapons[static_cast<size_t>(i)].price);
      if (t->GetText() != v) t->SetText(v);
    }
  }
};

// Writes ON or OFF on a toggle.
class ToggleLabel : public Engine::Component {
 public:
  Handle<Engine::Toggle> toggle;
  Handle<Engine::Text> text;
  void Update() override {
    Engine::Toggle* t = toggle.Get();
    Engine::Text* l = text.Get();
    if (!t || !l) return;
    const char* v = t->IsOn() ? "ON" : "OFF";
    // The text doubles as the memory of the last state: word and colour are changed together when
    // the word no longer fits the toggle, and left alone otherwise.
    if (l->GetText() != v) {
      l->SetText(v);
      l->color = t->IsOn() ? Palette::AccentDark : Palette::TextDim;
    }
  }
};

// Shows another label's text.
class MirrorText : public Engine::Component {
 public:
  Handle<Engine::Text> source, target;
  void Update() override {
    Engine::Text* s = source.Get();
    Engine::Text* t = target.Get();
    // Copies in one direction, from source to target, and does nothing while either label is
    // missing.
    if (s && t && s->GetText() != t->GetText()) t->SetText(s->GetText());
  }
};

// One name per map in story order, five missions to each; the location card and the mission list
// both index this array.
constexpr const char* MapNames[4] = {"OLD TOWN", "HARBOUR", "DESERT BASE", "FOREST CAMP"};

// Builds the canvas from back to front: later children are drawn over earlier ones, so the pages
// come after the panels, and the loading screen, notices and effects at the end. The managers are
// made on the way and their fields filled as the controls they need appear, so moving a section
// can leave a pointer unset for those after it. It needs a stage whose models and dressing are
// complete.
void BuildInterface(Stage& stage) {
  GameObject* canvas = CreateCanvas("Canvas", 0);

  // The manager lives on its own object with the menu music's source.
  GameObject* managerObject = GameObject::Create("MainMenuManager");
  // The audio source goes onto the object before the manager, so it is already there when
  // MainMenuManager is added.
  auto* music = managerObject->AddComponent<Engine::AudioSource>();
  music->SetVolume(0.55f);
  auto* m = managerObject->AddComponent<MainMenuManager>();

  // ---- Main panel -------------------------------------------------------------------------
  GameObject* mainObj = Stretch("Menu", *canvas);
  auto* mainPanel = mainObj->AddComponent<Menu::Menu>();
  Text(*mainObj, "Title", {0, 1}, {440, -230}, {800, 140}, 118, "GUNWARD", Palette::Accent);
  Text(*mainObj, "Subtitle", {0, 1}, {440, -320}, {800, 60}, FontSize::Body, "STORY MISSIONS",
       Palette::TextDim);
  // The weapon shop's panel hides the menu's bottom banner; going back to the main panel shows it.
  BB* play = Button(*mainObj, "Play", {1, 0}, {-300, 150}, {480, 190}, "PLAY", Art::Resume,
                    ButtonStyle::Primary, Call(mainPanel, &Menu::Menu::OnPlay), "Enter");
  play->onClick.AddListener(OnManager(&MainMenuManager::AWeaponPanelShowing));
  // The "Enter" text passed to Button and this key code are set separately; changing the key means
  // changing both.
  play->GetGameObject().AddComponent<KeyShortcut>()->keyCode = Engine::KeyCode::Return;
  struct Side {
    const char* name;
    const char* label;
    const char* icon;
    std::function<void()> click;
  };
  // Set as the pages are built and read at the end of the function, where the opening buttons get
  // their listeners. Binding here would put a null into the handle that SetActiveFn makes.
  GameObject* spinPage = nullptr;
  GameObject* dailyPage = nullptr;
  GameObject* profilePage = nullptr;
  // Filled in below once the pages exist.
  std::vector<std::pair<BB*, GameObject**>> pageButtons;
  // The side buttons stand clear of the bottom-left banner the menu shows (320 × 50 dp: 131 units
  // high on a landscape phone, 70 on a tablet).
  const float firstRow = 150 + MinTouch * 0.5f;
  // Lays the side buttons out on a grid of rows counted upwards and columns counted to the right.
  // Column 0 is centred at Margin + 190, half a button in from the margin, and column 1 is 380 +
  // Gap further on. The caller adds the click.
  auto side = [&](const char* name, const char* label, const char* icon, int row, int column) {
    return TextButton(*mainObj, name, {0, 0},
                      {Margin + 190 + column * (380 + Gap), firstRow + row * (MinTouch + Gap)},
                      {380, MinTouch}, label, icon, ButtonStyle::Secondary);
  };
  BB* shopButton = side("Shop", "STORE", Art::Cash, 2, 0);
  shopButton->onClick.AddListener(OnManager(&MainMenuManager::ShowStorePanel));
  BB* dailyButton = side("Daily", "DAILY", "gift", 1, 0);
  BB* spinButton = side("Spin", "SPIN", "star", 0, 0);
  BB* settingsButton = side("Settings", "SETTINGS", "gear", 2, 1);
  settingsButton->onClick.AddListener(Call(mainPanel, &Menu::Menu::OnSettings));
  BB* shareButton = side("Share", "SHARE", "share", 1, 1);
  BB* rateButton = side("Rate", "RATE US", "star_outline", 0, 1);
  Button(*mainObj, "Exit", {1, 1}, {-Margin - 110, -290}, {220, MinTouch}, "EXIT", nullptr,
         ButtonStyle::Danger, OnManager(&MainMenuManager::ShowExitePanel));
  Button(*mainObj, "MoreGames", {1, 0}, {-300, 380}, {480, MinTouch}, "MORE GAMES", "play",
         ButtonStyle::Secondary, OnManager(&MainMenuManager::MoreByUSLink));
  // Cross-promotion cards, one shown at a time.
  const char* promo[3] = {"RALLY STORM", "SKY SQUAD", "ZOMBIE SIEGE"};
  for (int i = 0; i < 3; ++i) {
    GameObject* card = Rect("AdImage", *mainObj, {1, 1}, {-Margin - 250, -480}, {500, MinTouch});
    Controls::AddImage(*card, Art::Button, {0.18f, 0.22f, 0.35f, 0.95f}, true)->type =
        Engine::ImageType::Sliced;
    Icon(*card, "Icon", i == 1 ? "star" : "play", {0, 0.5f}, {70, 0}, 70, Palette::Gold);
    Text(*card, "Name", {0.5f, 0.5f}, {40, 12}, {380, 60}, FontSize::Body, promo[i]);
    Text(*card, "Hint", {0.5f, 0.5f}, {40, -34}, {380, 40}, FontSize::Small, "NEW GAME - TRY IT",
         Palette::TextDim, TextAnchor::MiddleCenter, false);
    auto* b = card->AddComponent<Norvik::UI::ButtonScale>();
    b->onClick.AddListener(OnManager(i == 0 ? &MainMenuManager::Ad1 : &MainMenuManager::Ad2));
    // The three cards lie on the same spot, so just the first starts active; the manager gets all
    // of them through AdImages to change which one shows.
    card->SetActive(i == 0);
    m->AdImages[static_cast<size_t>(i)] = card;
  }
  // Rotating tips under the title.
  auto* tips = mainObj->AddComponent<Text_Managers>();
  const char* tipTexts[5] = {"Headshots count double towards your profile",
                             "Claim a reward every day in DAILY", "A free spin returns every 12 hours",
                             "Scopes and skins are in the weapon shop",
                             "Each mission costs 5 energy and pays it back"};
  for (int i = 0; i < 5; ++i) {
    Engine::Text* t = Text(*mainObj, "Tip", {0, 1}, {440, -384}, {820, 50}, FontSize::Small, tipTexts[i],
                           Palette::TextDim, TextAnchor::MiddleCenter, false);
    // The five tips share one position as well; a second active one would be printed over the
    // first.
    t->GetGameObject().SetActive(i == 0);
    tips->Text[static_cast<size_t>(i)] = &t->GetGameObject();
  }

  // ---- Top bar: profile and currencies ---------------------------------------------------
  GameObject* top = Stretch("TopBar", *canvas);
  GameObject* profileChip = Rect("Profile", *top, {0, 1}, {Margin + 200, -Margin - 60}, {400, 120});
  Controls::AddImage(*profileChip, Art::Chip, Palette::Glass, true)->type = Engine::ImageType::Sliced;
  Icon(*profileChip, "Avatar", "heart", {0, 0.5f}, {62, 0}, 72, Palette::Accent);
  Engine::Text* nameMenu = Text(*profileChip, "Name", {0, 0.5f}, {250, 18}, {290, 56}, FontSize::Body, "none",
                                Palette::Text, TextAnchor::MiddleLeft);
  Text(*profileChip, "LevelLabel", {0, 0.5f}, {200, -30}, {200, 40}, FontSize::Small, "LEVEL",
       Palette::TextDim, TextAnchor::MiddleLeft, false);
  m->PlayerLevel = Text(*profileChip, "Level", {0, 0.5f}, {360, -30}, {120, 40}, FontSize::Small, "0",
                        Palette::Gold, TextAnchor::MiddleLeft);
  // The chip is made into a button here but gets its click at the end of the function, once the
  // profile page exists.
  auto* profileButton = profileChip->AddComponent<Norvik::UI::ButtonScale>();
  const float counterW = 300;
  // Places a currency chip counted from the right edge: slot 0 is centred at -Margin - 150 and
  // each further slot lies 300 + Gap to its left, so Energy is rightmost and Cash leftmost. It
  // returns the number's label, which the manager keeps and writes to.
  auto counter = [&](const char* name, const char* icon, Color c, int slot) {
    const float x = -Margin - counterW * 0.5f - slot * (counterW + Gap);
    Engine::Text* t = Counter(*top, name, {1, 1}, {x, -Margin - 60}, {counterW, 110}, icon, c);
    // Counter returns its label, and the chip is reached as the label's parent. This relies on
    // Counter putting the label directly under the chip; with another level between them the plus
    // sign and the touch area would land on the wrong object.
    GameObject* chip = &t->GetGameObject().GetTransform().Parent()->GetGameObject();
    Text(*chip, "Plus", {1, 0.5f}, {-36, 0}, {50, 90}, FontSize::Heading, "+", Palette::Accent);
    // The whole chip opens the store; its touch area is a full button high.
    GameObject* hit = Rect("Open", *chip, {0.5f, 0.5f}, {0, 0}, {counterW, MinTouch});
    AddImage(*hit, nullptr, {1, 1, 1, 0}, true);
    auto* b = hit->AddComponent<Norvik::UI::ButtonScale>();
    // The button sits on an invisible rectangle, so it is pointed at the chip's image, the part
    // the player can see.
    b->target = chip->GetComponent<Engine::Image>();
    b->onClick.AddListener(OnManager(&MainMenuManager::ShowStorePanel));
    return t;
  };
  m->EnergyText = counter("Energy", Art::Energy, Palette::Energy, 0);
  m->GoldText = counter("Gold", "gem", Palette::Gold, 1);
  m->CashText = counter("Cash", Art::Cash, Palette::Cash, 2);

  // ---- Weapon shop ------------------------------------------------------------------------
  GameObject* shopObj = Stretch("WeaponChoose", *canvas);
  auto* shop = shopObj->AddComponent<Menu::WeaponChoose>();
  auto* weaponManager = shopObj->AddComponent<WeaponManager>();
  auto* skins = GameObject::Create("WeaponSkinManager")->AddComponent<WeaponSkinManager>();
  // Ties the turntable to the shop panel: it is switched on and off with the panel, and the weapon
  // models and their optics go with it because they hang below it.
  shopObj->AddComponent<MenuScene::ActiveWith>()->other = stage.turntable;
  auto* follower = shopObj->AddComponent<InfoFollowsModel>();
  // The follower needs both handles; without either its Update returns early and no card is
  // changed.
  follower->shop = shop;
  follower->manager = weaponManager;
  auto* prices = shopObj->AddComponent<TilePrices>();
  Text(*shopObj, "Heading", {0, 1}, {Margin + 330, -220}, {660, 80}, FontSize::Heading, "ARMORY",
       Palette::Accent, TextAnchor::MiddleLeft);
  shop->infoText = Text(*shopObj, "Shown", {0.5f, 1}, {0, -230}, {520, 90}, FontSize::Title, "MP5");
  for (int i = 0; i < Shop::WeaponCount; ++i) {
    const Shop::WeaponEntry& w = Shop::Weapons[static_cast<size_t>(i)];
    // Three tiles to a row with 14 units between them: weapon 4 goes to column 1 (4 % 3) of row 1
    // (4 / 3), so its x is Margin + 100 + 214. The rows run downwards from -330 below the top
    // edge.
    const float x = Margin + 100 + static_cast<float>(i % 3) * (200 + 14);
    const float y = -330 - static_cast<float>(i / 3) * (MinTouch + 14);
    BB* tile =
        TextButton(*shopObj, w.tag, {0, 1}, {x, y}, {200, MinTouch}, "", nullptr, ButtonStyle::Secondary);
    GameObject* look = &tile->GetGameObject();
    GameObject* glow = Rect("Glow", *look, {0.5f, 0.5f}, {0, 0}, {206, MinTouch + 6});
    Controls::AddImage(*glow, Art::ButtonEdge, Palette::Accent, false)->type = Engine::ImageType::Sliced;
    glow->SetActive(false);
    // The shop and the weapon manager are given the same glow object, so whatever one of them does
    // to it the other finds as well.
    weaponManager->WeaponButtons[static_cast<size_t>(i)] = glow;
    shop->SelectedGlow[static_cast<size_t>(i)] = glow;
    GameObject* sil = Rect("Silhouette", *look, {0.5f, 0.5f}, {0, 22}, {170, 68});
    AddImage(*sil, WeaponSilhouette(w.tag).c_str(), Palette::Text, false);
    Text(*look, "Name", {0.5f, 0}, {0, 46}, {190, 36}, FontSize::Small, w.tag, Palette::Text);
    // Left empty here; TilePrices fills it with the price or OWNED on its next Update.
    prices->labels[static_cast<size_t>(i)] = Text(*look, "Price", {0.5f, 0}, {0, 16}, {190, 30}, 24, "",
                                                  Palette::Cash, TextAnchor::MiddleCenter, false);
    Handle<Menu::WeaponChoose> hs(shop);
    Handle<InfoFollowsModel> hf(follower);
    tile->onClick.AddListener([hs, hf, i] {
      // Select has to come before the follower's Update, which reads the shop's weaponIndex to
      // find the card to show. Called the other way round it would compare the old index and
      // change nothing.
      if (auto* s = hs.Get()) s->Select(i);
      if (auto* f = hf.Get()) f->Update();  // the weapon's card at once, not a frame later
    });
  }
  // Info cards: one per weapon, with its price or buy button, scope choice and skin.
  for (int i = 0; i < Shop::WeaponCount; ++i) {
    const Shop::WeaponEntry& w = Shop::Weapons[static_cast<size_t>(i)];
    // The shop's table and the weapon catalogue are read with the same index, so both must list
    // the weapons in the same order, or a card would show another weapon's figures.
    const WeaponStats& stats = WeaponCatalogue()[static_cast<size_t>(i)];
    GameObject* card =
        Rect(("Info_" + std::string(w.tag)).c_str(), *shopObj, {1, 0.5f}, {-Margin - 260, 30}, {520, 700});
    Controls::AddImage(*card, Art::Frame, Palette::Frame, true)->type = Engine::ImageType::Sliced;
    Text(*card, "Name", {0.5f, 1}, {0, -50}, {480, 70}, FontSize::Heading, w.tag, Palette::Accent);
    // The cast cuts the fraction off rather than rounding: a damage of 34.7 would read 34.
    const std::string figures = "DAMAGE " + std::to_string(static_cast<int>(stats.damage)) + "   MAG " +
                                std::to_string(stats.magCapacity);
    Text(*card, "Figures", {0.5f, 1}, {0, -100}, {480, 40}, FontSize::Small, figures, Palette::TextDim,
         TextAnchor::MiddleCenter, false);
    // Scope choice.
    if (w.scopeKey) {
      Text(*card, "ScopeLabel", {0.5f, 1}, {0, -148}, {480, 36}, FontSize::Small, "SCOPE", Palette::TextDim);
      std::array<Handle<GameObject>, 2> glows;
      for (int c = 0; c < 2; ++c) {
        Handle<WeaponManager> hm(weaponManager);
        // Choice 0 sits at x = -120 and choice 1 at 120. The click captures i and c by value,
        // since the loop variables are gone by the time it runs.
        BB* b = Button(*card, c == 0 ? "Scope0" : "Scope1", {0.5f, 1}, {-120.0f + 240.0f * c, -244},
                       {220, MinTouch}, c == 0 ? w.scope0 : w.scope1, nullptr, ButtonStyle::Secondary,
                       [hm, i, c] {
                         if (auto* x = hm.Get()) x->SetScope(i, c);
                       });
        GameObject* g = Rect("Glow", b->GetGameObject(), {0.5f, 0.5f}, {0, 0}, {226, MinTouch + 6});
        Controls::AddImage(*g, Art::ButtonEdge, Palette::Accent, false)->type = Engine::ImageType::Sliced;
        glows[static_cast<size_t>(c)] = g;
      }
      const auto& d = stage.dressing[static_cast<size_t>(i)];
      // The weapon manager has a separate pair of fields for each weapon with a scope choice,
      // hence a case per index. Any index not listed goes to the default and fills the AWM fields,
      // so another weapon given a scopeKey needs its own case, or it and the AWM would overwrite
      // each other.
      switch (i) {
        case 1:
          weaponManager->AK47Scopes = d.scopes, weaponManager->AK47Glow = glows;
          break;
        case 2:
          weaponManager->ScarL = d.scopes, weaponManager->ScarLGlow = glows;
          break;
        case 4:
          weaponManager->CS805 = d.scopes, weaponManager->CS805Glow = glows;
          break;
        case 5:
          weaponManager->AS50 = d.scopes, weaponManager->AS50Glow = glows;
          break;
        case 6:
          weaponManager->MSR = d.scopes, weaponManager->MSRGlow = glows;
          break;
        case 7:
          weaponManager->M24 = d.scopes, weaponManager->M24Glow = glows;
          break;
        default:
          weaponManager->AWM = d.scopes, weaponManager->AWMGlow = glows;
          break;
      }
    } else {
      Text(*card, "NoScope", {0.5f, 1}, {0, -244}, {480, 44}, FontSize::Small, "FIXED SIGHT",
           Palette::TextDim);
    }
    // Skin: standard or skin, with the skin's price until it is owned.
    Text(*card, "SkinLabel", {0.5f, 1}, {0, -346}, {480, 36}, FontSize::Small, "FINISH", Palette::TextDim);
    Handle<WeaponSkinManager> hk(skins);
    BB* standard = Button(*card, "Standard", {0.5f, 1}, {-120, -440}, {220, MinTouch}, "BASIC", nullptr,
                          ButtonStyle::Secondary, [hk, i] {
                            if (auto* x = hk.Get()) x->SwitchOff(i);
                          });
    // The limit of 5 is the one SkinColour uses in weapon_dressing.cpp to choose between the two
    // colours; the button's word and the colour on the model agree as long as both change
    // together.
    BB* skin = Button(*card, "Skin", {0.5f, 1}, {120, -440}, {220, MinTouch}, i >= 5 ? "GOLD" : "CAMO",
                      nullptr, ButtonStyle::Secondary, [hk, i] {
                        if (auto* x = hk.Get()) x->BuyOrSwitchOn(i);
                      });
    for (int c = 0; c < 2; ++c) {
      GameObject* owner = c == 0 ? &standard->GetGameObject() : &skin->GetGameObject();
      GameObject* g = Rect("Glow", *owner, {0.5f, 0.5f}, {0, 0}, {226, MinTouch + 6});
      Controls::AddImage(*g, Art::ButtonEdge, Palette::Accent, false)->type = Engine::ImageType::Sliced;
      // Slot 0 frames the standard finish and slot 1 the skin.
      skins->SkinGlows[static_cast<size_t>(i)][static_cast<size_t>(c)] = g;
    }
    GameObject* tag = Rect("SkinPrice", skin->GetGameObject(), {0.5f, 0}, {0, 26}, {200, 36});
    Icon(*tag, "Coin", Art::Cash, {0, 0.5f}, {36, 0}, 30, Palette::Cash);
    Text(*tag, "Value", {0.5f, 0.5f}, {16, 0}, {150, 36}, 26, std::to_string(w.skinPrice), Palette::Cash);
    // The price is a child of the skin button but is handed over on its own, so it can be hidden
    // while the button stays.
    skins->SkinBuyInfo[static_cast<size_t>(i)] = tag;
    const auto& d = stage.dressing[static_cast<size_t>(i)];
    skins->Models[static_cast<size_t>(i)] = d.finishPart;
    skins->StandardMaterials[static_cast<size_t>(i)] = d.standard;
    // Both finishes are the materials DressWeapon found on the model. They are null when it found
    // no furniture, and the manager is then given nulls too.
    skins->SkinMaterials[static_cast<size_t>(i)] = d.skin;
    // Buy (weapons 1..8), drawn over the owned label until the weapon is bought.
    Text(*card, "Owned", {0.5f, 0}, {0, 90}, {460, 80}, FontSize::Button, "OWNED", Palette::Good);
    // An entry without an ownedKey gets no buy button, and its OWNED label stays uncovered. Weapon
    // 0 must be such an entry: buttons are stored at i - 1, so weapon 1 takes slot 0, while index
    // 0 would wrap round to a huge slot number.
    if (w.ownedKey) {
      Handle<Menu::WeaponChoose> hs(shop);
      BB* buy = Button(*card, "Buy", {0.5f, 0}, {0, 90}, {460, MinTouch}, "BUY  " + std::to_string(w.price),
                       Art::Cash, ButtonStyle::Primary, [hs, i] {
                         if (auto* s = hs.Get()) s->BuyWeapon(i);
                       });
      shop->ButtonBuy[static_cast<size_t>(i - 1)] = &buy->GetGameObject();
    }
    // Card 0 is shown at the start, matching the one model BuildStage left active.
    card->SetActive(i == 0);
    weaponManager->AllWeaponsInfo[static_cast<size_t>(i)] = card;
    weaponManager->AllWeapons[static_cast<size_t>(i)] = stage.models[static_cast<size_t>(i)];
    // Appended in catalogue order, so a position in the shop's list is the same weapon index that
    // the cards, tiles and buttons use.
    shop->weapons.push_back(stage.models[static_cast<size_t>(i)]);
  }
  // The arrows share the bottom row with BACK and CONTINUE and the cash stands above them: on a 4:3
  // tablet the column between the tiles and the card is little wider than one button.
  Button(*shopObj, "Previous", {0.5f, 0}, {-(MinTouch + Gap) * 0.5f, 120}, {MinTouch, MinTouch}, "",
         "arrow_left", ButtonStyle::Secondary, Call(shop, &Menu::WeaponChoose::OnPrevious));
  Button(*shopObj, "Next", {0.5f, 0}, {(MinTouch + Gap) * 0.5f, 120}, {MinTouch, MinTouch}, "", "arrow_right",
         ButtonStyle::Secondary, Call(shop, &Menu::WeaponChoose::OnNext));
  // The Back button has two listeners: the panel's own OnBack, and the manager call for the banner
  // that the main panel shows.
  Button(*shopObj, "Back", {0, 0}, {Margin + 150, 120}, {300, MinTouch}, "BACK", "back",
         ButtonStyle::Secondary, Call(shop, &Menu::WeaponChoose::OnBack), "Esc")
      ->onClick.AddListener(OnManager(&MainMenuManager::ShowAdBannerMenu));
  Button(*shopObj, "Play", {1, 0}, {-Margin - 230, 120}, {460, 170}, "CONTINUE", Art::Resume,
         ButtonStyle::Primary, Call(shop, &Menu::WeaponChoose::OnPlay), "Enter")
      ->GetGameObject()
      .AddComponent<KeyShortcut>()
      ->keyCode = Engine::KeyCode::Return;
  // The height is added up from the bottom row: its centre at 120, half a button, a gap, and 45
  // for half of this counter's height of 90. The counter thus stands exactly one Gap above the
  // arrows.
  Engine::Text* cash2 = Counter(*shopObj, "Cash", {0.5f, 0}, {0, 120 + MinTouch * 0.5f + Gap + 45}, {280, 90},
                                Art::Cash, Palette::Cash);
  // Cash is shown in three places, here, in the top bar and in the store. The manager has a
  // separate field for each label.
  m->Cash2 = cash2;

  // ---- Location choice and the level list -------------------------------------------------
  GameObject* locationObj = Stretch("LocationChoose", *canvas);
  Backdrop(*locationObj);
  auto* location = locationObj->AddComponent<Menu::LocationChoose>();
  GameObject* locFrame = Frame(*locationObj, "Frame", {1300, 820}, "CHOOSE LOCATION");
  GameObject* card = Rect("Story", *locFrame, {0.5f, 0.5f}, {0, 30}, {1180, 420});
  Controls::AddImage(*card, Art::Button, {0.16f, 0.2f, 0.27f, 1}, false)->type = Engine::ImageType::Sliced;
  Text(*card, "Name", {0.5f, 1}, {0, -60}, {1100, 80}, FontSize::Heading, "STORY MODE", Palette::Accent);
  for (int i = 0; i < 4; ++i) {
    // Four chips 260 wide at steps of 280, from -420 to 420, so the row is centred on the card.
    GameObject* mapChip = Rect("Map", *card, {0.5f, 0.5f}, {-420.0f + 280.0f * i, -40}, {260, 170});
    Controls::AddImage(*mapChip, Art::Chip, Palette::Glass, false)->type = Engine::ImageType::Sliced;
    Text(*mapChip, "Name", {0.5f, 0.5f}, {0, 30}, {250, 50}, FontSize::Small, MapNames[i]);
    Text(*mapChip, "Levels", {0.5f, 0.5f}, {0, -30}, {250, 50}, 26,
         "MISSIONS " + std::to_string(i * 5 + 1) + "-" + std::to_string(i * 5 + 5), Palette::TextDim,
         TextAnchor::MiddleCenter, false);
  }
  Text(*card, "Cost", {0.5f, 0}, {0, 40}, {1100, 50}, FontSize::Small, "EACH MISSION COSTS 5 ENERGY",
       Palette::Energy);
  GameObject* levelsPage = nullptr;  // set below
  Handle<GameObject> levelsHandle;
  Handle<Menu::LocationChoose> hl(location);
  // Built without a click, because it opens the mission list and that does not exist yet; the
  // listener is added once levelsHandle is set.
  BB* chooseStory = Button(*locFrame, "Missions", {0.5f, 0}, {190, 110}, {520, MinTouch}, "MISSIONS",
                           Art::Resume, ButtonStyle::Primary, nullptr, "Enter");
  chooseStory->GetGameObject().AddComponent<KeyShortcut>()->keyCode = Engine::KeyCode::Return;
  Button(*locFrame, "Back", {0.5f, 0}, {-330, 110}, {300, MinTouch}, "BACK", "back", ButtonStyle::Secondary,
         [hl] {
           // The event is raised while this panel is still up, and the panel hides after it. The
           // second listener, added below, then passes the change to the manager.
           Norvik::Events::RequestMenuWeapon.Call();
           if (auto* l = hl.Get()) l->Hide();
         })
      ->onClick.AddListener(OnManager(&MainMenuManager::AWeaponPanelShowing));

  GameObject* levelsObj = Stretch("LevelsPanel", *canvas);
  Backdrop(*levelsObj);
  levelsPage = levelsObj;
  // The handle has to be filled before the lambdas below are made. They copy it, and a copy taken
  // earlier would stay empty.
  levelsHandle = levelsObj;
  GameObject* levelsFrame = Frame(*levelsObj, "Frame", {1380, 1040}, "MISSIONS");
  auto* locker = levelsObj->AddComponent<LevelLocker_UI>();
  for (int n = 1; n <= 20; ++n) {
    // Missions count from 1, rows and columns from 0. Mission 8 gives r = 1 and c = 2: the second
    // row, in the middle at x = 0, labelled with the second map's name. Twenty missions fill four
    // rows, one for each entry of MapNames.
    const int r = (n - 1) / 5, c = (n - 1) % 5;
    char label[16];
    // Two digits, so mission 8 reads 08; the same text makes the object's name, Level08.
    std::snprintf(label, sizeof label, "%02d", n);
    BB* b = TextButton(*levelsFrame, (std::string("Level") + label).c_str(), {0.5f, 1},
                       {-480.0f + 240.0f * c, -StripHeight - 110 - r * (MinTouch + 16)}, {220, MinTouch},
                       label, nullptr, n == 1 ? ButtonStyle::Primary : ButtonStyle::Secondary);
    GameObject* obj = &b->GetGameObject();
    Text(*obj, "Map", {0.5f, 0}, {0, 22}, {210, 30}, 22, MapNames[r],
         n == 1 ? Palette::AccentDark : Palette::TextDim, TextAnchor::MiddleCenter, false);
    // A second button component on the object that already has the styled one. This one starts the
    // mission and is the switch handed to the locker, so a mission can be closed without touching
    // the styled button. DimWhenLocked below brings the two together for the eye.
    auto* gate = obj->AddComponent<Engine::Button>();
    Handle<LevelLocker_UI> hk(locker);
    gate->onClick.AddListener([hk, hl, n] {
      // The mission is selected before OnPlay is called, so that the choice is made by the time
      // play is asked for.
      if (auto* k = hk.Get()) k->SelectLevel(n);
      if (auto* l = hl.Get()) l->OnPlay();
    });
    // Mission 1 has no padlock and is open from the start. The locker's arrays therefore begin at
    // mission 2, stored at n - 2: mission 2 in slot 0 and mission 20 in slot 18.
    if (n >= 2) {
      GameObject* lock = Rect("Lock", *obj, {1, 1}, {-34, -34}, {52, 52});
      locker->Story1Chapter1LockImages[static_cast<size_t>(n - 2)] =
          AddImage(*lock, "lock", Palette::Gold, false);
      // Closed until something opens it: if the locker did nothing, missions 2 to 20 would stay
      // shut.
      gate->SetInteractable(false);
      locker->Story1Chapter1Buttons[static_cast<size_t>(n - 2)] = gate;
      // A locked mission reads as locked, not only by its padlock.
      auto* dim = obj->AddComponent<MenuScene::DimWhenLocked>();
      // Full opacity needs both the styled button and the gate to be usable; if either is not, the
      // whole tile drops to an alpha of 0.4, label included.
      dim->button = b;
      dim->gate = gate;
    }
  }
  Button(
      *levelsFrame, "Back", {0.5f, 0}, {0, 90}, {300, MinTouch}, "BACK", "back", ButtonStyle::Secondary,
      [levelsHandle] {
        // The list hides itself and then raises the request for the menu; the listener chained on
        // after this brings the manager in for the banner.
        if (auto* g = levelsHandle.Get()) g->SetActive(false);
        Norvik::Events::RequestMenu.Call();
      },
      "Esc")
      ->onClick.AddListener(OnManager(&MainMenuManager::ShowAdBannerMenu));
  // Bound here because the list and its handle now exist. The list is switched on and the location
  // panel hidden within one click, so the one replaces the other.
  chooseStory->onClick.AddListener([hl, levelsHandle] {
    if (auto* g = levelsHandle.Get()) g->SetActive(true);
    if (auto* l = hl.Get()) l->Hide();
  });
  // Hidden after its tiles, locker and back button are built; it is opened by the listener above,
  // and UI_Controller is given it as well.
  levelsObj->SetActive(false);
  auto* returning = canvas->AddComponent<UI_Controller>();
  returning->MissionPanel = levelsObj;
  returning->MainMenuPanel = mainObj;
  (void)levelsPage;

  // ---- Settings ----------------------------------------------------------------------------
  GameObject* settingsObj = Stretch("Settings", *canvas);
  Backdrop(*settingsObj);
  auto* settings = settingsObj->AddComponent<Menu::Settings>();
  GameObject* sf = Frame(*settingsObj, "Frame", {1240, 980}, "SETTINGS");
  Text(*sf, "AutoLabel", {0.5f, 1}, {-250, -200}, {600, 60}, FontSize::Body, "AUTOMATIC FIRE", Palette::Text,
       TextAnchor::MiddleLeft);
  GameObject* toggleObj = Rect("AutoShoot", *sf, {0.5f, 1}, {380, -200}, {200, 90});
  Controls::AddImage(*toggleObj, Art::Chip, {0, 0, 0, 0.5f}, true)->type = Engine::ImageType::Sliced;
  GameObject* check = Rect("On", *toggleObj, {0.5f, 0.5f}, {0, 0}, {190, 80});
  // The green plate is the toggle's graphic, which the toggle shows while it is on. The ON/OFF
  // label is added after it and so is drawn on top.
  Controls::AddImage(*check, Art::Chip, Palette::Good, false)->type = Engine::ImageType::Sliced;
  auto* toggle = toggleObj->AddComponent<Engine::Toggle>();
  auto* state = toggleObj->AddComponent<ToggleLabel>();
  state->toggle = toggle;
  state->text = Text(*toggleObj, "State", {0.5f, 0.5f}, {0, 0}, {190, 80}, FontSize::Small, "OFF");
  toggle->graphic = check->GetComponent<Engine::Image>();
  settings->autoShootToggle = toggle;
  Text(*sf, "LookLabel", {0.5f, 1}, {-250, -310}, {600, 60}, FontSize::Body, "LOOK SENSITIVITY",
       Palette::Text, TextAnchor::MiddleLeft);
  // Both sensitivity sliders run from 1 to 100. The lower end is 1, so the player cannot set the
  // sensitivity to nothing.
  settings->touchpadSensitivitySlider = MakeSlider(*sf, "LookSensitivity", {0, -380}, 1000, 1, 100);
  Text(*sf, "AimLabel", {0.5f, 1}, {-250, -460}, {600, 60}, FontSize::Body, "AIM SENSITIVITY", Palette::Text,
       TextAnchor::MiddleLeft);
  settings->touchpadAimingSensitivitySlider = MakeSlider(*sf, "AimSensitivity", {0, -530}, 1000, 1, 100);
  Handle<Menu::Settings> hset(settings);
  // The three listeners reach the settings through a handle, like the click bindings. They are
  // written as lambdas because Call takes methods without arguments, and these pass the new value
  // on.
  toggle->onValueChanged.AddListener([hset](bool on) {
    if (auto* s = hset.Get()) s->OnAutoshootValueChanged(on);
  });
  settings->touchpadSensitivitySlider.Get()->onValueChanged.AddListener([hset](float v) {
    if (auto* s = hset.Get()) s->OnTouchpadSensitivityChanged(v);
  });
  settings->touchpadAimingSensitivitySlider.Get()->onValueChanged.AddListener([hset](float v) {
    if (auto* s = hset.Get()) s->OnTouchpadAimingSensitivityChanged(v);
  });
  // Sound and music switches: the "on" look switches off, the "off" look switches on.
  for (int k = 0; k < 2; ++k) {
    const bool sound = k == 0;
    // The two looks of a switch are separate buttons on the same spot, sound at x = -300 and music
    // at 300. Slot 0 of SoundTrue and MusicTrue holds the ON look and slot 1 the OFF look, and
    // showing both at once would hide one under the other.
    for (int look = 0; look < 2; ++look) {
      BB* b =
          Button(*sf, sound ? (look == 0 ? "SoundOn" : "SoundOff") : (look == 0 ? "MusicOn" : "MusicOff"),
                 {0.5f, 0}, {-300.0f + 600.0f * k, 300}, {460, MinTouch},
                 std::string(sound ? "SOUND " : "MUSIC ") + (look == 0 ? "ON" : "OFF"),
                 sound ? "sound" : "music", look == 0 ? ButtonStyle::Primary : ButtonStyle::Secondary,
                 OnManager(sound ? (look == 0 ? &MainMenuManager::AsoundOf : &MainMenuManager::AsoundOn)
                                 : (look == 0 ? &MainMenuManager::AmusicOf : &MainMenuManager::AmusicOn)));
      (sound ? m->SoundTrue : m->MusicTrue)[static_cast<size_t>(look)] = &b->GetGameObject();
    }
  }
  Button(*sf, "Privacy", {0.5f, 0}, {-300, 110}, {460, MinTouch}, "PRIVACY", nullptr, ButtonStyle::Secondary,
         OnManager(&MainMenuManager::PrivecyPolicyLink));
  Handle<GameObject> hsettings(settingsObj);
  Button(
      *sf, "Back", {0.5f, 0}, {300, 110}, {460, MinTouch}, "BACK", "back", ButtonStyle::Secondary,
      [hset] {
        if (auto* s = hset.Get()) {
          // OnBack runs while the panel is still shown, and the panel hides after it.
          s->OnBack();
          s->Hide();
        }
      },
      "Esc");

  // ---- Store ---------------------------------------------------------------------------------
  Page store = MakePage(*canvas, "Store", {1380, 900}, "STORE");
  // StorePanel holds the whole page in slot 0, then the buying and the free half in slots 1 and 2.
  // StoreStatus has just the two tab frames, so tab t belongs to panel t + 1.
  m->StorePanel[0] = store.root;
  GameObject* buyPage = Rect("BuyPage", *store.frame, {0.5f, 0.5f}, {0, -80}, {1300, 560});
  GameObject* freePage = Rect("FreePage", *store.frame, {0.5f, 0.5f}, {0, -80}, {1300, 560});
  m->StorePanel[1] = buyPage;
  m->StorePanel[2] = freePage;
  for (int t = 0; t < 2; ++t) {
    BB* tab = Button(
        *store.frame, t == 0 ? "BuyTab" : "FreeTab", {0.5f, 1}, {-180.0f + 360.0f * t, -210}, {330, MinTouch},
        t == 0 ? "BUY" : "FREE", t == 0 ? Art::Cash : "video", ButtonStyle::Secondary,
        OnManager(t == 0 ? &MainMenuManager::ShowBuyStorePanel : &MainMenuManager::ShowFreeStorePanel));
    GameObject* g = Rect("Selected", tab->GetGameObject(), {0.5f, 0.5f}, {0, 0}, {336, MinTouch + 6});
    Controls::AddImage(*g, Art::ButtonEdge, Palette::Accent, false)->type = Engine::ImageType::Sliced;
    m->StoreStatus[static_cast<size_t>(t)] = g;
  }
  // One row per offer card. The goods and the price are texts for the player; nothing here hands
  // them to the method in buy, so a changed price or amount has to be changed there as well.
  struct Offer {
    const char* name;
    const char* goods;
    const char* goodsIcon;
    Color goodsColor;
    const char* price;
    const char* priceIcon;
    Color priceColor;
    void (MainMenuManager::*buy)();
  };
  const Offer offers[4] = {
      {"EnergyForCash", "100 ENERGY", Art::Energy, Palette::Energy, "200", Art::Cash, Palette::Cash,
       &MainMenuManager::BuyEnergyCash},
      {"EnergyForGold", "100 ENERGY", Art::Energy, Palette::Energy, "10", "gem", Palette::Gold,
       &MainMenuManager::BuyEnergyGold},
      {"Kits", "2 HEALTH KITS", Art::Medkit, Palette::Good, "500", Art::Cash, Palette::Cash,
       &MainMenuManager::BuyKitCash},
      {"Grenades", "2 GRENADES", Art::Grenade, Palette::Text, "500", Art::Cash, Palette::Cash,
       &MainMenuManager::BuyGrenadeCash},
  };
  for (int i = 0; i < 4; ++i) {
    const Offer& o = offers[i];
    // Four cards 300 wide at steps of 320, from -480 to 480: with the outer halves they take 1260
    // of the page's 1300.
    GameObject* oc = Rect(o.name, *buyPage, {0.5f, 0.5f}, {-480.0f + 320.0f * i, 0}, {300, 500});
    Controls::AddImage(*oc, Art::Button, {0.15f, 0.19f, 0.25f, 1}, false)->type = Engine::ImageType::Sliced;
    Icon(*oc, "Icon", o.goodsIcon, {0.5f, 1}, {0, -120}, 150, o.goodsColor);
    Text(*oc, "Goods", {0.5f, 1}, {0, -250}, {290, 60}, FontSize::Small, o.goods);
    Button(*oc, "Buy", {0.5f, 0}, {0, 100}, {260, MinTouch}, o.price, o.priceIcon, ButtonStyle::Primary,
           OnManager(o.buy));
  }
  const char* freeNames[5] = {"FREE ENERGY", "GIFT 1", "GIFT 2", "GIFT 3", "GIFT 4"};
  // Runs parallel to freeNames: entry i is what the WATCH button under name i calls.
  void (MainMenuManager::*freeCalls[5])() = {&MainMenuManager::_VideoEnergy, &MainMenuManager::_Hour1,
                                             &MainMenuManager::_Hour2, &MainMenuManager::_Hour3,
                                             &MainMenuManager::_Hour4};
  // The video slots' timers, buttons and cooling overlays (slot 1's is the fifth locker).
  RewardHandler* slots = GameObject::Create("RewardHandler")->AddComponent<RewardHandler>();
  for (int i = 0; i < 5; ++i) {
    GameObject* oc = Rect("Video", *freePage, {0.5f, 0.5f}, {-520.0f + 260.0f * i, 0}, {250, 500});
    Controls::AddImage(*oc, Art::Button, {0.15f, 0.19f, 0.25f, 1}, false)->type = Engine::ImageType::Sliced;
    Icon(*oc, "Icon", i == 0 ? Art::Energy : "gift", {0.5f, 1}, {0, -120}, 130,
         i == 0 ? Palette::Energy : Palette::Gold);
    Text(*oc, "Name", {0.5f, 1}, {0, -240}, {230, 60}, FontSize::Small, freeNames[i]);
    BB* watch = Button(*oc, "Watch", {0.5f, 0}, {0, 100}, {240, MinTouch}, "WATCH", nullptr,
                       ButtonStyle::Primary, OnManager(freeCalls[i]));
    auto* once = watch->GetGameObject().AddComponent<ButtonHANDLER>();
    // The button now has two listeners, the manager's call for this slot and the one of
    // ButtonHANDLER, which sits on the button itself.
    watch->onClick.AddListener(Call(once, &ButtonHANDLER::BtnOnClick));
    slots->videoButtons[static_cast<size_t>(i)] = watch;
    slots->VideoTimer[static_cast<size_t>(i)] =
        Text(*oc, "Timer", {0.5f, 0}, {0, 190}, {230, 60}, FontSize::Small, RewardHandler::ReadyText,
             Palette::Gold);
    GameObject* lock = Rect("Locker", *oc, {0.5f, 0.5f}, {0, 40}, {250, 420});
    Controls::AddImage(*lock, Art::Button, {0.02f, 0.03f, 0.05f, 0.6f}, false)->type =
        Engine::ImageType::Sliced;
    lock->SetActive(false);
    // The lockers are numbered differently from the buttons and timers: card 0, the free energy,
    // uses locker 4, and cards 1 to 4 use lockers 0 to 3. Every card still has its own.
    slots->Locker[static_cast<size_t>(i == 0 ? 4 : i - 1)] = lock;
  }
  // The two halves take up the same rectangle, so the free one starts hidden and the store opens
  // on the buying half.
  freePage->SetActive(false);
  m->Cash1 = Counter(*store.frame, "Cash", {0, 1}, {170, -210}, {260, 100}, Art::Cash, Palette::Cash);
  m->Gold1 = Counter(*store.frame, "Gold", {1, 1}, {-170, -210}, {260, 100}, "gem", Palette::Gold);

  // ---- Daily reward ----------------------------------------------------------------------------
  Page daily = MakePage(*canvas, "Daily", {1380, 900}, "DAILY REWARD");
  dailyPage = daily.root;
  GameObject* dailyObj = GameObject::Create("DailyRewardManager");  // advances the calendar at every start
  auto* calendar = dailyObj->AddComponent<DailyRewardManager>();
  calendar->DailyRewardPanel = daily.root;
  const char* dayRewards[7] = {"200 CASH",         "2 GRENADES",        "2 KITS",           "5 GOLD",
                               "8 GOLD\n200 CASH", "10 GOLD\n500 CASH", "12 GOLD\n500 CASH"};
  const char* dayIcons[7] = {Art::Cash, Art::Grenade, Art::Medkit, "gem", "gem", "gem", "gem"};
  for (int d = 0; d < 7; ++d) {
    // Four days above and three below, both rows centred: days 1 to 4 at -465, -155, 155 and 465,
    // days 5 to 7 at -310, 0 and 310. The step of 310 leaves 20 units between cards 290 wide.
    const float x = d < 4 ? -465.0f + 310.0f * d : -310.0f + 310.0f * (d - 4);
    const float y = d < 4 ? 175.0f : -105.0f;
    GameObject* dc = Rect("Day", *daily.frame, {0.5f, 0.5f}, {x, y}, {290, 260});
    Controls::AddImage(*dc, Art::Button, {0.15f, 0.19f, 0.25f, 1}, false)->type = Engine::ImageType::Sliced;
    GameObject* claimLook = Rect("Claimable", *dc, {0.5f, 0.5f}, {0, 0}, {298, 268});
    Controls::AddImage(*claimLook, Art::ButtonEdge, Palette::Accent, false)->type = Engine::ImageType::Sliced;
    // The pulse runs while the frame is active, so switching the frame on is enough to make the
    // day breathe.
    claimLook->AddComponent<MenuScene::Pulse>();
    claimLook->SetActive(false);
    Text(*dc, "Day", {0.5f, 1}, {0, -34}, {280, 50}, FontSize::Small, "DAY " + std::to_string(d + 1),
         Palette::Accent);
    Icon(*dc, "Icon", dayIcons[d], {0.5f, 0.5f}, {0, 10}, 90, d == 0 ? Palette::Cash : Palette::Gold);
    Text(*dc, "Reward", {0.5f, 0}, {0, 44}, {280, 70}, 26, dayRewards[d], Palette::Text,
         TextAnchor::MiddleCenter, false);
    // Covers the whole card and is added last, so its shade and tick lie over the icon and the
    // reward text.
    GameObject* received = Rect("Received", *dc, {0.5f, 0.5f}, {0, 0}, {290, 260});
    AddImage(*received, "white", {0, 0, 0, 0.55f}, false);
    Icon(*received, "Check", "check", {0.5f, 0.5f}, {0, 0}, 150, Palette::Good);
    received->SetActive(false);
    calendar->dayReceived[static_cast<size_t>(d)] = received;
    calendar->dayReceiveButton[static_cast<size_t>(d)] = claimLook;
  }
  // One claim button serves all seven days; it passes no day along, so the calendar itself decides
  // which one is taken.
  Button(*daily.frame, "Claim", {0.5f, 0}, {0, 100}, {460, MinTouch}, "CLAIM", "gift", ButtonStyle::Primary,
         Call(calendar, &DailyRewardManager::_ReceiveDailyRewardButton), "Enter");

  // ---- Spin wheel -----------------------------------------------------------------------------
  Page spin = MakePage(*canvas, "Spin", {1380, 940}, "LUCKY SPIN");
  spinPage = spin.root;
  // The base stands still and the wheel turns on it. The hub and the pointer are children of the
  // base for that reason; under the wheel they would turn with the segments.
  GameObject* wheelBase = Rect("WheelBase", *spin.frame, {0.5f, 0.5f}, {-300, -60}, {640, 640});
  AddImage(*wheelBase, "circle", {0.05f, 0.06f, 0.08f, 1}, false);
  GameObject* wheelObj = Rect("Wheel", *wheelBase, {0.5f, 0.5f}, {0, 0}, {600, 600});
  auto* wheel = wheelObj->AddComponent<SpinWheel>();
  const Color segColors[2] = {{0.20f, 0.26f, 0.36f, 1}, {0.32f, 0.22f, 0.12f, 1}};
  // The three prize tables are read with the code from wheel->prize, not with the segment's
  // number. Codes 1 to 4 are grenades, cash, kits and gold, and 5 to 8 repeat them in the same
  // order; entry 0 just keeps the codes usable as indices.
  const char* prizeIcons[9] = {nullptr,      Art::Grenade, Art::Cash,   Art::Medkit, "gem",
                               Art::Grenade, Art::Cash,    Art::Medkit, "gem"};
  const Color prizeColors[9] = {Palette::Text, Palette::Text, Palette::Cash, Palette::Good, Palette::Gold,
                                Palette::Text, Palette::Cash, Palette::Good, Palette::Gold};
  const char* prizeTexts[9] = {"", "2", "250", "2", "15", "2", "250", "2", "15"};
  for (int i = 0; i < 8; ++i) {
    // Segment i sits i × 45 degrees clockwise from the top, so turning the wheel by i × 45 degrees
    // brings it under the pointer.
    GameObject* seg = Rect("Segment", *wheelObj, {0.5f, 0.5f}, {0, 0}, {600, 600});
    auto* img = AddImage(*seg, "circle", segColors[i % 2], false);
    img->type = Engine::ImageType::Filled;
    img->fillMethod = Engine::FillMethod::Radial360;
    img->fillOrigin = Engine::FillOrigin::RadialTop;
    img->fillClockwise = true;
    // An eighth of the circle, 45 degrees, filled clockwise from the top. Each segment is a
    // full-size circle of which that slice is drawn, so all of them share the wheel's centre and
    // are told apart by rotation.
    img->SetFillAmount(1.0f / 8.0f);
    seg->GetTransform().SetLocalEulerAngles({0, 0, 22.5f});
    // The slice covers 0 to 45 degrees clockwise from the top; turning it back by 22.5 centres it
    // there, and each further segment goes 45 degrees clockwise, which is negative here. Segment 2
    // gets 22.5 - 90 = -67.5 and is centred at the right-hand side.
    seg->GetTransform().SetLocalEulerAngles({0, 0, 22.5f - 45.0f * static_cast<float>(i)});
    const float a = 0.7853982f * static_cast<float>(i);
    const int code = wheel->prize[static_cast<size_t>(i)];
    // The angle runs clockwise from the top, so sine gives x and cosine y, the reverse of the
    // usual order. Segment 0 lands at (0, 200) and segment 2 at (200, 0), in the middle of their
    // slices.
    GameObject* prizeIcon = Icon(*wheelObj, "Prize", prizeIcons[code], {0.5f, 0.5f},
                                 {std::sin(a) * 200, std::cos(a) * 200}, 84, prizeColors[code]);
    // Turns the icon with its segment so that its head points outwards; once the wheel has turned
    // that segment to the pointer, the prize stands upright.
    prizeIcon->GetTransform().SetLocalEulerAngles({0, 0, -45.0f * static_cast<float>(i)});
    Text(*prizeIcon, "Amount", {0.5f, 0}, {0, -30}, {120, 40}, 30, prizeTexts[code], Palette::Text);
  }
  GameObject* hub = Rect("Hub", *wheelBase, {0.5f, 0.5f}, {0, 0}, {120, 120});
  AddImage(*hub, "circle", Palette::Accent, false);
  GameObject* pointer = Rect("Pointer", *wheelBase, {0.5f, 1}, {0, 10}, {90, 90});
  AddImage(*pointer, "arrow_down", Palette::Accent, false);
  wheel->time = Text(*spin.frame, "Countdown", {0.5f, 0.5f}, {360, 230}, {520, 70}, FontSize::Heading,
                     "00:00:00", Palette::Gold);
  // The free spin and the gold spin go straight to the wheel, the video spin through the manager.
  // The 10 on the gold button is a label; nothing here passes it to OnGoldSpin.
  Button(*spin.frame, "FreeSpin", {0.5f, 0.5f}, {360, 110}, {480, MinTouch}, "FREE SPIN", "star",
         ButtonStyle::Primary, Call(wheel, &SpinWheel::Spin), "Enter");
  Button(*spin.frame, "GoldSpin", {0.5f, 0.5f}, {360, -70}, {480, MinTouch}, "SPIN  10", "gem",
         ButtonStyle::Secondary, Call(wheel, &SpinWheel::OnGoldSpin));
  Button(*spin.frame, "VideoSpin", {0.5f, 0.5f}, {360, -250}, {480, MinTouch}, "VIDEO SPIN", "video",
         ButtonStyle::Secondary, OnManager(&MainMenuManager::Videospin));
  // The prize covers the whole wheel, so no segment shows through it; the spin buttons beside it
  // stay free.
  GameObject* reward = Rect("RewardMain", *spin.frame, {0.5f, 0.5f}, {-300, -60}, {720, 760});
  // Without preserveAspect = false the square sprite would keep its shape and leave part of the
  // 720 × 760 panel open.
  AddImage(*reward, "white", {0.07f, 0.09f, 0.12f, 1}, true)->preserveAspect = false;
  Text(*reward, "Title", {0.5f, 1}, {0, -70}, {660, 80}, FontSize::Heading, "YOU WON", Palette::Gold);
  // The four prize icons lie on one spot, and the wheel is given each of them separately, so it
  // can show the one that was won.
  wheel->Grenade = Icon(*reward, "Grenade", Art::Grenade, {0.5f, 0.5f}, {0, 30}, 170, Palette::Text);
  wheel->cash = Icon(*reward, "Cash", Art::Cash, {0.5f, 0.5f}, {0, 30}, 170, Palette::Cash);
  wheel->Kit = Icon(*reward, "Kit", Art::Medkit, {0.5f, 0.5f}, {0, 30}, 170, Palette::Good);
  wheel->gold = Icon(*reward, "Gold", "gem", {0.5f, 0.5f}, {0, 30}, 170, Palette::Gold);
  BB* claimer = Button(*reward, "Claim", {0.5f, 0}, {0, 100}, {400, MinTouch}, "CLAIM", "gift",
                       ButtonStyle::Primary, Call(wheel, &SpinWheel::OnCollect), "Enter");
  wheel->Claimer = claimer;
  reward->SetActive(false);
  wheel->RewardMain = reward;

  // ---- Profile and the name -------------------------------------------------------------------
  Page profile = MakePage(*canvas, "ProfilePanel", {1100, 900}, "PROFILE");
  profilePage = profile.root;
  m->ProfilePanel = profile.root;
  Engine::Text* nameProfile = Text(*profile.frame, "Name", {0.5f, 1}, {0, -190}, {900, 70}, FontSize::Heading,
                                   "none", Palette::Accent);
  const char* statNames[5] = {"PLAYER LEVEL", "DEATHS", "HEADSHOTS", "ENEMIES KILLED", "WEAPONS"};
  // Points straight at the manager's fields, so the loop can fill them while it builds the rows.
  // The null in the first place marks the row that has no field of its own.
  Handle<Engine::Text>* statTexts[5] = {nullptr, &m->PlayerDeaths, &m->TotalHeadshots, &m->TotalEnemyKills,
                                        &m->TotalWeapons};
  for (int s = 0; s < 5; ++s) {
    GameObject* row = Rect("Stat", *profile.frame, {0.5f, 1}, {0, -280.0f - 80.0f * s}, {900, 70});
    Controls::AddImage(*row, Art::Chip, Palette::Glass, false)->type = Engine::ImageType::Sliced;
    Text(*row, "Name", {0, 0.5f}, {250, 0}, {460, 60}, FontSize::Small, statNames[s], Palette::TextDim,
         TextAnchor::MiddleLeft);
    Engine::Text* v = Text(*row, "Value", {1, 0.5f}, {-150, 0}, {260, 60}, FontSize::Body, "0", Palette::Text,
                           TextAnchor::MiddleRight);
    if (statTexts[s]) {
      *statTexts[s] = v;
    } else {
      // The level is shown on the chip too; the profile's copy follows it.
      auto* mirror = v->GetGameObject().AddComponent<MirrorText>();
      // PlayerLevel was set while the top bar was built, so that section has to come before this
      // one; otherwise the mirror would copy an empty handle and the row would stay at 0.
      mirror->source = m->PlayerLevel;
      mirror->target = v;
    }
  }
  Button(*profile.frame, "ChangeName", {0.5f, 0}, {0, 100}, {560, MinTouch}, "CHANGE NAME", "video",
         ButtonStyle::Primary, OnManager(&MainMenuManager::VideoFreeNameChnage));

  // No close button: the player gets past the welcome through the name page and the gift page in
  // it.
  Page welcome = MakePage(*canvas, "WelcomePanel", {1200, 860}, "WELCOME, SOLDIER", false);
  m->WelcomePanel = welcome.root;
  GameObject* nameObj = GameObject::Create("NameEditor");  // works while its pages are hidden
  auto* editor = nameObj->AddComponent<NameEditor>();
  // The name page and the gift page share the same rectangle. This one starts visible and the
  // other hidden, and the editor is given both to change them over.
  GameObject* namePage = Rect("NamePanel", *welcome.frame, {0.5f, 0.5f}, {0, -60}, {1100, 640});
  Text(*namePage, "Ask", {0.5f, 1}, {0, -60}, {1000, 70}, FontSize::Body, "WHAT SHALL WE CALL YOU?");
  GameObject* fieldObj = Rect("InputField", *namePage, {0.5f, 0.5f}, {0, 60}, {760, 130});
  Controls::AddImage(*fieldObj, Art::Chip, {0, 0, 0, 0.6f}, true)->type = Engine::ImageType::Sliced;
  auto* field = fieldObj->AddComponent<Engine::InputField>();
  // Text and prompt are two labels in the same place; the input field shows the prompt while
  // nothing has been typed.
  field->textComponent = Text(*fieldObj, "Text", {0.5f, 0.5f}, {0, 0}, {720, 110}, FontSize::Heading, "");
  field->placeholder = Text(*fieldObj, "Placeholder", {0.5f, 0.5f}, {0, 0}, {720, 110}, FontSize::Body,
                            "TYPE YOUR NAME", Palette::TextDim, TextAnchor::MiddleCenter, false);
  field->characterLimit = NameEditor::MaxNameCharacters;
  editor->Inputfield = field;
  // A fixed text: if MaxNameCharacters or the shortest length the editor accepts changes, this
  // line has to be changed by hand.
  Text(*namePage, "Rule", {0.5f, 0.5f}, {0, -40}, {900, 50}, FontSize::Small, "3 TO 10 CHARACTERS",
       Palette::TextDim, TextAnchor::MiddleCenter, false);
  BB* done = Button(*namePage, "Done", {0.5f, 0}, {0, 110}, {420, MinTouch}, "DONE", "check",
                    ButtonStyle::Primary, Call(editor, &NameEditor::savePlayerName), "Enter");
  editor->Done = done;
  // No gate is given here, so the fading follows the done button's own state.
  done->GetGameObject().AddComponent<MenuScene::DimWhenLocked>()->button = done;
  GameObject* glowDone = Rect("Glow", done->GetGameObject(), {0.5f, 0.5f}, {0, 0}, {440, MinTouch + 20});
  Controls::AddImage(*glowDone, Art::ButtonEdge, Palette::Gold, false)->type = Engine::ImageType::Sliced;
  glowDone->AddComponent<MenuScene::Pulse>();
  editor->Glow = glowDone;
  editor->Arrow1 = Icon(*namePage, "Arrow1", "arrow_up", {0.5f, 0.5f}, {440, 60}, 80, Palette::TextDim);
  editor->Arrow2 = Icon(*namePage, "Arrow2", "arrow_down", {0.5f, 0}, {300, 110}, 80, Palette::Gold);
  editor->NamePanel = namePage;
  GameObject* startPage = Rect("StartPanel", *welcome.frame, {0.5f, 0.5f}, {0, -60}, {1100, 640});
  editor->WelcomePlayer = Text(*startPage, "Welcome", {0.5f, 1}, {0, -60}, {1000, 80}, FontSize::Heading,
                               "Welcome", Palette::Accent);
  Text(*startPage, "Gift", {0.5f, 1}, {0, -150}, {1000, 60}, FontSize::Body, "YOUR WELCOME GIFT");
  // The gift's icons, amounts and colours run in parallel and are for show; CollectAll is called
  // without them, so the amounts it pays have to be kept equal to these.
  const char* giftIcons[5] = {Art::Cash, "gem", Art::Energy, Art::Grenade, Art::Medkit};
  const char* giftTexts[5] = {"300", "75", "100", "3", "2"};
  const Color giftColors[5] = {Palette::Cash, Palette::Gold, Palette::Energy, Palette::Text, Palette::Good};
  for (int g = 0; g < 5; ++g) {
    GameObject* gi =
        Icon(*startPage, "Item", giftIcons[g], {0.5f, 0.5f}, {-400.0f + 200.0f * g, 20}, 110, giftColors[g]);
    Text(*gi, "Amount", {0.5f, 0}, {0, -30}, {160, 50}, FontSize::Body, giftTexts[g]);
  }
  Button(*startPage, "Collect", {0.5f, 0}, {0, 110}, {460, MinTouch}, "COLLECT", "gift", ButtonStyle::Primary,
         Call(editor, &NameEditor::CollectAll), "Enter");
  startPage->SetActive(false);
  editor->StartPanel = startPage;
  editor->WelcomePanel = welcome.root;
  // The name stands in two places, on the profile page and on the chip of the top bar, so the
  // editor is given both labels.
  editor->PlayerNameProfile = nameProfile;
  editor->PlayerNameMenu = nameMenu;

  // ---- Rate prompt, exit, the shortfall ----------------------------------------------------------
  GameObject* rateRoot = Stretch("RateUs", *canvas);
  Backdrop(*rateRoot);
  GameObject* rf = Frame(*rateRoot, "Frame", {1100, 700}, "ENJOYING GUNWARD?");
  // Kept apart from the prompt it controls, so hiding the prompt does not switch the rater off.
  auto* rater = GameObject::Create("Rater")->AddComponent<Rater>();
  rater->raterObj = rateRoot;
  Text(*rf, "Ask", {0.5f, 1}, {0, -190}, {1000, 60}, FontSize::Body, "TAP A STAR TO RATE THE GAME");
  for (int s = 1; s <= 5; ++s) {
    Handle<Rater> hr(rater);
    Button(*rf, "Star", {0.5f, 0.5f}, {-380.0f + 190.0f * (s - 1), 10}, {MinTouch, MinTouch}, "", "star",
           ButtonStyle::Secondary, [hr, s] {
             // Four and five stars take the rating path, one to three the other. s is captured by
             // value, so each star keeps its own number.
             if (auto* r = hr.Get()) s >= 4 ? r->btnRatingRateIt() : r->BelowStarPress();
           });
  }
  Button(*rf, "Later", {0.5f, 0}, {0, 100}, {420, MinTouch}, "LATER", nullptr, ButtonStyle::Secondary,
         Call(rater, &Rater::btnRatingRemindMeLater), "Esc");
  // The side button was made with the main panel but can be bound just here, because Call needs
  // the rater to exist.
  rateButton->onClick.AddListener(Call(rater, &Rater::RatemeMainMenu));
  auto* share = GameObject::Create("ShareNetwork")->AddComponent<ShareNetwork>();
  shareButton->onClick.AddListener(Call(share, &ShareNetwork::ShareGame));

  Page exitPage = MakePage(*canvas, "ExitPanel", {1000, 620}, "LEAVE GUNWARD?", false);
  m->ExitePanel = exitPage.root;
  Button(*exitPage.frame, "Yes", {0.5f, 0}, {-220, 130}, {380, MinTouch}, "YES", nullptr, ButtonStyle::Danger,
         OnManager(&MainMenuManager::Quite));
  Button(*exitPage.frame, "No", {0.5f, 0}, {220, 130}, {380, MinTouch}, "NO", nullptr, ButtonStyle::Primary,
         SetActiveFn(exitPage.root, false));

  Page shortfall = MakePage(*canvas, "ErrorPoints", {1000, 640}, "NOT ENOUGH", false);
  m->ErrorPoints[0] = shortfall.root;
  // Slot 0 of ErrorPoints is the page, and slots 1 to 3 are the cash, gold and energy icons. The
  // icons overlap at one point, so one of them is meant to be shown at a time.
  m->ErrorPoints[1] = Icon(*shortfall.frame, "Cash", Art::Cash, {0.5f, 0.5f}, {0, 40}, 150, Palette::Cash);
  m->ErrorPoints[2] = Icon(*shortfall.frame, "Gold", "gem", {0.5f, 0.5f}, {0, 40}, 150, Palette::Gold);
  m->ErrorPoints[3] =
      Icon(*shortfall.frame, "Energy", Art::Energy, {0.5f, 0.5f}, {0, 40}, 150, Palette::Energy);
  m->ErrorPointsText = Text(*shortfall.frame, "Text", {0.5f, 0.5f}, {0, -90}, {940, 70}, FontSize::Body, "");
  Button(*shortfall.frame, "Store", {0.5f, 0}, {-200, 110}, {360, MinTouch}, "STORE", Art::Cash,
         ButtonStyle::Primary, [] {
           if (MainMenuManager* mm = MainMenuManager::Instance.Get()) {
             // The shortfall page was added after the store and is drawn over it, so it is closed
             // before the store opens; left open, it would cover the store.
             mm->CloseErrorPoints();
             mm->ShowStorePanel();
           }
         });
  Button(*shortfall.frame, "Ok", {0.5f, 0}, {200, 110}, {360, MinTouch}, "OK", nullptr,
         ButtonStyle::Secondary, OnManager(&MainMenuManager::CloseErrorPoints), "Esc");

  // ---- Loading, notices and effects ------------------------------------------------------------
  GameObject* loadingObj = Stretch("Downloading", *canvas);
  // Opaque and stretched over the whole canvas, so nothing of the menu shows through while a
  // mission loads.
  AddImage(*loadingObj, "white", {0.02f, 0.03f, 0.05f, 1}, true)->preserveAspect = false;
  auto* loading = loadingObj->AddComponent<Menu::Downloading>();
  // The loading screen carries the medium rectangle at the top left: its lines keep clear of it, the
  // bar with room for its handle at either end.
  const float loadingWidth = 1100 + 80;
  Engine::Text* title = Text(*loadingObj, "Title", {0.5f, 0.5f}, {0, 120}, {1100, 120}, FontSize::Title,
                             "LOADING MISSION", Palette::Accent);
  KeepClearOfMediumBanner(title->GetGameObject(), loadingWidth);
  Engine::Slider* bar = MakeSlider(*loadingObj, "Progress", {0, -560}, 1100, 0, 100);
  // Shows progress and takes no input: as an ordinary slider it could be dragged by the player.
  bar->SetInteractable(false);
  // MakeSlider hangs its slider from the top edge, as the settings need it. The loading bar
  // belongs at the centre, so both the anchors and the position are replaced, and the -560 given
  // above does not remain.
  bar->GetGameObject().GetRectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  bar->GetGameObject().GetRectTransform()->SetAnchoredPosition({0, -20});
  KeepClearOfMediumBanner(bar->GetGameObject(), loadingWidth);
  loading->progressBar = bar;
  loading->progressText =
      Text(*loadingObj, "Percent", {0.5f, 0.5f}, {0, -110}, {400, 80}, FontSize::Heading, "0%");
  KeepClearOfMediumBanner(loading->progressText.Get()->GetGameObject(), loadingWidth);

  m->NoInternetInfo = Toast(*canvas, "NoInternet", "close", "NO INTERNET CONNECTION", Palette::Danger);
  m->ErrorGun = Toast(*canvas, "ErrorGun", "lock", "BUY THE WEAPON FIRST", Palette::Gold);
  share->CopiedNotice = Toast(*canvas, "Copied", "share", "LINK COPIED TO THE CLIPBOARD", Palette::Good);
  // Here Cash and Gold are the effect objects; the labels with the amounts are CashText and
  // GoldText.
  m->Cash = Burst(*canvas, "CashEffect", {{Art::Cash, Palette::Cash}}, "+ CASH");
  m->Gold = Burst(*canvas, "GoldEffect", {{"gem", Palette::Gold}}, "+ GOLD");
  m->CashGold =
      Burst(*canvas, "CashGoldEffect", {{Art::Cash, Palette::Cash}, {"gem", Palette::Gold}}, "+ REWARD");
  m->Others =
      Burst(*canvas, "OthersEffect", {{"star", Palette::Gold}, {Art::Medkit, Palette::Good}}, "+ REWARD");
  m->Fire = Burst(*canvas, "FireEffect", {{"fire", Palette::Danger}, {"fire", Palette::Accent}}, "");
  editor->Particels = {Burst(*canvas, "GiftEffect",
                             {{Art::Cash, Palette::Cash}, {"gem", Palette::Gold}, {"gift", Palette::Accent}},
                             "WELCOME GIFT")};
  // These lines repeat the amounts in prizeTexts and have to follow them. The last one serves both
  // grenades and kits, which works because both prizes are 2.
  wheel->CashParticle = Burst(*canvas, "WheelCash", {{Art::Cash, Palette::Cash}}, "+ 250 CASH");
  wheel->GoldParticle = Burst(*canvas, "WheelGold", {{"gem", Palette::Gold}}, "+ 15 GOLD");
  wheel->OtherParticle = Burst(*canvas, "WheelOther", {{"star", Palette::Gold}}, "+ 2");

  // Pages opened from the main panel and the chip.
  dailyButton->onClick.AddListener(SetActiveFn(dailyPage, true));
  spinButton->onClick.AddListener(SetActiveFn(spinPage, true));
  profileButton->onClick.AddListener(SetActiveFn(profilePage, true));
  // The chip's button has a more derived type than the other two, and the braced list needs a
  // single one, hence the cast. AGo is added as a further listener next to the one that opens the
  // page.
  for (BB* b : {dailyButton, spinButton, static_cast<BB*>(profileButton)})
    b->onClick.AddListener(OnManager(&MainMenuManager::AGo));
  (void)loading;
  (void)pageButtons;

  // Added last, when the panels are in place under the canvas and the managers have their handles.
  canvas->AddComponent<Norvik::UI::CanvasManager>();
  canvas->SetActive(true);
  rateRoot->SetActive(false);
}

}  // namespace

void BuildMainMenuScene(Engine::SceneBuild& build) {
  // The steps run after this function may have returned, so each lambda that needs the stage holds
  // a share in it; a local variable would be gone by then.
  auto stage = std::make_shared<Stage>();
  // Comes first because the interface refers to its icons by name, and those names have to be
  // registered before an image asks for them.
  build.Do([] { RegisterSprites(); });
  build.Do([] {
    AddPlayServices();
    GameObject* ads = GameObject::Create("Ads");
    ads->AddComponent<AdmobAds>();
    ads->AddComponent<RewardedVideoAds>();
    GameObject* click = GameObject::Create("MenuSound");
    click->AddComponent<Engine::AudioSource>();
    click->AddComponent<Gunward::MenuSoundManager>();
  });
  // Fills the shared stage for the next step. The order is fixed: BuildInterface hands the models,
  // scope groups and materials to the shop, and from an unfilled stage it would take null
  // pointers.
  build.Do([stage] { *stage = BuildStage(); });
  build.Do([stage] { BuildInterface(*stage); });
}

}  // namespace Content
