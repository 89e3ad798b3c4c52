// Text input fields: focused by a click, they take the text typed each frame (Input::InputString),
// remove a character on Backspace and end editing on Return, Escape or when another object is
// pressed. Setting the text from code calls no listener unless the caller asks for it.
#pragma once

#include "platform/core/object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

#include <string>

namespace Engine {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
 public:
  Handle<Text> textComponent;   // shows the text
  Handle<Graphic> placeholder;  // shown while the text is empty
  int characterLimit = 0;       // in characters (code points); 0 for no limit
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;

  const std::string& GetText() const { return text_; }
  // Cut to the character limit; listeners of onValueChanged run only if notify and it changed.
  void SetText(std::string text, bool notify = false);
  void SetTextWithoutNotify(std::string text) { SetText(std::move(text), false); }

  bool IsFocused() const { return focused_; }
  void ActivateInputField();
  // Ends editing: onEndEdit runs if the field was focused.
  void DeactivateInputField();

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnPointerClick(PointerEventData& eventData) override;
  void OnDeselect() override;

 private:
  void Refresh();
  bool Append(std::string_view utf8);
  bool Backspace();

  std::string text_;
  bool focused_ = false;
};

}  // namespace Engine
