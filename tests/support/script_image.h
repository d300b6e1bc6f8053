// Test helpers: a small writer of compiled script images and a script engine with images
// served from memory and error boxes recorded.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "tools/image_writer.h"

// On the clean engine a test starts with: serves images added with TESTaddScript (by name
// without extension, any case), records error boxes, enables processing, starts the scripts.
void TESTstartScripts();
void TESTaddScript(const std::string& name, std::vector<uint8_t> image);
// A start-up script that waits one frame period per pass, for ever, as ScrBin/_system.gkx of
// a game folder (made when missing), so the engine starts and idles there.
void TESTwriteIdleStartup(const std::string& gameDir);
extern std::vector<std::string> TESTboxes;
// Loads a script (by name with ".gks") as the main script; false when it does not load.
bool TESTstartMain(const std::string& name);
// Runs the image as the main script for one frame, under a name not used before (a loaded name
// is not read again); with replay the main thread is the thread that replays a history page.
void TESTrunMain(const ImageWriter& image, bool replay = false);
