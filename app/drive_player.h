// Drive commands of the player on foot: "get OBJECT.MEMBER" reads public state through a table of
// named getters, "aim X Y Z" turns the player's view toward a world point through the look input.
#pragma once

#include "drive.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

// A readable object of "get": its members and how to find it (index for families such as
// soldier[2]; -1 when the name carries none). find returns null when the object is absent.
struct DriveObject {
  std::string name;
  std::function<const void*(int index)> find;
  std::vector<std::pair<std::string, std::function<std::string(const void*)>>> members;
};

// Adds an object to the table (at static initialisation time, like DriveCommand).
void RegisterDriveObject(DriveObject object);

// Runs "get OBJECT.MEMBER" (OBJECT may be NAME or NAME[INDEX]).
DriveReply DriveGet(std::string_view path);
// Runs "aim X Y Z" for at most maxFrames frames.
DriveReply DriveAim(float x, float y, float z, int maxFrames = 600);

}  // namespace App
