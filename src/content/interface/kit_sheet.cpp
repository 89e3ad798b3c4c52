// Lays out the kit's pieces on one canvas over a plain sky.
#include "content/interface/kit_sheet.h"

#include "content/controls/control_widgets.h"
#include "content/interface/interface_kit.h"
#include "content/weapons/weapon_catalogue.h"
#include "core/ui/canvas_element.h"
#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/render/camera.h"

#include <string>

namespace Content {
namespace {

using namespace Interface;
using Engine::GameObject;
using Engine::TextAnchor;

// The canvas stays inactive while the pieces are added. The manager comes after them and
// activation comes last, so it finds the finished tree.
void Sheet() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Engine::Camera>();
  GameObject* canvas = CreateCanvas("InterfaceSheet", 0);
  GameObject* frame = Frame(*canvas, "Frame", {900, 620}, "PAUSED");
  // Frame centres itself on its parent, so it is moved afterwards; its buttons are anchored to it
  // and follow.
  frame->GetRectTransform()->SetAnchoredPosition({-480, -60});
  // The anchor is the frame's bottom edge: a centre at 410 with a height of 156 covers 332 to 488,
  // just under the title strip, which ends at 490.
  TextButton(*frame, "Resume", {0.5f, 0}, {0, 410}, {560, MinTouch}, "RESUME", Art::Resume,
             ButtonStyle::Primary, "Esc");
  TextButton(*frame, "Replay", {0.5f, 0}, {-150, 200}, {270, MinTouch}, "REPLAY", Art::Replay,
             ButtonStyle::Secondary);
  TextButton(*frame, "Home", {0.5f, 0}, {150, 200}, {270, MinTouch}, "HOME", Art::Home, ButtonStyle::Danger);
  Counter(*canvas, "Cash", {0, 1}, {180, -60}, {280, 80}, Art::Cash, Palette::Gold)->SetText("12500");
  Counter(*canvas, "Energy", {0, 1}, {480, -60}, {280, 80}, Art::Energy, Palette::Energy)->SetText("25");
  Bar(*canvas, "Health", {0, 1}, {980, -60}, {520, 44}, Palette::Good)->SetFillAmount(0.7f);
  const char* icons[] = {Art::Skull,       Art::Home,           Art::Replay,   Art::Next,
                         Art::Crosshair,   Art::CrosshairEnemy, Art::HitArrow, Art::RadarPlayer,
                         Art::BlipSoldier, Art::BlipZombie,     Art::Medkit,   Art::Grenade,
                         Art::Star};
  float x = 80;
  for (const char* icon : icons) {
    GameObject* g = Controls::Rect(icon, *canvas, {0, 1}, {x, -170}, {96, 96});
    Controls::AddImage(*g, icon, Palette::Text, false);
    // Icons are 96 wide, so a step of 116 leaves 20 between them; the thirteenth is centred at
    // 1472.
    x += 116;
  }
  GameObject* radar = Controls::Rect("Radar", *canvas, {1, 0}, {-200, 200}, {300, 300});
  Controls::AddImage(*radar, Art::RadarDisc, {0.1f, 0.14f, 0.12f, 0.9f}, false);
  // The cone has the disc's size and centre, so its tip needs no offset of its own.
  GameObject* cone = Controls::Rect("Cone", *radar, {0.5f, 0.5f}, {0, 0}, {300, 300});
  Controls::AddImage(*cone, Art::RadarCone, {1, 1, 1, 0.12f}, false);
  GameObject* vignette = Controls::Rect("Vignette", *canvas, {1, 0}, {-620, 200}, {400, 300});
  Controls::AddImage(*vignette, Art::Vignette, Palette::Danger, false)->preserveAspect = false;
  int i = 0;
  for (const WeaponStats& w : WeaponCatalogue()) {
    // Three weapons go in a row, the row coming from integer division: i = 4 gives column 1 and
    // row 1, placed at (-470, -110). The size of 280 by 112 keeps the silhouettes' ratio of 2.5.
    const float col = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
    GameObject* g = Controls::Rect(w.tag, *canvas, {1, 0.5f}, {-760 + col * 290, 40 - row * 150}, {280, 112});
    Controls::AddImage(*g, WeaponSilhouette(w.tag).c_str(), Palette::Text, false);
    Label(*g, "Name", {0.5f, 0}, {0, -10}, {280, 30}, FontSize::Small, TextAnchor::MiddleCenter,
          Palette::TextDim)
        ->SetText(w.tag);
    ++i;
  }
  canvas->AddComponent<Norvik::UI::CanvasManager>();
  canvas->SetActive(true);
}

}  // namespace

void BuildInterfaceSheet(Engine::SceneBuild& build) {
  build.Do(Sheet);
}

}  // namespace Content
