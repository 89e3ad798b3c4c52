// Input fields: focus, typed text, backspace, the character limit counted in code points, and the
// end of editing.
#include "platform/ui/input_field.h"

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/render2d.h"
#include "platform/ui/graphic.h"

namespace Engine {
namespace {

// DecodeUtf8 advances i past each code point, which is what moves the loop on.
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    Render2D::DecodeUtf8(s, i);
    ++n;
  }
  return n;
}

// The byte length of the first `limit` code points.
size_t PrefixBytes(std::string_view s, size_t limit) {
  // The cut falls between code points, never inside one: "né" with a limit of 1 gives 1 byte, with
  // 2 gives 3. A limit past the end gives the full size, so resizing to the result cannot lengthen
  // a string.
  size_t i = 0;
  for (size_t n = 0; n < limit && i < s.size(); ++n) Render2D::DecodeUtf8(s, i);
  return i;
}

}  // namespace

void InputField::SetText(std::string text, bool notify) {
  if (characterLimit > 0) text.resize(PrefixBytes(text, static_cast<size_t>(characterLimit)));
  if (text == text_) {
    // Unchanged text is still pushed out, so a text component or placeholder assigned since the
    // last call catches up.
    Refresh();
    return;
  }
  text_ = std::move(text);
  Refresh();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
  if (focused_ || !IsActiveAndEnabled() || !IsInteractable()) return;
  // Set before the selection changes, so an activation repeated from a selection callback returns
  // at once.
  focused_ = true;
  // Being the selected object is what lets a press elsewhere end the editing, through OnDeselect.
  if (auto* es = EventSystem::Current(); es && es->SelectedGameObject() != &GetGameObject())
    es->SetSelectedGameObject(&GetGameObject());
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the listeners run, so one that disables or deselects the field does not trigger
  // onEndEdit a second time.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::Start() {
  Refresh();
}

// Returns whether the text changed. The limit is applied to the joined text: "abcd" plus "xy" with
// a limit of 5 becomes "abcdx", and a field already at its limit reports no change.
bool InputField::Append(std::string_view utf8) {
  std::string add;
  for (size_t i = 0; i < utf8.size();) {
    const size_t start = i;
    const uint32_t cp = Render2D::DecodeUtf8(utf8, i);
    if (cp < 32 || cp == 127) continue;  // control characters are keys, not text
    add.append(utf8.substr(start, i - start));
  }
  if (add.empty()) return false;
  std::string next = text_ + add;
  if (characterLimit > 0) next.resize(PrefixBytes(next, static_cast<size_t>(characterLimit)));
  if (next == text_) return false;
  text_ = std::move(next);
  return true;
}

// Removes one code point, not one byte, so an accent stored as a separate combining mark goes
// before its letter.
bool InputField::Backspace() {
  if (text_.empty()) return false;
  const size_t n = CodePoints(text_);
  text_.resize(PrefixBytes(text_, n - 1));
  return true;
}

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  bool changed = false;
  const std::string& typed = Input::InputString();
  // Backspace and Return may also arrive as characters in the typed text.
  for (size_t i = 0; i < typed.size();) {
    const size_t start = i;
    const uint32_t cp = Render2D::DecodeUtf8(typed, i);
    if (cp == '\b') {
      changed |= Backspace();
    } else if (cp == '\n' || cp == '\r') {
      // Characters typed after a line break in the same frame are dropped.
      break;
    } else {
      changed |= Append(std::string_view(typed).substr(start, i - start));
    }
  }
  if (Input::GetKeyDown(KeyCode::Backspace)) changed |= Backspace();
  // Listeners run once per frame however many characters came in, and after Refresh, so they find
  // the widget up to date.
  if (changed) {
    Refresh();
    onValueChanged.Invoke(text_);
  }
  // Comes last so that onEndEdit carries the characters typed in this same frame.
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Escape)) DeactivateInputField();
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != 0) return;
  ActivateInputField();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  DeactivateInputField();
}

void InputField::Refresh() {
  if (Text* t = textComponent.Get()) t->SetText(text_);
  // The placeholder's enabled flag is driven from here, so a value set elsewhere lasts only until
  // the next refresh.
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

}  // namespace Engine
