// The checking JSON reader of the story's files: every accessor checks presence, type and range of
// a value and records a failure with the value's JSON pointer and the reason. Internal to the
// story loader.
#pragma once

#include "content/levels/story_data.h"
#include "content/levels/story_loader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Content::Story::Detail {

using Json = nlohmann::json;
using Engine::Vec3;

// Every coordinate of the story lies within this of the origin; anything larger is a broken file.
inline constexpr float CoordinateLimit = 5000;
// Upper bound of a point's y only; Point pairs it with a lower bound of -1.
inline constexpr float HeightLimit = 200;
// The character capsules of soldiers and zombies.
inline constexpr float CharacterRadius = 0.35f;
// Ramps: the flat landing at their top, and the steepest walk below it.
inline constexpr float RampLanding = 1.2f;
inline constexpr float MaxRampSlope = 38;

// A checking reader over one document: every accessor checks presence, type and range, and a
// failure records the pointer of the value and the reason.
class Reader {
 public:
  // The file name is copied, but the problem list is held by reference and must outlive the
  // reader.
  Reader(std::string_view file, std::vector<LoadProblem>& problems) : file_(file), problems_(problems) {}

  // Counts only failures recorded through this reader, so problems already in a shared list do not
  // make it fail.
  bool Ok() const { return failures_ == 0; }

  // Recording a failure neither throws nor stops the reading. Callers carry on where they can, so
  // one pass may report several problems. An empty pointer means the whole document.
  void Fail(const std::string& pointer, std::string reason) {
    ++failures_;
    problems_.push_back({file_, pointer, std::move(reason)});
  }

  static std::string TypeName(const Json& j) { return j.type_name(); }

  // The object at j, with only the given keys allowed (a misspelt key would silently lose data).
  bool Object(const Json& j, const std::string& ptr, std::initializer_list<std::string_view> keys) {
    if (!j.is_object()) {
      Fail(ptr, fmt::format("expected an object, found {}", TypeName(j)));
      return false;
    }
    // Every unknown key is reported before the function returns. Missing keys are not noticed
    // here; that is left to Field.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (std::string_view k : keys) known = known || it.key() == k;
      if (!known) {
        Fail(ptr + "/" + Escape(it.key()), "unknown field");
        ok = false;
      }
    }
    return ok;
  }

  // The result points into the document and lasts only as long as the document is left unchanged.
  // A missing field is reported at the object's pointer, as the value has none. An explicit null
  // counts as present and then fails the accessor's type check.
  const Json* Field(const Json& obj, const std::string& ptr, std::string_view key, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) Fail(ptr, fmt::format("missing field \"{}\"", key));
      return nullptr;
    }
    return &*it;
  }

  bool Number(const Json& j, const std::string& ptr, float& out, float lo, float hi) {
    if (!j.is_number()) {
      Fail(ptr, fmt::format("expected a number, found {}", TypeName(j)));
      return false;
    }
    const double v = j.get<double>();
    // This has to be tested by itself: NaN compares false with both bounds, so the range check
    // alone would let it through.
    if (!std::isfinite(v)) {
      Fail(ptr, "the number is not finite");
      return false;
    }
    if (v < lo || v > hi) {
      Fail(ptr, fmt::format("{} is outside {}..{}", v, lo, hi));
      return false;
    }
    // The range is checked on the double and out is written only after every check, so a rejected
    // number leaves the caller's value as it was.
    out = static_cast<float>(v);
    return true;
  }

  bool Number(const Json& obj, const std::string& ptr, std::string_view key, float& out, float lo, float hi,
              bool required = true) {
    const Json* j = Field(obj, ptr, key, required);
    // An absent optional field is a success that leaves out untouched, so callers set the default
    // beforehand. An absent required one has already been reported by Field and returns false. The
    // other accessors follow the same rule.
    return j ? Number(*j, Path(ptr, key), out, lo, hi) : !required;
  }

  bool Integer(const Json& obj, const std::string& ptr, std::string_view key, int& out, int lo, int hi) {
    const Json* j = Field(obj, ptr, key, true);
    if (!j) return false;
    // The written form decides: 3 is accepted, while 3.0 is parsed as a floating-point number and
    // refused.
    if (!j->is_number_integer()) {
      Fail(Path(ptr, key), fmt::format("expected an integer, found {}", TypeName(*j)));
      return false;
    }
    // Reading into a wide type first lets 5000000000 fail the range check instead of being cut
    // down to some valid int.
    const long long v = j->get<long long>();
    if (v < lo || v > hi) {
      Fail(Path(ptr, key), fmt::format("{} is outside {}..{}", v, lo, hi));
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }

  bool String(const Json& obj, const std::string& ptr, std::string_view key, std::string& out,
              bool required = true) {
    const Json* j = Field(obj, ptr, key, required);
    if (!j) return !required;
    if (!j->is_string()) {
      Fail(Path(ptr, key), fmt::format("expected a string, found {}", TypeName(*j)));
      return false;
    }
    out = j->get<std::string>();
    if (out.size() > 200) {
      Fail(Path(ptr, key), "the text is longer than 200 characters");
      return false;
    }
    return true;
  }

  // A flag is never required: when absent it keeps the caller's default and counts as success.
  bool Bool(const Json& obj, const std::string& ptr, std::string_view key, bool& out) {
    const Json* j = Field(obj, ptr, key, false);
    if (!j) return true;
    if (!j->is_boolean()) {
      Fail(Path(ptr, key), fmt::format("expected true or false, found {}", TypeName(*j)));
      return false;
    }
    out = j->get<bool>();
    return true;
  }

  // An array of n numbers within lo..hi.
  bool Numbers(const Json& j, const std::string& ptr, float* out, size_t n, float lo, float hi) {
    if (!j.is_array() || j.size() != n) {
      Fail(ptr, fmt::format("expected an array of {} numbers", n));
      return false;
    }
    bool ok = true;
    // The call stands before "&& ok" so that a bad element does not stop the check of the rest.
    // With limits of -5000..5000, [1, "a", 9999] reports both /1 and /2. After a failure out may
    // be partly filled, which is why callers read into a local array first.
    for (size_t i = 0; i < n; ++i) ok = Number(j[i], Path(ptr, i), out[i], lo, hi) && ok;
    return ok;
  }

  bool Point(const Json& obj, const std::string& ptr, std::string_view key, Vec3& out, bool required = true) {
    const Json* j = Field(obj, ptr, key, required);
    if (!j) return !required;
    return Point(*j, Path(ptr, key), out);
  }

  bool Point(const Json& j, const std::string& ptr, Vec3& out) {
    float v[3];
    if (!Numbers(j, ptr, v, 3, -CoordinateLimit, CoordinateLimit)) return false;
    // Height has tighter limits than the shared coordinate range: [0, 250, 0] passes the array
    // check and then fails here at index 1, since 250 is above 200.
    if (v[1] < -1 || v[1] > HeightLimit) {
      Fail(Path(ptr, 1), fmt::format("height {} is outside -1..{}", v[1], HeightLimit));
      return false;
    }
    out = {v[0], v[1], v[2]};
    return true;
  }

  bool Points(const Json& obj, const std::string& ptr, std::string_view key, std::vector<Vec3>& out,
              size_t minimum, bool required = true) {
    const Json* j = Field(obj, ptr, key, required);
    if (!j) return !required;
    const std::string p = Path(ptr, key);
    // At most 64 points are accepted; a list of the wrong length is refused before any point is
    // read.
    if (!Array(*j, p, minimum, 64)) return false;
    bool ok = true;
    for (size_t i = 0; i < j->size(); ++i) {
      Vec3 v;
      if (Point((*j)[i], Path(p, i), v)) {
        // Good points are appended to whatever out already holds, and bad ones are left out. After
        // a failure the positions in out may no longer match those in the file, so use the list
        // only when the result is true.
        out.push_back(v);
      } else {
        ok = false;
      }
    }
    return ok;
  }

  // Both bounds are inclusive.
  bool Array(const Json& j, const std::string& ptr, size_t minimum, size_t maximum) {
    if (!j.is_array()) {
      Fail(ptr, fmt::format("expected an array, found {}", TypeName(j)));
      return false;
    }
    if (j.size() < minimum || j.size() > maximum) {
      Fail(ptr, fmt::format("expected {}..{} entries, found {}", minimum, maximum, j.size()));
      return false;
    }
    return true;
  }

  // A footprint {"x": [x0, x1], "z": [z0, z1]} with x0 < x1 and z0 < z1.
  bool Footprint(const Json& obj, const std::string& ptr, std::string_view key, Rect& out) {
    const Json* j = Field(obj, ptr, key, true);
    if (!j) return false;
    const std::string p = Path(ptr, key);
    if (!Object(*j, p, {"x", "z"})) return false;
    float x[2], z[2];
    // Both ranges are looked up before either is tested, so a footprint lacking x and z reports
    // both at once.
    const Json* jx = Field(*j, p, "x", true);
    const Json* jz = Field(*j, p, "z", true);
    if (!jx || !jz) return false;
    // The z range is read only when x was good, so z[0] and z[1] may be unset after a failure; the
    // return below keeps them from being used.
    const bool ok = Numbers(*jx, Path(p, "x"), x, 2, -CoordinateLimit, CoordinateLimit) &&
                    Numbers(*jz, Path(p, "z"), z, 2, -CoordinateLimit, CoordinateLimit);
    if (!ok) return false;
    // Equal ends are refused too: [3, 3] has no width.
    if (!(x[0] < x[1]) || !(z[0] < z[1])) {
      Fail(p, "the footprint is empty: each range must run from the lower to the higher value");
      return false;
    }
    out = {x[0], x[1], z[0], z[1]};
    return true;
  }

  // Yaw degrees from "N", "E", "S", "W", "SE" ... or a number.
  bool Facing(const Json& obj, const std::string& ptr, std::string_view key, float& out, bool required) {
    const Json* j = Field(obj, ptr, key, required);
    if (!j) return !required;
    const std::string p = Path(ptr, key);
    // Degrees are kept as written and not wrapped, so -90 and 270 stay different values even
    // though they face the same way.
    if (j->is_number()) return Number(*j, p, out, -360, 360);
    if (j->is_string()) {
      // Yaw grows clockwise from north in steps of 45, so "SE" gives 135. The match is exact, and
      // "se" is an unknown facing.
      static const std::pair<const char*, float> names[] = {{"N", 0},   {"NE", 45},  {"E", 90},  {"SE", 135},
                                                            {"S", 180}, {"SW", 225}, {"W", 270}, {"NW", 315}};
      for (const auto& [name, yaw] : names) {
        if (j->get<std::string>() == name) {
          out = yaw;
          return true;
        }
      }
      Fail(p, fmt::format("unknown facing \"{}\" (N, NE, E, SE, S, SW, W, NW or degrees)",
                          j->get<std::string>()));
      return false;
    }
    Fail(p, fmt::format("expected a facing, found {}", TypeName(*j)));
    return false;
  }

  template <class E>
  bool Enum(const Json& obj, const std::string& ptr, std::string_view key, E& out,
            std::initializer_list<std::pair<const char*, E>> names, bool required = true) {
    std::string s;
    if (!String(obj, ptr, key, s, required)) return false;
    // String leaves s empty when an optional field is absent, and out then keeps its default. An
    // optional field written as "" is treated the same way, while a required one goes on to fail
    // as an unknown value.
    if (s.empty() && !required) return true;
    std::string list;
    for (const auto& [name, value] : names) {
      if (s == name) {
        out = value;
        return true;
      }
      // The accepted names are gathered during the search, so the failure message can list them
      // all without a second pass.
      list += (list.empty() ? "" : ", ") + std::string(name);
    }
    Fail(Path(ptr, key), fmt::format("unknown value \"{}\" ({})", s, list));
    return false;
  }

  bool GroundField(const Json& obj, const std::string& ptr, std::string_view key, Ground& out,
                   bool required = false) {
    return Enum<Ground>(obj, ptr, key, out,
                        {{"concrete", Ground::Concrete},
                         {"dirt", Ground::Dirt},
                         {"grass", Ground::Grass},
                         {"metal", Ground::Metal},
                         {"wood", Ground::Wood}},
                        required);
  }

  bool LookField(const Json& obj, const std::string& ptr, std::string_view key, Look& out,
                 bool required = false) {
    const Json* j = Field(obj, ptr, key, required);
    if (!j) return !required;
    const std::string p = Path(ptr, key);
    if (!Object(*j, p, {"surface", "tint"})) return false;
    using K = Engine::SurfaceKind;
    // The look as a whole may be optional, but once it is present its surface is required. The
    // tint is checked even if the surface failed, so both problems show up in one run.
    bool ok = Enum<K>(*j, p, "surface", out.kind,
                      {{"concrete", K::Concrete},
                       {"dirt", K::Dirt},
                       {"grass", K::Grass},
                       {"metal", K::Metal},
                       {"wood", K::Wood},
                       {"brick", K::Brick},
                       {"asphalt", K::Asphalt},
                       {"camo", K::Camo},
                       {"sand", K::Sand},
                       {"rock", K::Rock},
                       {"plaster", K::Plaster},
                       {"roof", K::Roof}});
    if (const Json* t = Field(*j, p, "tint", false)) {
      float c[3];
      if (Numbers(*t, Path(p, "tint"), c, 3, 0, 2)) {
        out.tint = {c[0], c[1], c[2]};
      } else {
        ok = false;
      }
    }
    return ok;
  }

  bool Colour(const Json& obj, const std::string& ptr, std::string_view key, Engine::Color& out) {
    const Json* j = Field(obj, ptr, key, false);
    if (!j) return true;
    float c[3];
    if (!Numbers(*j, Path(ptr, key), c, 3, 0, 2)) return false;
    // Only three components are read; the file cannot set the alpha, which is left to
    // Engine::Color.
    out = {c[0], c[1], c[2]};
    return true;
  }

  // The array under key (absent: empty), calling each(entry, pointer) for every entry.
  template <class F>
  bool List(const Json& obj, const std::string& ptr, std::string_view key, size_t maximum, F&& each) {
    const Json* j = Field(obj, ptr, key, false);
    if (!j) return true;
    const std::string p = Path(ptr, key);
    if (!Array(*j, p, 0, maximum)) return false;
    bool ok = true;
    // The callback returns whether its entry was good. It is called before "&& ok", so one bad
    // entry does not hide problems in those after it.
    for (size_t i = 0; i < j->size(); ++i) ok = each((*j)[i], Path(p, i)) && ok;
    return ok;
  }

  static std::string Path(const std::string& ptr, std::string_view key) { return ptr + "/" + Escape(key); }
  static std::string Path(const std::string& ptr, size_t index) { return ptr + "/" + std::to_string(index); }

  // JSON Pointer separates steps with '/' and escapes with '~', so both must be replaced inside a
  // key. Going character by character keeps the '~' of a new "~1" from being escaped again:
  // "a/b~c" becomes "a~1b~0c".
  static std::string Escape(std::string_view key) {
    std::string out;
    for (char c : key) {
      if (c == '~') {
        out += "~0";
      } else if (c == '/') {
        out += "~1";
      } else {
        out += c;
      }
    }
    return out;
  }

  const std::string& File() const { return file_; }

 private:
  std::string file_;
  std::vector<LoadProblem>& problems_;
  int failures_ = 0;
};

// Parses the text as JSON; a syntax error is reported with its line and column.
inline std::optional<Json> ParseText(Reader& r, std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // Line and column of the byte the parser stopped at.
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what = e.what();
    if (const size_t colon = what.rfind(": "); colon != std::string::npos) what = what.substr(colon + 2);
    r.Fail("", fmt::format("not valid JSON at line {}, column {}: {}", line, column, what));
  } catch (const std::exception& e) {
    // Not every failure is a syntax error: a number too large for a double, such as 1e999, throws
    // another exception type without a byte position. The parse_error handler has to stand first,
    // since this one would catch it as well.
    r.Fail("", fmt::format("not valid JSON: {}", e.what()));
  }
  return std::nullopt;
}

}  // namespace Content::Story::Detail
