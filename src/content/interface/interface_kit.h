// The interface kit: one look for every screen of the game. Colours, type sizes, the generated art
// (chamfered frames and buttons, bars, icons, radar and HUD marks, the nine weapon silhouettes) and
// the builders that put them together into panels, buttons, labels, bars and counters on the
// 1920 × 1080 reference canvas.
//
// Every builder works on interface objects made by Content::Controls::Rect (anchored, centred on a
// position in canvas units, y up). Sprites are white masks tinted by the image colour; call
// RegisterSprites once before the first builder (each builder calls it too).
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/input/input.h"
#include "platform/ui/graphic.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Norvik::UI {
class BaseButton;
}

namespace Content::Interface {

// Colours: dark blue-grey glass frames, a warm amber accent for the main action, white text.
namespace Palette {
inline constexpr Engine::Color Shade{0.02f, 0.03f, 0.05f, 0.72f};      // backdrop behind a panel
inline constexpr Engine::Color Frame{0.07f, 0.09f, 0.12f, 0.98f};      // panel body
inline constexpr Engine::Color FrameEdge{0.55f, 0.62f, 0.70f, 0.85f};  // panel rim
inline constexpr Engine::Color Header{0.13f, 0.16f, 0.21f, 1.0f};      // title strip
inline constexpr Engine::Color Glass{0.04f, 0.05f, 0.07f, 0.55f};      // HUD chips over the game
inline constexpr Engine::Color Accent{1.0f, 0.66f, 0.16f, 1.0f};       // primary buttons, highlights
inline constexpr Engine::Color AccentDark{0.45f, 0.27f, 0.04f, 1.0f};  // text on the accent
inline constexpr Engine::Color Secondary{0.20f, 0.25f, 0.32f, 0.96f};  // other buttons
inline constexpr Engine::Color Danger{0.86f, 0.18f, 0.15f, 1.0f};      // losing, damage, enemies
inline constexpr Engine::Color Good{0.33f, 0.82f, 0.36f, 1.0f};        // health, friends
inline constexpr Engine::Color Text{1, 1, 1, 1};
inline constexpr Engine::Color TextDim{0.72f, 0.77f, 0.84f, 1};
inline constexpr Engine::Color Cash{0.55f, 0.92f, 0.40f, 1};
inline constexpr Engine::Color Gold{1.0f, 0.82f, 0.22f, 1};
inline constexpr Engine::Color Energy{0.36f, 0.78f, 1.0f, 1};
inline constexpr Engine::Color StarLit{1.0f, 0.80f, 0.18f, 1};
inline constexpr Engine::Color StarDark{0.25f, 0.28f, 0.33f, 1};
}  // namespace Palette

// Type sizes in canvas units (the canvas is 1080 high on every phone, so these are the sizes seen).
namespace FontSize {
inline constexpr float Title = 76;
inline constexpr float Heading = 54;
inline constexpr float Button = 42;
inline constexpr float Body = 36;
inline constexpr float Small = 28;
inline constexpr float KeyHint = 24;
}  // namespace FontSize

// The smallest side of anything pressed: 9 mm on a 6.1-inch 20:9 phone, whose 1080-unit canvas
// is 63.5 mm high.
inline constexpr float MinTouch = 156;
// Gap between neighbouring buttons and margin to the screen's edges.
inline constexpr float Gap = 24;
inline constexpr float Margin = 36;
// What a button's content keeps clear of its left and right edges (the chamfered rim).
inline constexpr float ButtonInset = 28;

// Names of the kit's sprites (all registered by RegisterSprites).
namespace Art {
inline constexpr const char* Frame = "ui_frame";               // chamfered panel body, sliced
inline constexpr const char* FrameEdge = "ui_frame_edge";      // its rim, sliced
inline constexpr const char* Button = "ui_button";             // chamfered button body, sliced
inline constexpr const char* ButtonEdge = "ui_button_edge";    // its rim, sliced
inline constexpr const char* Chip = "ui_chip";                 // small rounded HUD plate, sliced
inline constexpr const char* Vignette = "ui_vignette";         // red edges of the critical-damage overlay
inline constexpr const char* RadarDisc = "ui_radar_disc";      // the radar's disc with range rings
inline constexpr const char* RadarCone = "ui_radar_cone";      // the player's view wedge (pointing up)
inline constexpr const char* RadarPlayer = "ui_radar_player";  // the player's arrow
inline constexpr const char* BlipSoldier = "ui_blip_soldier";  // a soldier on the radar
inline constexpr const char* BlipZombie = "ui_blip_zombie";    // a zombie on the radar
inline constexpr const char* HitArrow = "ui_hit_arrow";        // hit marker: an arc at the top
inline constexpr const char* Crosshair = "ui_crosshair";       // four ticks and a dot
inline constexpr const char* CrosshairEnemy = "ui_crosshair_enemy";  // ticks, ring and dot
inline constexpr const char* Skull = "ui_skull";
inline constexpr const char* Home = "ui_home";
inline constexpr const char* Replay = "ui_replay";
inline constexpr const char* Next = "ui_next";
inline constexpr const char* Resume = "play";  // the engine's own triangle
inline constexpr const char* Cash = "coin";
inline constexpr const char* Energy = "energy";
inline constexpr const char* Star = "star";
inline constexpr const char* Medkit = "medkit";
inline constexpr const char* Grenade = "grenade";
inline constexpr const char* Heart = "heart";
}  // namespace Art

// Registers the kit's sprites with the engine's sprite library (once; later calls do nothing).
void RegisterSprites();
// The sprite name of a weapon's silhouette by its tag ("weapon_AK47"); the silhouettes are drawn
// side on, muzzle to the right, 2.5 times as wide as high. Empty for an unknown tag.
std::string WeaponSilhouette(std::string_view weaponTag);

// A screen canvas matched to the screen's height (every element keeps its size under the thumbs on
// wide and narrow phones alike), on the UI layer, created inactive so panels can be added before a
// CanvasManager prepares them; the caller activates it.
Engine::GameObject* CreateCanvas(const char* name, int sortingOrder);

// A full-screen dim backdrop that takes the touches behind a panel.
Engine::GameObject* Backdrop(Engine::GameObject& parent, const char* name = "Backdrop");

// A panel frame centred on the parent: body, rim and a title strip with the title text ("Title").
// Returns the frame; content goes below the strip (StripHeight from the top).
inline constexpr float StripHeight = 120;
Engine::GameObject* Frame(Engine::GameObject& parent, const char* name, Engine::Vec2 size,
                          std::string_view title, Engine::Color titleColor = Palette::Text);

enum class ButtonStyle { Primary, Secondary, Danger };

// A chamfered button: body in the style's colour, rim, an optional icon on the left, the label
// ("Label") and, when keyHint is given and the game is played with keys, the key that does the
// same in a small plate ("Key"). It shrinks under the finger (ButtonScale); the caller adds the
// click listeners. size is at least MinTouch high.
Norvik::UI::BaseButton* TextButton(Engine::GameObject& parent, const char* name, Engine::Vec2 anchor,
                                   Engine::Vec2 position, Engine::Vec2 size, std::string_view label,
                                   const char* icon, ButtonStyle style, std::string_view keyHint = {});

// A text on its own rectangle, no hit-testing.
Engine::Text* Label(Engine::GameObject& parent, const char* name, Engine::Vec2 anchor, Engine::Vec2 position,
                    Engine::Vec2 size, float fontSize, Engine::TextAnchor alignment,
                    Engine::Color color = Palette::Text, bool bold = true);

// A horizontal bar: a dark track, the fill image (filled from the left; the returned image) and a
// thin rim.
Engine::Image* Bar(Engine::GameObject& parent, const char* name, Engine::Vec2 anchor, Engine::Vec2 position,
                   Engine::Vec2 size, Engine::Color fill);

// An icon followed by a value ("Value" text) on a glass chip, for counters.
Engine::Text* Counter(Engine::GameObject& parent, const char* name, Engine::Vec2 anchor,
                      Engine::Vec2 position, Engine::Vec2 size, const char* icon, Engine::Color iconColor,
                      float fontSize = FontSize::Body);

// Whether key hints are shown: the game is played with keys and a mouse.
bool ShowKeyHints();

// Presses a button when its key goes down, as a click would, while the button is active and
// interactable. The key pressed in the frame the button was enabled is not taken: the key that
// opened a panel does not also press a button on it. Reads keys after every frame update, so a
// key the game itself reads that frame is seen by the game first.
class KeyShortcut : public Engine::Component {
 public:
  int keyCode = 0;  // Engine::KeyCode

  void OnEnable() override;
  void LateUpdate() override;

 private:
  uint64_t enabledFrame_ = 0;
};

}  // namespace Content::Interface
