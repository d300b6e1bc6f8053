// Test helpers: a small writer of compiled script images and a script engine with images
// served from memory and error boxes recorded.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/image_writer.h"

// Writes a little-endian 32-bit value into an image, for damaging headers.
void TESTput32(std::vector<uint8_t>& image, size_t at, uint32_t value);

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
