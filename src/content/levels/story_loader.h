// Reading the story's maps and levels from the JSON files of the data folder. A broken or hostile
// file is rejected whole with its file, the place in it (a JSON pointer) and the reason, and the
// levels that need it are not available; nothing a file holds can crash the game.
#pragma once

#include "content/levels/story_data.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Content::Story {

struct LoadProblem {
  std::string file;     // relative to the data folder
  std::string pointer;  // JSON pointer of the offending value ("" for the whole file)
  std::string reason;
  std::string Describe() const;  // "file at pointer: reason"
};

// Files of the data folder.
std::string MapFile(int chapter);  // "maps/old_town.json" ...
std::string LevelFile(int level);  // "levels/level07.json"

// Parses one map file's text. On any problem returns nothing and appends the problems.
std::optional<MapData> ParseMap(std::string_view file, std::string_view text, int chapter,
                                std::vector<LoadProblem>& problems);
// Parses one level file's text against its map (null when the map is missing: the level is
// rejected). On any problem returns nothing and appends the problems.
std::optional<LevelData> ParseLevel(std::string_view file, std::string_view text, int number,
                                    const MapData* map, std::vector<LoadProblem>& problems);

// Why a character standing with its feet at p (capsule radius r) would be misplaced in the map:
// outside it, inside a block, room wall or fence, or above the ground with nothing under it.
// Empty when it stands well.
std::string StandingProblem(const MapData& map, Engine::Vec3 p, float radius);

// Loads every map and level of a data folder (registering the templates levels name first); each
// problem is written to the log as an error.
StoryContent LoadStory(const std::filesystem::path& folder, std::vector<LoadProblem>* problems = nullptr);

// The data folder the game reads: "data" beside the program, else the project's data folder.
std::filesystem::path DataFolder();
// Points the game at another data folder and forgets what was loaded (tests).
void SetDataFolder(std::filesystem::path folder);

// The story of the data folder, loaded on first use.
const StoryContent& Story();
// Whether level 1..20 can be played; a level whose files were rejected cannot.
bool LevelAvailable(int level);

}  // namespace Content::Story
