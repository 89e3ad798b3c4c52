// NameEditor: name entry, welcome text and the welcome gift.
#include "menu/name_editor.h"

#include "menu/economy.h"
#include "menu/menu_util.h"
#include "platform/store/store.h"
#include "progress/stored_keys.h"

#include <algorithm>

namespace {

// Length in bytes of the UTF-8 sequence starting with this byte (1 for a stray byte).
size_t SequenceLength(unsigned char b) {
  // The high bits of the first byte give the length: 0xC3 & 0xE0 is 0xC0, so 0xC3 starts a
  // two-byte sequence. A continuation byte such as 0xA9 matches none of the tests and falls
  // through to 1, so callers always move forward.
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

int NameEditor::CharacterCount(std::string_view utf8) {
  int n = 0;
  // Steps from first byte to first byte: the bytes 6E C3 A9 count as 2 characters. A sequence cut
  // off at the end still counts as one, as the step past the end stops the loop.
  for (size_t i = 0; i < utf8.size(); i += SequenceLength(static_cast<unsigned char>(utf8[i]))) ++n;
  return n;
}

std::string NameEditor::CleanName(std::string_view typed) {
  std::string out;
  int count = 0;
  for (size_t i = 0; i < typed.size() && count < MaxNameCharacters;) {
    const auto b = static_cast<unsigned char>(typed[i]);
    // Limits a sequence cut off by the end of the text to the bytes that are there.
    const size_t len = std::min(SequenceLength(b), typed.size() - i);
    // Control characters are dropped without using up one of the ten places, so "A", a tab and "B"
    // give "AB" with a count of 2.
    const bool control = len == 1 && (b < 0x20 || b == 0x7F);
    if (!control) {
      out.append(typed.substr(i, len));
      ++count;
    }
    i += len;
  }
  // Trimming comes after the cut, so leading spaces do use up places: two spaces and ten letters
  // leave eight letters. Text of spaces alone gives an empty name.
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string NameEditor::Typed() const {
  if (Engine::InputField* f = Inputfield.Get()) return f->GetText();
  return {};
}

void NameEditor::Start() {
  welcome = StoredKeys::welcomes.GetOr(0);
  if (!Inputfield) {
    if (Engine::GameObject* g = Engine::GameObject::Find("InputField"))
      Inputfield = g->GetComponent<Engine::InputField>();
  }
  // The field's own limit only guides typing; CleanName applies the limit again to whatever text
  // is read.
  if (Engine::InputField* f = Inputfield.Get()) f->characterLimit = MaxNameCharacters;
  if (welcome == 0) {
    Economy::Deal().Set(StoredKeys::SOUND, 1).Set(StoredKeys::MUSIC, 1).Commit();
    MenuUtil::SetActive(WelcomePanel, true);
  } else if (welcome == 1) {
    MenuUtil::SetActive(WelcomePanel, false);
  }
}

void NameEditor::Update() {
  nameofplayer = StoredKeys::name.GetOr(StoredKeys::NameMenuAbsent);
  MenuUtil::SetText(PlayerNameProfile, nameofplayer);
  MenuUtil::SetText(PlayerNameMenu, nameofplayer);
  // Measured on the cleaned name, the same test savePlayerName makes, so the button and the arrows
  // agree with what can be saved. Two letters padded with spaces do not enable it.
  const bool long_enough = CharacterCount(CleanName(Typed())) >= MinNameCharacters;
  if (Norvik::UI::BaseButton* d = Done.Get()) d->SetIsInteractable(long_enough);
  MenuUtil::SetActive(Arrow1, !long_enough);
  MenuUtil::SetActive(Arrow2, long_enough);
  MenuUtil::SetActive(Glow, long_enough);
}

void NameEditor::savePlayerName() {
  const std::string name = CleanName(Typed());
  if (CharacterCount(name) < MinNameCharacters) return;
  savename = name;
  MenuUtil::SetText(WelcomePlayer, "Welcome " + savename);
  StoredKeys::name.Set(savename);
  // Before the gift is collected, saving leads on from the name panel to the start panel;
  // afterwards it is a plain rename and closes the welcome panel.
  if (welcome != 0) {
    MenuUtil::SetActive(WelcomePanel, false);
  } else {
    MenuUtil::SetActive(NamePanel, false);
    MenuUtil::SetActive(StartPanel, true);
  }
}

void NameEditor::CollectAll() {
  MenuUtil::Sound(&MyAudioManager::RewardSound);
  StartCoroutine(ActiveParticles());
}

Engine::Routine NameEditor::ActiveParticles() {
  if (!Particels.empty()) MenuUtil::SetActive(Particels[0], true);
  co_await Engine::WaitForSeconds{3};
  // The gift is paid once: the first of several presses within the effect pays, and the store's
  // flag keeps a later run from paying again.
  if (welcome != 0 || StoredKeys::welcomes.Get() == 1) co_return;
  // Marked before the payment and put back to 0 if the commit fails, so a later press can try
  // again.
  welcome = 1;
  // The "welcomes" flag goes in the same deal as the goods, so the record of payment is committed
  // together with the gift.
  const bool paid = Economy::Deal()
                        .Set(StoredKeys::welcomes, 1)
                        .Add(StoredKeys::cash, 300)
                        .Add(StoredKeys::gold, 75)
                        .Add(StoredKeys::energy, 100)
                        .Add(StoredKeys::grenades, 3)
                        .Add(StoredKeys::healthkits, 2)
                        .Add(StoredKeys::totalweaponsbuy, 1)
                        .Add(StoredKeys::playerlevels, 1)
                        .Commit();
  if (!paid) {
    welcome = 0;
    co_return;
  }
  if (!Particels.empty()) MenuUtil::SetActive(Particels[0], false);
  MenuUtil::SetActive(WelcomePanel, false);
}
