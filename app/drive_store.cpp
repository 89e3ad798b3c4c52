// Drive commands of the key-value store: read, write and test keys of the process-wide store.
//   store get KEY int|float|text        -> ok VALUE (an absent key reads as the game's table says:
//                                          "TouchS" 30, other numbers 0, texts empty); a text comes
//                                          escaped as inside a JSON string (\n, \t, \\ ...)
//   store set KEY int|float|text VALUE  -> ok (text: the rest of the line after the one space or tab
//                                          that ends the type, kept exactly; may be empty)
// A key of the game's table asked for with another kind than its own is an error.
//   store has KEY                       -> ok true | ok false
#include "drive.h"
#include "platform/store/store.h"
#include "progress/stored_keys.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace App {
namespace {

enum class Kind { Int, Float, Text, Unknown };

Kind KindOf(const std::string& word) {
  if (word == "int") return Kind::Int;
  if (word == "float") return Kind::Float;
  if (word == "text") return Kind::Text;
  return Kind::Unknown;
}

const char* KindName(StoredKeys::Kind kind) {
  switch (kind) {
    case StoredKeys::Kind::Int:
      return "int";
    case StoredKeys::Kind::Float:
      return "float";
    case StoredKeys::Kind::Text:
      break;
  }
  return "text";
}

// An error reply when the game's table keeps the key with another kind, else empty.
std::string KindMismatch(const std::string& key, const std::string& asked) {
  const StoredKeys::Row* row = StoredKeys::Find(key);
  if (!row || asked == KindName(row->kind)) return {};
  return "key '" + key + "' is " + (row->kind == StoredKeys::Kind::Int ? "an " : "a ") + KindName(row->kind);
}

DriveReply Get(const DriveArgs& a) {
  if (a.Count() != 3) return DriveReply::Error("usage: store get KEY int|float|text");
  const std::string& key = a[1];
  if (KindOf(a[2]) != Kind::Unknown) {
    if (std::string wrong = KindMismatch(key, a[2]); !wrong.empty()) return DriveReply::Error(wrong);
  }
  const StoredKeys::Row* row = StoredKeys::Find(key);
  switch (KindOf(a[2])) {
    case Kind::Int:
      return DriveReply::Ok(std::to_string(Engine::Store::GetInt(key, row ? row->absentInt : 0)));
    case Kind::Float:
      return DriveReply::Ok(FormatFloat(Engine::Store::GetFloat(key, row ? row->absentFloat : 0)));
    case Kind::Text:
      return DriveReply::Ok(
          EscapeText(Engine::Store::GetString(key, row ? row->absentText : std::string_view{})));
    case Kind::Unknown:
      break;
  }
  return DriveReply::Error("unknown type '" + a[2] + "' (int, float or text)");
}

DriveReply Set(const DriveArgs& a) {
  if (a.Count() < 3) return DriveReply::Error("usage: store set KEY int|float|text VALUE");
  const std::string& key = a[1];
  Kind kind = KindOf(a[2]);
  if (kind == Kind::Unknown) return DriveReply::Error("unknown type '" + a[2] + "' (int, float or text)");
  if (std::string wrong = KindMismatch(key, a[2]); !wrong.empty()) return DriveReply::Error(wrong);
  bool written = false;
  if (kind == Kind::Text) {
    written = Engine::Store::SetString(key, a.Count() > 3 ? a.Rest(3) : std::string());
  } else {
    if (a.Count() != 4) return DriveReply::Error("usage: store set KEY int|float VALUE");
    if (kind == Kind::Int) {
      int v = 0;
      if (!ParseInt(a[3], v)) return DriveReply::Error("not an integer: " + a[3]);
      written = Engine::Store::SetInt(key, v);
    } else {
      float v = 0;
      if (!ParseFloat(a[3], v)) return DriveReply::Error("not a finite number: " + a[3]);
      written = Engine::Store::SetFloat(key, v);
    }
  }
  if (!written) {
    if (!Engine::Store::IsOpen()) return DriveReply::Error("store not open");
    const std::string why = Engine::Store::SavingDisabledReason();
    return DriveReply::Error(why.empty() ? "write failed" : "write failed: " + why);
  }
  return DriveReply::Ok();
}

DriveReply Has(const DriveArgs& a) {
  if (a.Count() != 2) return DriveReply::Error("usage: store has KEY");
  return DriveReply::Ok(Engine::Store::HasKey(a[1]) ? "true" : "false");
}

DriveCommand storeCommand("store", [](const DriveArgs& a) -> DriveReply {
  if (a.Count() == 0) return DriveReply::Error("usage: store get|set|has KEY ...");
  if (a[0] == "get") return Get(a);
  if (a[0] == "set") return Set(a);
  if (a[0] == "has") return Has(a);
  return DriveReply::Error("unknown store command '" + a[0] + "' (get, set or has)");
});

}  // namespace
}  // namespace App
