// Test helpers: little-endian words written into and read from byte buffers, and whole files.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Writes the low 16 or 32 bits of value at byte at (the buffer holds them already).
inline void TESTput16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void TESTput32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  TESTput16(bytes, at, value & 0xFFFF);
  TESTput16(bytes, at + 2, value >> 16);
}

// Appends them.
inline void TESTpush16(std::vector<uint8_t>& bytes, uint32_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}
inline void TESTpush32(std::vector<uint8_t>& bytes, uint32_t value) {
  TESTpush16(bytes, value & 0xFFFF);
  TESTpush16(bytes, value >> 16);
}
// Appends the four bytes of a chunk tag such as "RIFF".
inline void TESTpushTag(std::vector<uint8_t>& bytes, const char* tag) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(tag[i]));
}

inline uint16_t TESTget16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t TESTget32(const uint8_t* p) { return TESTget16(p) | static_cast<uint32_t>(TESTget16(p + 2)) << 16; }

// The whole file; empty when it cannot be read.
inline std::vector<uint8_t> TESTreadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Writes the file, making its folders.
inline void TESTwriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void TESTwriteText(const std::filesystem::path& path, const std::string& text) {
  TESTwriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}
