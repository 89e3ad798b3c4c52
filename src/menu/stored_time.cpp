// Date-time keys of the store.
#include "menu/stored_time.h"

#include "platform/clock/clock.h"
#include "platform/core/log.h"
#include "platform/store/store.h"

#include <string>

namespace StoredTime {

// Converts between the store's date-time text and the clock's moments. Read gives nullopt for text
// that is empty or does not parse, so the wheel and the video slots can end a wait they cannot
// measure.
std::optional<int64_t> Read(const StoredKeys::TextKey& key) {
  const std::string text = key.Get();
  // Empty text returns quietly; only text that fails to parse is logged.
  if (text.empty()) return std::nullopt;
  int64_t moment = 0;
  if (Engine::Clock::ParseStoredDateTime(text, moment)) return moment;
  Engine::Log::Warningf("Stored date-time \"{}\" is not readable; treated as absent",
                        std::string(key.Name()));
  return std::nullopt;
}

std::string Format(int64_t moment) {
  return Engine::Clock::FormatIso8601(moment);
}

std::string WriteNow(const StoredKeys::TextKey& key) {
  std::string text = Format(Engine::Clock::Now());
  key.Set(text);
  return text;
}

}  // namespace StoredTime
