// A small writer of compiled script images, for fixtures: statements of one command with
// constant operands, labels and blocks, laid out as the loader reads them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "script/instruction.h"

struct ImageOperand {
  uint16_t type;
  int32_t value;
  const char* text = nullptr;  // OPND_STR: a pool string
};
inline ImageOperand Int(int32_t v) { return {OPND_INT, v}; }
inline ImageOperand Reg(int32_t n) { return {OPND_REG, n}; }
inline ImageOperand Local(int32_t n) { return {OPND_LOCAL, n}; }
inline ImageOperand Str(const char* s) { return {OPND_STR, 0, s}; }

class ImageWriter {
 public:
  // Defines a label at the next instruction.
  ImageWriter& label(const char* name);
  // One statement: the operands, the command with their count, then the ";" terminator.
  ImageWriter& stmt(const char* command, std::initializer_list<ImageOperand> operands = {}) {
    return stmt(command, std::span<const ImageOperand>(operands.begin(), operands.size()));
  }
  ImageWriter& stmt(const char* command, std::span<const ImageOperand> operands);
  // Raw instructions, for damaged code.
  ImageWriter& raw(Instruction ins);
  ImageWriter& block(int16_t depth, int16_t kind, int32_t target);
  int32_t codeSize() const { return static_cast<int32_t>(code_.size() * 8); }
  std::vector<uint8_t> build(uint32_t signature) const;
  std::vector<uint8_t> build() const;

 private:
  int32_t poolString(const char* s);
  ImageWriter& stmt(const char* command, const ImageOperand* operands, size_t count);
  std::vector<char> pool_;
  struct Label {
    int32_t nameOffset;
    int32_t target;
  };
  std::vector<Label> labels_;
  struct Block {
    int16_t depth, kind;
    int32_t target;
  };
  std::vector<Block> blocks_;
  std::vector<Instruction> code_;
};

// The image of a start-up script that waits one frame period per pass, for ever.
std::vector<uint8_t> TOOLidleScriptImage();
