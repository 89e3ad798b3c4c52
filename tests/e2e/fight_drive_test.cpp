// A whole fight played through the drive protocol of the real program: from the spawn the player
// grenades the zombie nearest the spawn and kills the back field's guard with a headshot, then the
// soldiers close in and kill the player; the game finishes two seconds after the death and the
// stored counts follow.
#include "program.h"
#include "replies.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

using E2E::Replies;

namespace {

constexpr int GrenadeKey = 'g';
constexpr int ReloadKey = 'r';
constexpr int ChunkFrames = 5;
// A head hit takes 72 of a soldier's 100 hit points with the player's first weapon.
constexpr int HeadshotsToKill = 2;
constexpr int Chunks = 60 * 30 / ChunkFrames;  // thirty seconds of fighting at most

// Whether the reply of the sound command lists a clip whose name starts with clip, played by a
// source whose path starts with source.
bool Heard(const std::string& sounds, const std::string& clip, const std::string& source) {
  const std::string entry = "{\"clip\":\"" + clip;
  for (size_t at = sounds.find(entry); at != std::string::npos; at = sounds.find(entry, at + 1)) {
    const size_t from = sounds.find("\"source\":\"", at);
    if (from != std::string::npos && sounds.compare(from + 10, source.size(), source) == 0) return true;
  }
  return false;
}

std::vector<float> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<float> v;
  for (float f; in >> f;) v.push_back(f);
  return v;
}

TEST(FightDrive, GrenadeAndHeadshotKillsThenTheSoldiersKillThePlayerAndTheGameFinishes) {
  E2E::TempDir dir;
  const std::vector<std::string> args = {"--headless", "--drive",    "--scene",
                                         "fight",      "--data-dir", dir.Path().string()};
  // Where the zombie nearest the spawn and the back field's guard (soldier 5) stand, read first so
  // the script aims at the scene's real places.
  auto look =
      E2E::Run(args, "step 30\nget zombie[0].Position\nget soldier[5].Position\nget soldier[5].State\n");
  ASSERT_EQ(look.exitCode, 0) << look.err;
  Replies placed(look.out);
  placed.Next();
  const std::vector<float> zombie = Numbers(placed.Next());
  const std::vector<float> guard = Numbers(placed.Next());
  ASSERT_EQ(zombie.size(), 3u);
  ASSERT_EQ(guard.size(), 3u);
  EXPECT_EQ(placed.Next(), "IdleState");

  std::ostringstream script;
  script << "store set grenades int 2\n"
         << "step 30\n"
         // The grenade: aimed at the zombie, cooked for almost three seconds of its five-second fuse
         // so it goes off soon after landing, then let go.
         << "aim " << zombie[0] << " " << zombie[1] << " " << zombie[2] << "\n"
         << "key down " << GrenadeKey << "\n"
         << "step 170\n"
         << "key up " << GrenadeKey << "\n"
         << "step 240\n"
         << "get zombie[0].IsAlive\n"
         << "get soldier[5].IsAlive\n"
         << "get player.HP\n"
         << "store get grenades int\n"
         << "events\n";
  // The headshots: the guard's head shows above its cover, 1.6 m over its feet. Each shot is aimed
  // afresh, as the recoil throws the view off.
  for (int shot = 0; shot < HeadshotsToKill; ++shot)
    script << "aim " << guard[0] << " " << guard[1] + 1.6f << " " << guard[2] << "\n"
           << "mouse down 0\nstep 2\nmouse up 0\nstep 8\n";
  script << "get soldier[5].IsAlive\n"
         << "store get totalheads int\n"
         << "store get totalenemykills int\n"
         << "events\n"
         // A reload with the magazine two rounds down, then what was heard since the start.
         << "key down " << ReloadKey << "\nstep 2\nkey up " << ReloadKey << "\nstep 2\nsound\n";
  // Standing there, the player is found: step in short chunks, reading the journal and the sounds
  // after each.
  for (int i = 0; i < Chunks; ++i) script << "step " << ChunkFrames << "\nevents\nsound\n";
  script << "get player.HP\n"
         << "store get playerdeaths int\n"
         << "store get totalheads int\n"
         << "store get totalenemykills int\n";
  auto r = E2E::Run(args, script.str());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Replies reply(r.out);

  reply.Next();
  reply.Next();
  reply.Next();  // aimed
  reply.Next();
  reply.Next();
  reply.Next();
  reply.Next();
  EXPECT_EQ(reply.Next(), "false") << "the zombie survived the grenade";
  EXPECT_EQ(reply.Next(), "true") << "the grenade reached the guard too";
  EXPECT_EQ(reply.Next(), "100") << "the quiet throw drew fire";
  EXPECT_EQ(reply.Next(), "1");
  const std::string thrown = reply.Next();
  EXPECT_NE(thrown.find("\"PlayerFinishGreandeThrow\""), std::string::npos) << thrown;
  EXPECT_NE(thrown.find("\"ZobmieKilled\""), std::string::npos) << thrown;
  EXPECT_EQ(thrown.find("\"EnemyKilled\""), std::string::npos) << thrown;

  for (int i = 0; i < HeadshotsToKill * 5; ++i) reply.Next();
  EXPECT_EQ(reply.Next(), "false") << "the guard survived the shots";
  const int heads = reply.NextInt();
  EXPECT_EQ(heads, HeadshotsToKill);
  EXPECT_EQ(reply.NextInt(), 1);
  const std::string shot = reply.Next();
  EXPECT_NE(shot.find("\"EnemyHeadshot\""), std::string::npos) << shot;
  EXPECT_NE(shot.find("\"EnemyKilled\""), std::string::npos) << shot;
  for (int i = 0; i < 4; ++i) reply.Next();
  const std::string heard = reply.Next();
  EXPECT_TRUE(Heard(heard, "Shot_", "Player/")) << "the player's shots were not heard: " << heard;
  EXPECT_TRUE(Heard(heard, "ReloadAll\"", "MyAudioManager\"")) << "the reload was not heard: " << heard;

  int diedAt = -1, finishedAt = -1;
  bool deathHeard = false;
  for (int i = 0; i < Chunks; ++i) {
    const int frames = reply.NextInt();
    const std::string events = reply.Next();
    if (Heard(reply.Next(), "PlayerDeath\"", "MyAudioManager\"")) deathHeard = true;
    const size_t died = events.find("\"PlayerDied\"");
    const size_t finished = events.find("\"GameFinished\"");
    if (died != std::string::npos) {
      EXPECT_EQ(diedAt, -1) << "the player died twice";
      diedAt = frames;
    }
    if (finished != std::string::npos) {
      EXPECT_EQ(finishedAt, -1) << "the game finished twice";
      EXPECT_NE(diedAt, -1) << "the game finished before the player died";
      if (died != std::string::npos) {
        EXPECT_LT(died, finished);
      }
      finishedAt = frames;
    }
  }
  ASSERT_NE(diedAt, -1) << "the soldiers never killed the player";
  ASSERT_NE(finishedAt, -1) << "the game never finished";
  EXPECT_TRUE(deathHeard) << "the player's death was not heard";
  // Two seconds at the fixed sixty frames a second, read at chunk ends.
  EXPECT_NEAR(finishedAt - diedAt, 120, ChunkFrames);
  EXPECT_EQ(reply.Next(), "0");
  EXPECT_EQ(reply.NextInt(), 1);
  EXPECT_EQ(reply.NextInt(), heads) << "headshots after the guard's death";
  EXPECT_EQ(reply.NextInt(), 1) << "soldier kills after the guard's death";
}

}  // namespace
