// ShareNetwork: the share request of the desktop (the clipboard).
#include "menu/share_network.h"

#include "menu/main_menu_manager.h"
#include "menu/menu_util.h"
#include "platform/core/log.h"
#include "platform/device/device.h"

// Offline, a share request plays the error sound and shows the menu's no-network notice; online,
// it copies link to the clipboard and a coroutine shows CopiedNotice for three seconds.
void ShareNetwork::ShareGame() {
  if (!Engine::Device::IsInternetReachable()) {
    MenuUtil::Sound(&MyAudioManager::ErrorSound);
    if (MainMenuManager* m = MainMenuManager::Instance.Get()) m->ShowNoNet();
    return;
  }
  MenuUtil::Sound(&MyAudioManager::NextSound);
  shareText();
}

void ShareNetwork::shareText() {
  // A failed copy ends here, so the notice appears only when the text was copied.
  if (!Engine::Device::CopyToClipboard(link)) return;
  Engine::Log::Info("The share text is on the clipboard");
  StartCoroutine(ShowCopied());
}

Engine::Routine ShareNetwork::ShowCopied() {
  MenuUtil::SetActive(CopiedNotice, true);
  co_await Engine::WaitForSeconds{3};
  MenuUtil::SetActive(CopiedNotice, false);
}
