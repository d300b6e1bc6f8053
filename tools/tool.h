// tarvose-tool: shared helpers of the tool's commands.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A command gets the words after its name; it answers the process's exit status.
using ToolCommand = int (*)(std::span<const std::string_view> args);

// An argument path made absolute against the folder the tool was started in, so that
// it keeps its meaning after the engine changes into the game folder.
std::string TOOLabsolutePath(std::string_view path);
// Prints "tarvose-tool: <message>" to standard error and answers 1.
int TOOLfail(const std::string& message);

int TOOLrun(std::span<const std::string_view> args);

// Helpers of the data commands (file_io.cpp).
// Reads a whole host file; false when it cannot be read.
bool TOOLreadHostFile(const std::string& path, std::vector<uint8_t>& out);
// A command-line name in the engine's form: UTF-8 to Shift-JIS, "/" taken as "\".
std::string TOOLengineName(std::string_view utf8);
// The keys start-up sets up: the scramble key from the engine's value, the trailer key by time.
void TOOLengineKeys();

int TOOLfpk(std::span<const std::string_view> args);
int TOOLread(std::span<const std::string_view> args);
int TOOLfbx(std::span<const std::string_view> args);
int TOOLscramble(std::span<const std::string_view> args);
int TOOLunscramble(std::span<const std::string_view> args);

int TOOLgblsave(std::span<const std::string_view> args);
int TOOLpicture(std::span<const std::string_view> args);
int TOOLcommands(std::span<const std::string_view> args);
int TOOLcompile(std::span<const std::string_view> args);
