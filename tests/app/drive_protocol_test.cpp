// The drive protocol's own rules: words and the raw rest of a line, numbers and indices, replies
// that stay one line whatever a text holds, and a log journal bounded in lines and bytes.
#include "drive.h"
#include "drive_session.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// prefix followed by the number (appended: GCC 12 at -O3 warns falsely on "text" + std::to_string).
std::string Numbered(const char* prefix, long long n) {
  std::string out = prefix;
  out += std::to_string(n);
  return out;
}

using App::DriveArgs;
using App::DriveReply;

// Captures the arguments a command was given.
DriveArgs seen;
// Constructing this object is what makes "echo-args" known to RunDriveLine; nothing refers to it
// by name. Each run overwrites seen.
const App::DriveCommand echo("echo-args", [](const DriveArgs& a) {
  seen = a;
  return DriveReply::Ok();
});

TEST(DriveProtocol, WordsSplitOnSpacesAndTabsAndTheRestKeepsEverythingAfterOneSeparator) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
    size_t restFrom;
    std::string rest;
  };
  // restFrom counts the words to skip after the command name, so 0 starts right behind
  // "echo-args". Only one separator is swallowed: of the two spaces after "text", the second stays
  // in the rest, as does the trailing one.
  const Case cases[] = {
      {"echo-args set k text value", {"set", "k", "text", "value"}, 3, "value"},
      {"echo-args set k text\tvalue", {"set", "k", "text", "value"}, 3, "value"},
      {"echo-args set k text \tvalue", {"set", "k", "text", "value"}, 3, "\tvalue"},
      {"echo-args set k text  two  spaces ", {"set", "k", "text", "two", "spaces"}, 3, " two  spaces "},
      {"echo-args set\t\tk text", {"set", "k", "text"}, 3, ""},
      {"echo-args set k text ", {"set", "k", "text"}, 3, ""},
      {"\techo-args  a", {"a"}, 0, " a"},
  };
  for (const Case& c : cases) {
    // An ASSERT, because after a failed run seen would still hold the previous case's words.
    ASSERT_TRUE(App::RunDriveLine(c.line).ok) << c.line;
    EXPECT_EQ(seen.words, c.words) << c.line;
    EXPECT_EQ(seen.Rest(c.restFrom), c.rest) << c.line;
  }
}

TEST(DriveProtocol, NumbersAndIndicesRefuseWhatTheyCannotHold) {
  int i = 7;
  for (const char* bad : {"", " 1", "1 ", "1x", "2147483648", "-2147483649", "0x10", "1e3", "--1"})
    EXPECT_FALSE(App::ParseInt(bad, i)) << bad;
  // A refused text leaves the output as it was.
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(App::ParseInt("-2147483648", i));
  EXPECT_EQ(i, INT_MIN);
  float f = 1;
  // 1e39 would fit a double but lies beyond the largest float, about 3.4e38.
  for (const char* bad : {"nan", "inf", "-inf", "1e39", "", "1.5x", " 2"})
    EXPECT_FALSE(App::ParseFloat(bad, f)) << bad;
  uint64_t u = 0;
  EXPECT_TRUE(App::ParseUInt64("18446744073709551615", u));
  EXPECT_EQ(u, UINT64_MAX);
  // 18446744073709551616 is 2^64, one more than the largest value accepted above.
  for (const char* bad : {"-1", "+1", "18446744073709551616", "", "1.0"})
    EXPECT_FALSE(App::ParseUInt64(bad, u)) << bad;
  int index = -1;
  // 4294967296 is 2^32, which would wrap to a valid-looking 0 if cut to 32 bits. 1000001 is the
  // first index above the limit.
  for (const char* bad : {"4294967296", "-1", "", "1000001", "1a", "+3", "99999999"})
    EXPECT_FALSE(App::ParseIndex(bad, index)) << bad;
  EXPECT_TRUE(App::ParseIndex("1000000", index));
  EXPECT_EQ(index, 1000000);
}

TEST(DriveProtocol, TextsAreEscapedAndNoReplyEverCarriesAControlCharacter) {
  EXPECT_EQ(App::EscapeText("a\nb\rc\td\\e\"f\x01g"), "a\\nb\\rc\\td\\\\e\\\"f\\u0001g");
  // The length 9 covers "raw", the newline, "line" and the control character.
  EXPECT_EQ(App::ReplyLine(DriveReply::Ok(std::string("raw\nline\x1f", 9))), "ok raw\\nline\\u001f");
  EXPECT_EQ(App::ReplyLine(DriveReply::Error("x")), "error x");
  // JsonArray has already escaped the newline, and ReplyLine must not escape its backslash a
  // second time.
  EXPECT_EQ(App::ReplyLine(DriveReply::Ok(App::JsonArray({"a\nb"}))), "ok [\"a\\nb\"]");
  // The error repeats the caller's own word, so error texts need escaping as well.
  EXPECT_EQ(App::ReplyLine(App::RunDriveLine("bogus\x01word")), "error unknown command bogus\\u0001word");
}

TEST(DriveProtocol, StepIsBoundedAndStopsEarlyWhenAskedTo) {
  int frames = 0;
  App::DriveSession::Get().SetStepper([&] { ++frames; });
  EXPECT_FALSE(App::RunDriveLine("step 1000001").ok);
  EXPECT_FALSE(App::RunDriveLine("step -1").ok);
  // Both counts are refused before the first frame, not partway through.
  EXPECT_EQ(frames, 0);
  // Holds from the 100th frame on. The limit of 200 below leaves room for an interrupt that is not
  // polled on every frame.
  App::DriveSession::Get().SetInterrupt([&] { return frames >= 100; });
  const DriveReply r = App::RunDriveLine("step 1000000");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.text.find("interrupted"), std::string::npos) << r.text;
  EXPECT_LT(frames, 200);
  // Both callbacks capture the local frames by reference, so they must be replaced before the test
  // returns.
  App::DriveSession::Get().SetInterrupt(nullptr);
  App::DriveSession::Get().SetStepper([] {});
}

TEST(DriveProtocol, TheLogJournalKeepsTheNewestLinesWithinItsBoundsAndCountsTheRest) {
  Engine::Log::SetEcho(false);
  App::StartDriveLogJournal();
  App::RunDriveLine("log");  // empty it
  for (size_t i = 0; i < App::MaxJournalLines + 500; ++i) Engine::Log::Info(Numbered("line ", i));
  std::string reply = App::RunDriveLine("log").text;
  EXPECT_EQ(reply.find("[\"warning: 500 older log lines were dropped\",\"info: line 500\""), 0u)
      << reply.substr(0, 200);
  EXPECT_NE(reply.find("info: line " + std::to_string(App::MaxJournalLines + 499) + "\"]"),
            std::string::npos);
  // Long lines are cut, and the bytes stay bounded however few lines there are.
  for (int i = 0; i < 600; ++i) Engine::Log::Info(std::string(10000, 'x'));
  reply = App::RunDriveLine("log").text;
  // The extra 64 KiB leaves room for what the reply adds around the stored text, such as quotes,
  // commas and the dropped-lines warning.
  EXPECT_LT(reply.size(), App::MaxJournalBytes + 64 * 1024);
  EXPECT_NE(reply.find("older log lines were dropped"), std::string::npos);
  // Reading empties the journal and clears the dropped count, so no warning is left either.
  EXPECT_EQ(App::RunDriveLine("log").text, "[]");
  Engine::Log::SetEcho(true);
}

}  // namespace
