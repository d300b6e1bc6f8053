// tarvose-tool: shared helpers of the tool's commands.
#pragma once
#include <span>
#include <string>
#include <string_view>

// A command gets the words after its name; it answers the process's exit status.
using ToolCommand = int (*)(std::span<const std::string_view> args);

// An argument path made absolute against the folder the tool was started in, so that
// it keeps its meaning after the engine changes into the game folder.
std::string TOOLabsolutePath(std::string_view path);
// Prints "tarvose-tool: <message>" to standard error and answers 1.
int TOOLfail(const std::string& message);

int TOOLrun(std::span<const std::string_view> args);
int TOOLcommands(std::span<const std::string_view> args);
