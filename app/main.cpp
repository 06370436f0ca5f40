// The holdout executable: parses the command line, builds the engine, registers the game and runs a scene.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/app.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input_script.hpp"
#include "engine/net/leaderboard.hpp"
#include "engine/platform/run_loop.hpp"
#include "engine/platform/services.hpp"
#include "engine/render/renderer.hpp"
#include "engine/platform/summary.hpp"
#include "frontend/frame_recorder.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/scene_registry.hpp"
#include "engine/ui/ui.hpp"
#include "game_registration.hpp"

namespace {

// Turns the command line into one run of one scene and an exit code. main() has parse() fill an
// Options, then prints the help text or hands the Options to run(). run() sets the asset folder,
// builds the engine and its services, registers the engine and the game, loads the scene and binds
// an optional input script. It then either gives the loop to the window or steps the frames
// itself, so later stages find what earlier ones set up. Wrong options end with 2, failures that
// run() reports with 1, and a stop by signal with 128 plus its number.
constexpr const char* kUsage = R"(usage: holdout [options]

  --headless          run with no window, GPU or sound card
  --scene NAME        the scene to run, by its name in assets/scenes/index.json (default "K Main Menu")
  --frames N          frames to run headless (each one fixed step of game time)
  --seed S            seed of the shared random generators
  --summary           print a JSON summary line at exit (the last line of the output)
  --input FILE        a script of timed input events ("TIME ACTION press|release|value X [Y]")
  --assets DIR        use another asset folder
  --data-dir DIR      the folder of the preferences file
  --screenshot FILE   with --headless: render the last frame for real and save it as a PNG
  --capture           with --headless: render every frame for real and start each frame recorder of the
                      scene on its run of frames (PNGs with alpha in ./Screenshots, ./Screenshots1, ...)
  --leaderboard-url URL
                      the leaderboard service's base address for this run (overrides the setting
                      "leaderboardEndpoint"); https://..., or http:// to this machine only
  --help              this text

SIGINT or SIGTERM stops a run after its current frame; it shuts down as after a quit (the summary is
still printed) and exits with 128 + the signal's number.
)";

struct Options {
  bool headless = false;
  bool summary = false;
  bool help = false;
  bool capture = false;
  std::string scene = "K Main Menu";
  long long frames = 600;
  // Stays unset unless --seed is given, so run() can tell an explicit seed of 0 from no seed: the
  // engine gets 0 in both cases, but the shared generators are reseeded only for the explicit one.
  std::optional<std::uint64_t> seed;
  std::string input, assets, dataDir, screenshot;
  std::optional<std::string> leaderboardUrl;
};

// Prints to stderr, which keeps stdout free for the summary, and returns the code so that a caller
// can report and leave in one statement. The default of 2 is for command-line errors; run() passes
// 1.
int fail(const std::string& message, int code = 2) {
  std::fprintf(stderr, "holdout: %s\n", message.c_str());
  return code;
}

// Returns an exit code when parsing must stop (0 for --help).
std::optional<int> parse(int argc, char** argv, Options& o) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves i onto it, so the loop does not read the value
    // as an option of its own. Returns false when the option is the last argument.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--summary") o.summary = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--capture") o.capture = true;
    else if (a == "--scene") {
      if (!value(o.scene)) return fail("--scene needs a scene name");
    } else if (a == "--frames") {
      if (!value(v)) return fail("--frames needs a number");
      char* end = nullptr;
      long long n = std::strtoll(v.c_str(), &end, 10);
      // strtoll leaves end at the first character it did not use, so "12x" is refused because end
      // points at the x.
      if (!end || *end || n < 0) return fail("--frames needs a whole number of 0 or more, not '" + v + "'");
      o.frames = n;
    } else if (a == "--seed") {
      if (!value(v)) return fail("--seed needs a number");
      char* end = nullptr;
      unsigned long long s = std::strtoull(v.c_str(), &end, 10);
      // strtoull accepts a minus sign and wraps the result, so "-1" would become the largest
      // 64-bit seed; hence the test of the first character.
      if (!end || *end || v.empty() || v[0] == '-') return fail("--seed needs a whole number, not '" + v + "'");
      o.seed = s;
    } else if (a == "--input") {
      if (!value(o.input)) return fail("--input needs a file");
    } else if (a == "--assets") {
      if (!value(o.assets)) return fail("--assets needs a folder");
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return fail("--screenshot needs a file");
    } else if (a == "--leaderboard-url") {
      if (!value(v) || v.empty()) return fail("--leaderboard-url needs an address");
      std::string why;
      // Checked here so that a bad address ends the program with its reason before an engine is
      // built. The text itself is kept, not the parsed form.
      if (!eng::net::parseEndpoint(v, &why)) return fail("--leaderboard-url '" + v + "': " + why);
      o.leaderboardUrl = v;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return fail("--data-dir needs a folder");
    } else {
      return fail("unknown option '" + a + "' (see --help)");
    }
  }
  // Rules that join two options wait until the loop is done, so the options may come in any order.
  if (!o.screenshot.empty() && !o.headless)
    return fail("--screenshot needs --headless (in a window, F12 saves a screenshot)");
  if (!o.screenshot.empty() && o.frames < 1) return fail("--screenshot needs at least one frame to draw");
  if (o.capture && !o.headless) return fail("--capture needs --headless (in a window, the recorder's key captures)");
  return std::nullopt;
}

// Gives nullopt only when the file cannot be opened; an empty file gives an empty string. Binary
// mode keeps the line ends as they are in the file.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int run(const Options& o) {
  if (!o.assets.empty()) {
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined counts as not found.
    if (!std::filesystem::is_directory(o.assets, ec)) return fail("asset folder '" + o.assets + "' not found", 1);
    eng::assets().setRoot(o.assets);
  }
  eng::EngineConfig cfg;
  cfg.headless = o.headless;
  cfg.seed = o.seed.value_or(0);
  // The engine goes before the services: its objects still talk to the input actions and the pool.
  struct Session {
    std::unique_ptr<eng::Engine> engine;
    ~Session() {
      // The explicit reset is what puts the engine first: members are destroyed only after the
      // destructor's body, which would be after shutdownServices(). As a local object the session
      // also covers the early returns below.
      engine.reset();
      eng::shutdownServices();
    }
  } session{std::make_unique<eng::Engine>(cfg)};
  eng::Engine& engine = *session.engine;
  if (o.seed) eng::testing::seedRandom(*o.seed);
  eng::ServiceOptions so;
  so.dataDir = o.dataDir;
  eng::installServices(engine, so);
  // Headless runs count frames, not wall time: a level loaded mid-run arrives after the same frames every time.
  if (o.headless) eng::scenes::setLoaderMode(eng::LoaderMode::Inline);
  if (o.leaderboardUrl) eng::net::setEndpointOverride(*o.leaderboardUrl);
  eng::registerEngine(eng::registry());
  holdout::registerGame(eng::registry());

  // Must come before fileFor(), whose result is dereferenced without a test.
  if (!eng::scenes::exists(o.scene)) return fail("unknown scene '" + o.scene + "'", 1);
  eng::LoadReport report;
  eng::Scene* scene = eng::scenes::loadFromFile(*eng::scenes::fileFor(o.scene), report);   // logs each problem
  // A scene that was built but reported errors is refused as well, so a run never starts on a
  // partly loaded scene.
  if (!scene || report.hasErrors()) {
    return fail("scene '" + o.scene + "' has " + std::to_string(report.errorCount()) + " error(s)", 1);
  }

  eng::InputScriptPlayer player;
  if (!o.input.empty()) {
    auto text = readFile(o.input);
    if (!text) return fail("cannot read input script '" + o.input + "'", 1);
    std::string error;
    auto events = eng::parseInputScript(*text, error);
    if (!error.empty()) return fail(o.input + ": " + error, 1);
    auto* actions = eng::gameActions();
    if (!actions) return fail("the game's input actions did not load", 1);
    player.setEvents(std::move(events));
    eng::InputActionAsset* scriptable[] = {actions, eng::uiActions()};   // game actions, then "Navigate", "Submit", ...
    // Binding follows the scene load and comes before the player is installed, so a script that
    // does not fit the action assets stops the run before its first frame.
    if (!player.bind(scriptable, error)) return fail(o.input + ": " + error, 1);
    player.install(engine);
  }

  eng::app::starting.raise();
  if (!o.headless) {
    eng::RunLoopConfig rc;
    rc.dataDir = o.dataDir;
    int code = eng::runWindowed(engine, rc);
    eng::app::quitting.raise();
    player.uninstall();
    // A signal only replaces a code of 0, so a failure reported by the window loop keeps its own
    // code. SIGINT, number 2, gives 130.
    if (const int sig = eng::stopSignal(); sig && code == 0) code = 128 + sig;
    return code;
  }
  // The context is made now, so a machine without one fails before the run; but frames go through the
  // software rasterizer, so only the frame that is saved is drawn.
  const bool picture = !o.screenshot.empty();
  if (picture || o.capture) {
    if (!eng::renderer::enablePictures())
      return fail(std::string(picture ? "--screenshot" : "--capture") + ": no rendering context could be made on this machine", 1);
    // For a screenshot alone this call was just a probe, and drawing goes off again until the last
    // frame. With --capture it stays on, as every frame is drawn.
    if (!o.capture) eng::renderer::disablePictures();
  }
  int recorders = 0;
  if (o.capture) {
    eng::renderer::enablePictures(eng::renderer::display().resolution);
    // Recorders start after the starting event and before the first frame. Finding none gives a
    // message but does not stop the run.
    recorders = holdout::startFrameCaptureRuns();
    if (recorders == 0) std::fprintf(stderr, "holdout: --capture: the scene has no frame recorder\n");
  }
  const double dt = static_cast<double>(engine.fixedDt());
  long long frames = 0, drawn = 0;
  // Quit and stop requests are looked at between frames, so a frame that has begun is finished.
  // The counter holds completed frames, and --frames 0 runs none.
  for (; frames < o.frames && !eng::app::quitRequested() && !eng::stopSignal(); ++frames) {
    // Turns drawing on just before the last frame: with 600 frames, when 599 are done.
    if (picture && frames + 1 == o.frames) eng::renderer::enablePictures(eng::renderer::display().resolution);
    engine.frame(dt);
    if (eng::renderer::stats().gpu) ++drawn;
  }
  int code = 0;
  if (const int sig = eng::stopSignal()) {
    std::fprintf(stderr, "holdout: stopped by %s after %lld frames\n", sig == SIGINT ? "SIGINT" : "SIGTERM", frames);
    code = 128 + sig;
  }
  bool saved = false;
  // A quit or a signal ended the loop early, so the frame to be saved was never reached. The code
  // becomes 1 only if it is still 0; a stop by SIGTERM keeps its 143.
  if (picture && frames < o.frames) {
    std::fprintf(stderr, "holdout: --screenshot: the run ended before its last frame; no screenshot saved\n");
    if (code == 0) code = 1;
  } else if (picture) {
    saved = eng::renderer::saveScreenshot(o.screenshot);
    if (!saved) return fail("--screenshot: could not write '" + o.screenshot + "'", 1);
  }

  if (o.summary) {
    // The ordered type prints the keys in the order they are set here, with those from fill()
    // added last.
    nlohmann::ordered_json s;
    s["scene"] = o.scene;
    s["frames"] = frames;
    s["time"] = eng::time::now();
    // nlohmann::json turns a list of pairs that each begin with a string into an object, so this
    // gives {"events":…,"played":…}.
    if (!o.input.empty()) s["input"] = {{"events", player.events().size()}, {"played", player.fedCount()}};
    if (picture) s["screenshot"] = {{"file", o.screenshot}, {"saved", saved}, {"framesDrawn", drawn}};
    if (o.capture) s["capture"] = {{"recorders", recorders}, {"framesDrawn", drawn}};
    eng::summary::fill(s);
    std::cout.flush();
    std::cout << s.dump() << std::endl;
  }
  eng::app::quitting.raise();
  player.uninstall();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  eng::catchStopSignals();
  Options o;
  // An empty optional means go on. The --help flag is tested only after parsing succeeds, so a
  // wrong option beside it still ends with 2.
  if (auto code = parse(argc, argv, o)) return *code;
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return run(o);
}
