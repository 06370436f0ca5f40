#pragma once
// The application around the game: its version, quitting, and the few ways it reaches the desktop.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/event.hpp"

namespace eng::app {

// Raised by the run loops: once the engine and the game are set up, and before they are torn down.
extern Event<> starting;
extern Event<> quitting;


std::string_view version();           // from the build ("0.1.0")
std::filesystem::path workingDir();   // the current folder; empty if it cannot be read

// Asks the run loop to stop after the current frame.
void quit();
bool quitRequested();
void resetQuit();                     // a new run, or a test world

// One file name component made from any text: '/', '\\', the characters other systems forbid (: * ? " < > |)
// and control characters become '_' or go, ".." cannot appear, and the result is never empty, "." or over
// 100 code points.
std::string safeFileName(std::string_view);

// Opens an http:// or https:// address in the user's browser through xdg-open, started directly with an
// argument list (never a shell). Anything else, or text with spaces or control characters, is refused with
// a log line and returns false. With a recorder set (headless runs and tests), the address goes to it
// instead and nothing is started.
bool openUrl(std::string_view url);
void setOpenUrlRecorder(std::function<void(std::string_view)> recorder);   // an empty function removes it

}  // namespace eng::app
