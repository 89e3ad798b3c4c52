// The story loader: every kind of broken or hostile file is rejected with its file, place and
// reason, and only the levels that need it become unavailable.
#include "content/levels/story_loader.h"
#include "content/levels/level_builder.h"
#include "platform/core/log.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace Content::Story;

// A file that cannot be opened gives an empty text, not an error; the failure then shows up in
// whatever parses or searches the text.
std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Parsed once, on first use, and kept until the process ends, so tests can hand out its address
// freely. The story templates are registered before the map is parsed, and the level tests, which
// name a template in their waves, get that registration by calling this function.
const MapData& OldTown() {
  static const MapData map = [] {
    RegisterStoryTemplates();
    std::vector<LoadProblem> problems;
    auto m = ParseMap(MapFile(0), ReadText(std::filesystem::path(GUNWARD_TEST_DATA_DIR) / MapFile(0)), 0,
                      problems);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front().Describe();
    return *m;
  }();
  return map;
}

// A small level of the first map; each case below breaks one thing in it.
constexpr const char* GoodLevel = R"({
  "level": 2, "name": "Test", "map": "old_town",
  "spawn": {"at": [1, 0.2, -17], "yaw": 180},
  "area": {"x": [-40, 8], "z": [-100, -58]},
  "soldiers": [{"kind": "guard", "weapon": "r1", "at": [-30, 0, -95], "facing": "N"}],
  "waves": [{"template": "guard rifleman", "points": [{"at": [-20, 0, -80]}]}],
  "pickUps": [{"weapon": "AK47", "at": [-38, 0, -60]}]
})";

// Changes the first occurrence only. When the text to replace is missing, the test fails and names
// it, so a case cannot quietly run on an unbroken file after the fixture or the data has been
// edited.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(StoryLoader, TheGoodFixtureLoadsAndCountsPlacedAndWaveSoldiers) {
  std::vector<LoadProblem> problems;
  auto level = ParseLevel("levels/level02.json", GoodLevel, 2, &OldTown(), problems);
  ASSERT_TRUE(level) << problems.front().Describe();
  // One placed guard plus one wave point makes 2.
  EXPECT_EQ(level->SoldierTotal(), 2);
  EXPECT_EQ(level->OpponentsLeftSetting(), 1);
}

// The pointer must match exactly, and an empty one means the document as a whole; the reason needs
// to contain only the given part, so the rest of its wording may change freely.
struct BrokenCase {
  const char* what;
  std::string text;
  const char* pointer;
  const char* reason;  // a part of the reason
};

TEST(StoryLoader, EachKindOfBrokenLevelIsRejectedWithItsPlaceAndReason) {
  const std::string g = GoodLevel;
  // 100000 opening brackets and as many closing ones are valid JSON. The parser has to get through
  // that depth without exhausting the stack, and the file is then refused because its root is an
  // array.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Each case makes one change to the good level, and the place expected depends on how far
  // loading gets. 1e300 fits in a double, so the text parses and the coordinate is refused at its
  // own index; 1e999 does not fit, so the whole text is refused with an empty pointer. A missing
  // field is reported at the object that lacks it, an unknown one at the field itself.
  const std::vector<BrokenCase> cases = {
      {"bad JSON", g.substr(0, g.size() / 2), "", "not valid JSON at line"},
      {"not an object", "[1, 2]", "", "expected an object"},
      {"deeply nested", deep, "", "expected an object"},
      {"NaN", Replace(g, "\"yaw\": 180", "\"yaw\": NaN"), "", "not valid JSON"},
      {"missing field", Replace(g, "\"map\": \"old_town\",", ""), "", "missing field \"map\""},
      {"wrong type", Replace(g, "\"level\": 2", "\"level\": \"two\""), "/level", "expected an integer"},
      {"wrong type in a point", Replace(g, "[-30, 0, -95]", "[-30, \"0\", -95]"), "/soldiers/0/at/1",
       "expected a number"},
      {"huge number", Replace(g, "[-30, 0, -95]", "[1e300, 0, -95]"), "/soldiers/0/at/0", "outside"},
      {"number beyond a double", Replace(g, "[-30, 0, -95]", "[1e999, 0, -95]"), "", "not valid JSON"},
      {"unknown template", Replace(g, "guard rifleman", "tank commander"), "/waves/0/template",
       "unknown template \"tank commander\""},
      {"unknown weapon", Replace(g, "AK47", "Blaster"), "/pickUps/0/weapon", "unknown weapon"},
      {"unknown preset", Replace(g, "\"r1\"", "\"r9\""), "/soldiers/0/weapon", "unknown weapon preset"},
      {"unknown field", Replace(g, "\"facing\": \"N\"", "\"facing\": \"N\", \"rout\": []"),
       "/soldiers/0/rout", "unknown field"},
      {"soldier inside a wall", Replace(g, "[-30, 0, -95]", "[-50, 0, -30]"), "/soldiers/0/at", "inside T5"},
      {"soldier in the air", Replace(g, "[-30, 0, -95]", "[-30, 4, -95]"), "/soldiers/0/at",
       "off the walkable surface"},
      {"soldier outside the map", Replace(g, "[-30, 0, -95]", "[-300, 0, -95]"), "/soldiers/0/at",
       "outside the map"},
      {"wave point in a fence", Replace(g, "[-20, 0, -80]", "[0, 0, -101]"), "/waves/0/points/0/at",
       "fence F0-1"},
      {"empty wave", Replace(g, "\"points\": [{\"at\": [-20, 0, -80]}]", "\"points\": []"), "/waves/0/points",
       "expected 1..32 entries"},
      {"wrong map", Replace(g, "\"old_town\"", "\"harbour\""), "/map", "not \"harbour\""},
      {"wrong level number", Replace(g, "\"level\": 2", "\"level\": 3"), "/level", "holds level 3"},
      {"unknown facing", Replace(g, "\"facing\": \"N\"", "\"facing\": \"up\""), "/soldiers/0/facing",
       "unknown facing"},
      {"patrol without a route", Replace(g, "\"kind\": \"guard\"", "\"kind\": \"patrol\""), "/soldiers/0",
       "missing field \"route\""},
  };
  for (const BrokenCase& c : cases) {
    // A fresh list for each case, so a problem from an earlier case cannot satisfy this one.
    std::vector<LoadProblem> problems;
    auto level = ParseLevel("levels/level02.json", c.text, 2, &OldTown(), problems);
    EXPECT_FALSE(level) << c.what;
    ASSERT_FALSE(problems.empty()) << c.what;
    // One change can cause more than one problem, so the expected one may stand anywhere in the
    // list. File, pointer and reason must match within the same entry.
    bool found = false;
    for (const LoadProblem& p : problems)
      found = found || (p.file == "levels/level02.json" && p.pointer == c.pointer &&
                        p.reason.find(c.reason) != std::string::npos);
    EXPECT_TRUE(found) << c.what << ": got " << problems.front().Describe();
  }
}

// A null map stands for a map that was rejected. The level text itself is good, so exactly one
// problem is expected, and it names the map's file so that the reader looks there and not in the
// level.
TEST(StoryLoader, ALevelWhoseMapWasRejectedIsRejected) {
  std::vector<LoadProblem> problems;
  EXPECT_FALSE(ParseLevel("levels/level02.json", GoodLevel, 2, nullptr, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].reason.find("maps/old_town.json"), std::string::npos);
}

TEST(StoryLoader, BrokenMapsAreRejectedWithTheirPlace) {
  const std::string map = ReadText(std::filesystem::path(GUNWARD_TEST_DATA_DIR) / MapFile(0));
  // These edits are made to the real map file, so they depend on its exact text and spacing. The
  // ramp's area shrinks from 20 to 8 along z while its climb is untouched, which makes it too
  // steep. The bounds have their x limits swapped, so the footprint has no width. The helicopter
  // route keeps one point, below the minimum of two.
  const std::vector<BrokenCase> cases = {
      {"unknown hidden block", Replace(map, "\"hide\": \"T22 south gate\"", "\"hide\": \"T99\""), "/end/hide",
       "no block \"T99\""},
      {"a ramp too steep",
       Replace(map, "\"area\": {\"x\": [38, 40], \"z\": [-178, -158]}",
               "\"area\": {\"x\": [38, 40], \"z\": [-178, -170]}"),
       "/stairs/0", "climbs at"},
      {"an empty footprint",
       Replace(map, "{\"x\": [-90, 90], \"z\": [-262, 196]}", "{\"x\": [90, -90], \"z\": [-262, 196]}"),
       "/bounds", "the footprint is empty"},
      {"a duplicated id", Replace(map, "\"id\": \"T3 chicane A\"", "\"id\": \"T4 chicane B\""),
       "/blocks/3/id", "used twice"},
      {"a helicopter of one point",
       Replace(map, "[[-70, 45, 150], [70, 45, 150], [70, 50, -240], [-70, 50, -240]]", "[[-70, 45, 150]]"),
       "/helicopter/points", "expected 2..64 entries"},
  };
  for (const BrokenCase& c : cases) {
    std::vector<LoadProblem> problems;
    EXPECT_FALSE(ParseMap(MapFile(0), c.text, 0, problems)) << c.what;
    bool found = false;
    for (const LoadProblem& p : problems)
      found = found || (p.pointer == c.pointer && p.reason.find(c.reason) != std::string::npos);
    EXPECT_TRUE(found) << c.what << ": got " << (problems.empty() ? "nothing" : problems.front().Describe());
  }
}

// A copy of the data folder with one level broken: the log names the file, the place and the reason,
// that level alone is unavailable, and the others load.
TEST(StoryLoader, ABrokenLevelFileLeavesTheOtherLevelsAvailable) {
  Testkit::TempDir dir;
  std::filesystem::copy(GUNWARD_TEST_DATA_DIR, dir.Path(), std::filesystem::copy_options::recursive);
  // The old text is read in full before the next line opens the same file for writing, which
  // empties it. The edit moves the second soldier, index 1, to the spot inside T5 that the fixture
  // cases also use.
  const std::string broken = Replace(ReadText(dir.Path() / LevelFile(1)), "[-5, 0, -45]", "[-50, 0, -30]");
  std::ofstream(dir.Path() / LevelFile(1)) << broken;
  // Has to exist before LoadStory runs, because the problems are logged during loading.
  Engine::LogCapture log;
  StoryContent story = LoadStory(dir.Path());
  EXPECT_FALSE(story.Available(1));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                           "levels/level01.json at /soldiers/1/at: (-50, 0, -30) is inside T5"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "level 1 is not available"));
  // Levels 2 to 5 share the map of level 1, so this also shows that a bad level does not take its
  // map down with it.
  for (int n = 2; n <= LevelCount; ++n) EXPECT_TRUE(story.Available(n)) << n;
}

TEST(StoryLoader, ABrokenMapFileMakesItsFiveLevelsUnavailable) {
  Testkit::TempDir dir;
  std::filesystem::copy(GUNWARD_TEST_DATA_DIR, dir.Path(), std::filesystem::copy_options::recursive);
  { std::ofstream(dir.Path() / MapFile(0)) << "{ \"id\": "; }
  Engine::LogCapture log;
  StoryContent story = LoadStory(dir.Path());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "maps/old_town.json: not valid JSON at line 1"));
  // The first map serves levels 1 to 5. Their own files are untouched, so it is the map alone that
  // makes them unavailable.
  for (int n = 1; n <= 5; ++n) EXPECT_FALSE(story.Available(n)) << n;
}

}  // namespace
