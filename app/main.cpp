// `tovak`: play, run headless, run scenarios, check content, edit saved data.
#include <CLI/CLI.hpp>
#include <cstdlib>

#include "app/Commands.h"

// Binds the options to two structs and a few locals, parses once, then runs the subcommand that
// was given, or the game when there was none. The command's return value becomes the exit code.
int main(int argc, char** argv) {
  CLI::App cli{"Tovak: a first-person action game"};
  cli.require_subcommand(0, 1);
  cli.fallthrough();  // common options may follow a subcommand: `tovak prefs --data-dir D list`
  app::CommonOptions common;
  app::RunOptions run;
  // The order of precedence is --content, then TOVAK_CONTENT, then the source tree. The default is
  // in place before parsing, and an option that is not given leaves it alone.
  const char* envContent = std::getenv("TOVAK_CONTENT");
  common.content = envContent ? envContent : TOVAK_SOURCE_DIR "/content";
  // The two paths are parsed as plain strings and copied into `common` after parsing.
  std::string content = common.content.string(), dataDir;
  cli.add_option("--content", content, "content folder (scenes, prefabs, resources)");
  cli.add_option("--data-dir", dataDir, "folder of the saved data (default: $XDG_DATA_HOME/tovak)");
  cli.add_option("--seed", common.seed, "random seed (default: from the clock)");
  cli.add_option("--log-level", common.logLevel, "console log: debug, info, warning or error (default: info; debug in scenarios)")
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
  cli.add_option("--lang", common.lang, "language: zh or en")->check(CLI::IsMember({"zh", "en"}));
  cli.add_option("--host", common.host, "host activity: dev or pipe")->check(CLI::IsMember({"dev", "pipe"}));
  cli.add_option("--host-socket", common.hostSocket, "pipe host: UNIX socket to connect to (default: stdin/stdout)");
  cli.add_option("--dev-video", common.devVideo, "dev host: how rewarded videos end")
      ->check(CLI::IsMember({"ask", "succeed", "fail"}));
  cli.add_option("--unlock-mode", common.unlockMode, "dev host: unlock mode sent to the menu")
      ->check(CLI::IsMember({"0", "2"}));
  cli.add_option("--scene", common.scene, "scene to start with (default: build index 0)");
  cli.add_option("--set-pref", common.setPrefs, "KEY=VALUE written to the saved data before starting");
  cli.add_flag("--headless", run.headless, "no window, fixed step");
  // Bound to an optional, so that --frames 0 can be told from no --frames at all.
  auto* frames = cli.add_option("--frames", run.frames, "frames to run, then quit");
  // Giving both limits is a parse error, so RunGame never has to choose between them.
  cli.add_option("--seconds", run.seconds, "seconds of game time to run, then quit")->excludes(frames);
  cli.add_option("--screenshot", run.screenshot, "PNG file written after --after-frames frames");
  cli.add_option("--after-frames", run.afterFrames, "frame of the screenshot");
  cli.add_option("--window", run.window, "window size WxH");
  cli.add_flag("--fullscreen", run.fullscreen, "start full screen");

  std::vector<std::string> scenarioFiles;
  auto* scenario = cli.add_subcommand("scenario", "run scenario files; non-zero exit when an expectation fails");
  // A file that does not exist is refused while parsing, before any scenario runs.
  scenario->add_option("files", scenarioFiles, "scenario JSON files")->required()->check(CLI::ExistingFile);
  auto* check = cli.add_subcommand("check-content", "load every scene and prefab; fail on any content error");
  auto* prefs = cli.add_subcommand("prefs", "inspect and edit the saved data");
  // Exactly one action is needed: a bare `tovak prefs` is a parse error and does not fall through
  // to starting the game.
  prefs->require_subcommand(1);
  prefs->fallthrough();
  auto* list = prefs->add_subcommand("list", "every key with its kind and value");
  // `get` and `set` share `key`; this works because just one of them can be given.
  std::string key, value, kind;
  auto* get = prefs->add_subcommand("get", "print one value");
  get->add_option("key", key)->required();
  auto* set = prefs->add_subcommand("set", "write one value (a key keeps its kind unless --kind; a new key takes the literal's)");
  set->add_option("key", key)->required();
  set->add_option("value", value)->required();
  set->add_option("--kind", kind)->check(CLI::IsMember({"int", "float", "string"}));
  auto* reset = prefs->add_subcommand("reset", "delete every key");

  // On a parse error, and also for --help, this macro returns from main, so nothing below runs.
  CLI11_PARSE(cli, argc, argv);
  // Must come after the parse: until then these strings hold the defaults.
  common.content = content;
  common.dataDir = dataDir;

  // A subcommand converts to true when it was on the command line. `prefs` needs no test of its
  // own, since one of its four actions must be present.
  if (*scenario) return app::RunScenarios(common, scenarioFiles);
  if (*check) return app::CheckContent(common);
  if (*list) return app::PrefsList(common);
  if (*get) return app::PrefsGet(common, key);
  if (*set) return app::PrefsSet(common, key, value, kind);
  if (*reset) return app::PrefsReset(common);
  return app::RunGame(common, run);
}
