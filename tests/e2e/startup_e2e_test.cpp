// Start-up as a player meets it: what the runtime says when the game cannot start, its help,
// the tool's help, and scripts/play.sh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The folders of the cases; each answers the GAME_DIR argument.
// A game whose start-up script ends in its first tick: the runtime ends at once.
std::string endingGame(const fs::path& game) {
  writeText(game / "Script" / "_system.gks", ":start\n@100 = 1\n");
  return game.string();
}
std::string emptyFolder(const fs::path& game) { return game.string(); }
std::string damagedImage(const fs::path& game) {
  writeText(game / "ScrBin" / "_system.gkx", "GSX0 not an image");
  return game.string();
}
// The engine keeps 259 bytes of a path.
std::string pathOf260Bytes(const fs::path& game) {
  fs::path deep = game / std::string(150, 'a');
  deep /= std::string(259 - deep.string().size(), 'b');
  return endingGame(deep);
}
std::string anOption(const fs::path&) { return "--window"; }

struct StartCase {
  const char* name;
  std::string (*setUp)(const fs::path& game);
  const char* env;  // before the command
  int status;
  std::vector<std::string> errors;  // lines (or their starts) expected on standard error; $GAME is GAME_DIR
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

std::string withGame(std::string text, const std::string& game) {
  for (size_t at = text.find("$GAME"); at != std::string::npos; at = text.find("$GAME", at + game.size()))
    text.replace(at, 5, game);
  return text;
}

class RuntimeStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(RuntimeStart, SaysWhatFailedAndWhere) {
  const StartCase& c = GetParam();
  TestFolder game, runtime;
  const std::string dir = c.setUp(game.path());
  // Its own lock folder, so that runs side by side never meet; bounded, so that a runtime that
  // wrongly starts cannot hang the test.
  const std::string command = std::string("XDG_RUNTIME_DIR=") + runtime.str() + " SDL_AUDIODRIVER=dummy " +
                              c.env + " timeout 20 " + TARVOSE_PATH + " " + dir;
  const ProcessResult err = TESTcapture(command, TEST_ERR);
  EXPECT_EQ(err.status, c.status) << err.out;
  for (const std::string& line : c.errors)
    EXPECT_NE(err.out.find(withGame(line, dir)), std::string::npos)
        << "missing: " << withGame(line, dir) << "\n"
        << err.out;
}

const std::string kNoScript =
    "tarvose: shell: the game cannot start: no usable \"_system\" script (Script/_system.gks or "
    "ScrBin/_system.gkx) in the game folder \"$GAME\" or its archives\n";

INSTANTIATE_TEST_SUITE_P(
    E2E, RuntimeStart,
    ::testing::Values(
        // No display answers: SDL falls back to a driver that shows nothing, which nobody asked for.
        StartCase{"NoDisplay",
                  endingGame,
                  "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:87",
                  2,
                  {"tarvose: host: no display to open the game window on (DISPLAY \":87\" does not answer): "
                   "SDL offered only its \"",
                   "tarvose: exit code 0xE812\n"}},
        // Asked for, a driver without a screen runs the game. (The GL libraries the offscreen
        // driver loads keep memory to the end, which the sanitizer build would count as leaks.)
        StartCase{"OffscreenAskedFor",
                  endingGame,
                  "env -u WAYLAND_DISPLAY DISPLAY=:87 SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0",
                  0,
                  {}},
        StartCase{"DummyAskedFor", endingGame, "SDL_VIDEODRIVER=dummy", 0, {}},
        StartCase{"EmptyFolder",
                  emptyFolder,
                  "SDL_VIDEODRIVER=dummy",
                  2,
                  {"tarvose: script: script \"_system.gks\" not found\n", kNoScript,
                   "tarvose: exit code 0xE813\n"}},
        StartCase{
            "DamagedImage",
            damagedImage,
            "SDL_VIDEODRIVER=dummy",
            2,
            {"tarvose: script: script \"_system.gks\": compiled image refused (not a compiled script), and "
             "no source to compile\n",
             kNoScript}},
        StartCase{"PathOf260Bytes",
                  pathOf260Bytes,
                  "SDL_VIDEODRIVER=dummy",
                  2,
                  {"tarvose: shell: game folder \"$GAME\" is 260 bytes long, and paths are cut at 259 bytes: "
                   "its files cannot be found\n",
                   kNoScript}},
        StartCase{"UnknownOption",
                  anOption,
                  "SDL_VIDEODRIVER=dummy",
                  2,
                  {"tarvose: unknown option --window\n", "usage: tarvose [GAME_DIR]\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RuntimeHelp, PrintsItsUsageAndEnds) {
  for (const char* flag : {"--help", "-h"}) {
    const ProcessResult r = TESTcapture(std::string(TARVOSE_PATH) + " " + flag);
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.out.rfind("usage: tarvose [GAME_DIR]\n", 0), 0u) << r.out;
  }
}

TEST(ToolHelp, EveryCommandPrintsItsUsageAndEnds) {
  const std::string tool = TARVOSE_TOOL_PATH;
  const ProcessResult all = TESTcapture(tool + " --help");
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out.rfind("usage: tarvose-tool COMMAND ...\n  tarvose-tool run GAME_DIR --ticks N", 0), 0u)
      << all.out;
  for (const char* command :
       {"run", "fpk", "read", "fbx", "scramble", "unscramble", "gblsave", "picture", "commands", "compile"}) {
    // Also after other words: "tarvose-tool run GAME --help".
    for (const std::string& words : {std::string(command) + " --help", std::string(command) + " x --help"}) {
      const ProcessResult r = TESTcapture(tool + " " + words);
      EXPECT_EQ(r.status, 0) << words;
      EXPECT_EQ(r.out.rfind("usage: tarvose-tool " + std::string(command) + " ", 0), 0u)
          << words << ": " << r.out;
      EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;  // one line
      EXPECT_NE(all.out.find("  tarvose-tool " + r.out.substr(std::string("usage: tarvose-tool ").size())),
                std::string::npos)
          << r.out;
    }
  }
}

// scripts/play.sh on a copy of itself beside stand-ins for the set-up, the build and the
// runtime: the runtime is given the game folder the player named, from where the player stands.
TEST(PlayScript, TakesARelativeGameFolderFromWhereThePlayerStands) {
  TestFolder repo, player;
  fs::create_directories(repo.path() / "scripts");
  fs::copy_file(fs::path(TARVOSE_SOURCE_DIR) / "scripts" / "play.sh", repo.path() / "scripts" / "play.sh");
  writeText(repo.path() / "scripts" / "setup.sh", "exit 0\n");
  writeText(repo.path() / "scripts" / "build.sh", "exit 0\n");
  writeText(repo.path() / "build" / "tarvose", "#!/bin/sh\nprintf '%s|%s\\n' \"$PWD\" \"$1\"\n");
  fs::permissions(repo.path() / "build" / "tarvose", fs::perms::owner_all, fs::perm_options::add);
  fs::create_directories(player.path() / "games" / "mine");
  const std::string play = "bash " + (repo.path() / "scripts" / "play.sh").string();
  const std::string at = "cd " + player.str() + " && ";
  EXPECT_EQ(TESTcapture(at + play + " games/mine").out, repo.str() + "|" + player.str() + "/games/mine\n");
  EXPECT_EQ(TESTcapture(at + play + " /elsewhere/game").out, repo.str() + "|/elsewhere/game\n");
  EXPECT_EQ(TESTcapture(at + play).out, repo.str() + "|build/sample\n");
}

}  // namespace
