// Script compiler: turns script text into a compiled image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/command_table.h"
#include "script/lexer.h"
#include "script/slots.h"

enum : int32_t { COMPILER_STACK_SIZE = 256 };

struct CompileError {
  int32_t line;      // 1-based physical line
  std::string text;  // the message as the debug sink gets it, line feeds included
};

// One instance for the whole program; the compile functions of the command table reach it.
class ScriptCompiler {
 public:
  ScriptCompiler();
  // Compiles one script (text need not end with a NUL); always 1. The sections stay in the
  // compiler until the next compile or reset; errors lists every error met.
  int compile(int32_t slot, const char* text, int32_t size);
  void reset();
  // The operator-precedence stage; 0 on an argument-count error.
  int compileToken(Instruction token);
  // The compiled sections as a "GSX1" image.
  std::vector<uint8_t> image() const;

  // A command instruction of row index for the current line.
  Instruction commandToken(int32_t index) const;
  Instruction specialToken(int32_t id) const { return commandToken(SCRspecialToken(id)); }
  void pushInt(int32_t value);
  int32_t blockCount() const { return static_cast<int32_t>(blocks.size()); }
  void addBlock(int16_t kind, int32_t target);
  int32_t codePosition() const { return static_cast<int32_t>(code.size()) * 8; }

  std::vector<char> pool;
  uint32_t poolCapacity = 0;
  std::vector<ScriptLabel> labels;
  size_t labelCapacity = 0;
  std::vector<BlockEntry> blocks;
  size_t blockCapacity = 0;
  int32_t depth = 0;
  std::vector<Instruction> code;
  size_t codeCapacity = 0;
  std::vector<CompileError> errors;

 private:
  void scanLine();
  void error(const char* message, bool withLine);
  void append(const Instruction& ins);
  void poolPut(char c);
  int32_t poolPosition() const { return static_cast<int32_t>(pool.size()); }
  void pushOperand(const Instruction& ins);
  int popOperator();
  void terminate(const Instruction& token);
  const char* operandAt(const char* p, bool afterOperand, bool* done);
  const char* stringLiteral(const char* p);
  const char* number(const char* p);
  void startText(const char*& p);
  void textChar(const char*& p);
  const char* textCode(const char* p, int32_t index);

  int32_t slot_ = 0;
  char lineBuffer_[LINE_BUFFER_SIZE] = {};
  int32_t lineKind_ = 0;
  int32_t lineStart_ = 0;
  int32_t lineNumber_ = 0;
  uint32_t state_ = PS_STATEMENT;
  bool blockOpen_ = false;
  Instruction ops_[COMPILER_STACK_SIZE] = {};
  int32_t opDepth_[COMPILER_STACK_SIZE] = {};
  int32_t opCount_ = 0;
  int32_t flushed_ = 0;
  bool statementError_ = false;
};
extern ScriptCompiler Compiler;

// Compiles text and answers the image; errors (when given) receives every error.
std::vector<uint8_t> SCRcompileSource(const char* text, size_t size, std::vector<CompileError>* errors);
// An error as one line: line feeds dropped.
std::string SCRerrorLine(const CompileError& e);

const char* SCRcompileIf2(int32_t index, const char* text);
const char* SCRcompileElse(int32_t index, const char* text);
const char* SCRcompileEndIf(int32_t index, const char* text);
const char* SCRcompileSwitch(int32_t index, const char* text);
const char* SCRcompileCase(int32_t index, const char* text);
const char* SCRcompileEndSwitch(int32_t index, const char* text);
const char* SCRcompileBreak(int32_t index, const char* text);
