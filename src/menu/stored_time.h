// Date-time keys of the store ("PLAYDATE", "spinTime", the video slots' times): written as ISO-8601
// local time with its offset, read in that form or in the local general form earlier versions
// wrote. A key that cannot be read is treated as absent, with a log line, never as a failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "progress/stored_keys.h"

namespace StoredTime {

// The moment stored under key; empty when the key is absent, empty or unreadable (logged).
std::optional<int64_t> Read(const StoredKeys::TextKey& key);
// The text the store keeps for a moment (ISO-8601 with offset).
std::string Format(int64_t moment);
// Writes the clock's current moment under key and returns the text written.
std::string WriteNow(const StoredKeys::TextKey& key);

}  // namespace StoredTime
