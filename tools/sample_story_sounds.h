// The sounds of the sample's story: the characters' voice lines and the menu's decide sound.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

using SampleSave = bool (*)(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
bool TOOLwriteStorySounds(const std::filesystem::path& soundDir, SampleSave save);
