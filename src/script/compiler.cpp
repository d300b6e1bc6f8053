// Script compiler: turns script text into a compiled image.
//
// Sections: the line loop and the parser states; the operator-precedence stage; numbers,
// strings and message text; the block compile functions; the image writer.
#include "script/compiler.h"

#include <cstdio>
#include <cstring>

#include "host/bytes.h"
#include "host/codepage.h"
#include "host/invariant.h"

// Turns script text into an image with a pool of strings, labels, block entries and instructions
// in postfix order. compile() reads one logical line at a time into lineBuffer_, and scanLine()
// runs a state machine over it that sends tokens to compileToken(). Operands wait on the shared
// EvalStack and operators on ops_ until precedence lets popOperator() fold them or write them to
// code. The compile functions of the command table work on this one instance, so they make sense
// only while a compile is running. image() comes after compile(), and before the next reset()
// empties the sections.
ScriptCompiler Compiler;

namespace {

constexpr uint32_t kBlankCode = BLANK_SPACE | BLANK_TAB | BLANK_LINE_END | BLANK_COMMENT;
// Leaves out BLANK_SPACE, unlike kBlankCode: spaces inside message text belong to the message and
// must reach the pool.
constexpr uint32_t kBlankText = BLANK_TAB | BLANK_LINE_END | BLANK_COMMENT;

const char* const kLeftParam = "Script Compile Error:Invalid left param num.\n";
const char* const kRightParam = "Script Compile Error:Invalid right param num.\n";
const char* const kInvalidChar = "Script Compile Error:Invalid char.\n[%s]\n";
const char* const kUndefinedMacro = "Script Compile Error:Undefined command or macro.\n[%s]\n";
const char* const kUndefined = "Script Compile Error:Undefined command.\n[%s]\n";
const char* const kInclude = "Script Compile Error:Invalid include exist.\n[%s]\n";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool startsIdent(char c) {
  const uint8_t b = static_cast<uint8_t>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || HOSTisLeadByte(b);
}
// A lead byte directly before the terminator counts as one byte, so a caller that advances by this
// length cannot step over the end of the line.
int32_t charLength(const char* p) { return HOSTisLeadByte(static_cast<uint8_t>(p[0])) && p[1] ? 2 : 1; }
size_t roundUp8(size_t n) { return (n + 7) & ~size_t{7}; }
const char* lineEnd(const char* p) { return p + std::strlen(p); }


}  // namespace

// ---- state, errors and buffers ----

ScriptCompiler::ScriptCompiler() { reset(); }

// Also empties EvalStack, which is shared and not a member, so code that still needs its operands
// has to save it first, as compile() does. The errors list is left alone; compile() clears it
// separately.
void ScriptCompiler::reset() {
  pool.clear();
  labels.clear();
  blocks.clear();
  code.clear();
  poolCapacity = 0;
  labelCapacity = blockCapacity = codeCapacity = 0;
  depth = 0;
  opCount_ = 0;
  flushed_ = 0;
  EvalStack.count = 0;
  blockOpen_ = false;
  statementError_ = false;
  state_ = PS_STATEMENT;
  lineStart_ = 0;
  lineNumber_ = 0;
  lineBuffer_[0] = 0;
}

// With withLine set, the message is used as a format and needs exactly one %s, which receives the
// current line. Otherwise it is copied as plain text. Overlong results are cut to the buffer.
void ScriptCompiler::error(const char* message, bool withLine) {
  char text[LINE_BUFFER_SIZE + 128];
  if (withLine) {
    std::snprintf(text, sizeof text, message, lineBuffer_);
  } else {
    std::snprintf(text, sizeof text, "%s", message);
  }
  // Not to the debug log: whoever compiles reports the errors with the script's name.
  errors.push_back(CompileError{lineNumber_, text});
}

// Entries beyond the capacity that compile() derived from the source size are dropped without an
// error; poolPut() and addBlock() keep to the same rule.
void ScriptCompiler::append(const Instruction& ins) {
  if (code.size() < codeCapacity) code.push_back(ins);
}

void ScriptCompiler::poolPut(char c) {
  if (pool.size() < poolCapacity) pool.push_back(c);
}

// Records the depth as it stands now, so a block command must raise depth before this call and
// lower it only afterwards.
void ScriptCompiler::addBlock(int16_t kind, int32_t target) {
  if (blocks.size() < blockCapacity) blocks.push_back(BlockEntry{static_cast<int16_t>(depth), kind, target});
}

// The instruction's value is the source offset at which reading of the current line began, and its
// type is the row index in the command table.
Instruction ScriptCompiler::commandToken(int32_t index) const {
  return Instruction{INS_SOURCE, 0, static_cast<uint16_t>(index), lineStart_};
}

void ScriptCompiler::pushInt(int32_t value) { compileToken(Instruction{0, 0, OPND_INT, value}); }

void ScriptCompiler::pushOperand(const Instruction& ins) { SCRevalPush(ins); }

// ---- the operator-precedence stage ----

int ScriptCompiler::popOperator() {
  TARVOSE_ASSERT(opCount_ > 0);
  TARVOSE_ASSERT(EvalStack.count >= 0 && EvalStack.count <= EVAL_STACK_SIZE);
  const Instruction e = ops_[opCount_ - 1];
  const CommandDef& ed = CommandTable[SCRcommandIndex(e)];
  // opDepth_ holds the stack height at the moment the operator was pushed, when its left operand
  // was already there. For "1 + 2" with one left argument the height was 1 and is now 2, so n is
  // 1, total is 2 and base is 0.
  const int32_t n = EvalStack.count - opDepth_[opCount_ - 1];
  const int32_t total = n + ed.leftArgs;
  // An image stores the operand count in a signed byte.
  if (n < ed.minArgs || n > SCRadmittedMaxArgs(SCRcommandIndex(e)) || n > INT8_MAX || total > EvalStack.count) {
    // Only the first error of a statement is reported. The operator stays on the stack after this
    // failure; the statement end clears it in terminate().
    if (!statementError_) error(kRightParam, false);
    statementError_ = true;
    return 0;
  }
  --opCount_;
  const int32_t base = EvalStack.count - total;
  const RunFunction run = SCRcommandRun(SCRcommandIndex(e));
  // Folding runs the command at compile time. It needs a run function, a row without CMD_NOFOLD,
  // and operands whose types have neither bit of 0x30 set.
  bool fold = !(ed.flags & CMD_NOFOLD) && run;
  for (int32_t i = base; fold && i < EvalStack.count; ++i)
    if (EvalStack.entries[i].type & 0x30) fold = false;
  if (fold) {
    // The operands are taken off before the call, so whatever the run function pushes starts at
    // their old place. Those values stay on the stack as ordinary operands, and no instruction is
    // written.
    EvalStack.count = base;
    ArgCursor cursor{0, static_cast<int8_t>(total)};
    run(&cursor);
    return 1;
  }
  // Entries below flushed_ are already in the code, so starting there keeps them from being
  // written twice. OPND_RESULT entries only stand for values that an earlier instruction leaves at
  // run time, and therefore have no instruction of their own.
  for (int32_t i = flushed_; i < EvalStack.count; ++i)
    if (EvalStack.entries[i].type != OPND_RESULT) append(EvalStack.entries[i]);
  EvalStack.count = base;
  flushed_ = base;
  // A group such as a parenthesis only steers the order of evaluation: its operands are written
  // out, but it gets no instruction itself.
  if (!(ed.flags & CMD_GROUP)) {
    Instruction out = e;
    out.argCount = static_cast<int8_t>(n);
    append(out);
  }
  // Placeholders keep the compile-time stack as high as the run-time stack will be, so the operand
  // counts of the enclosing operators come out right.
  for (int32_t i = 0; i < ed.results; ++i) SCRevalPush(Instruction{0, 0, OPND_RESULT, 0});
  return 1;
}

// A statement end directly after another one adds no second instruction. This happens when "}"
// closes a message and compiles an end, and the end of the same line then compiles another.
void ScriptCompiler::terminate(const Instruction& token) {
  const bool repeated = !code.empty() && code.back().type == token.type;
  if (!repeated) append(token);
  // After an error the statement end always empties the stacks, so the error stays inside
  // its own statement.
  if (!repeated || statementError_) {
    EvalStack.count = 0;
    opCount_ = 0;
    flushed_ = 0;
  }
  statementError_ = false;
}

// A higher precedence number binds tighter. With a 5 on top of ops_, an incoming 7 waits above it,
// an incoming 3 pops it first, and another 5 pops it too unless the incoming row is
// right-associative. Returns 0 once an operand count is wrong; the callers here go on parsing and
// rely on statementError_ to drop the statement.
int ScriptCompiler::compileToken(Instruction t) {
  if (SCRisOperand(t)) {
    pushOperand(t);
    return 1;
  }
  const CommandDef& d = CommandTable[SCRcommandIndex(t)];
  // The half-built statement is thrown away without popping its operators, since they would only
  // fail again on the same operands.
  if (d.precedence == PREC_END && statementError_) {
    terminate(t);
    return 1;
  }
  while (opCount_ > 0) {
    const CommandDef& e = CommandTable[SCRcommandIndex(ops_[opCount_ - 1])];
    if (d.precedence == PREC_CLOSE) {
      // Has to be read before popOperator(), which may overwrite or remove the top entry. The
      // opener is popped as well, and that ends the search.
      const bool opener = e.precedence == PREC_OPEN;
      if (!popOperator()) return 0;
      if (opener) break;
      continue;
    }
    if (d.precedence == PREC_OPEN) break;
    if (e.precedence < d.precedence || (e.precedence == d.precedence && (d.flags & CMD_RIGHT_ASSOC))) break;
    if (!popOperator()) {
      if (d.precedence == PREC_END) terminate(t);
      return 0;
    }
  }
  // Rows without CMD_EMIT, such as a separator, have done their work by popping and never enter
  // ops_ themselves.
  if (!(d.flags & CMD_EMIT)) return 1;
  if (EvalStack.count < d.leftArgs) {
    if (!statementError_) error(kLeftParam, false);
    statementError_ = true;
    return 0;
  }
  if (d.precedence == PREC_END) {
    terminate(t);
    return 1;
  }
  if (opCount_ >= COMPILER_STACK_SIZE) return 1;
  t.argCount = static_cast<int8_t>(EvalStack.count);
  // Taken after the left operand and before the right ones, which is what lets popOperator() count
  // the right operands by subtraction.
  opDepth_[opCount_] = EvalStack.count;
  ops_[opCount_++] = t;
  return 1;
}

// ---- numbers, strings and message text ----

const char* ScriptCompiler::number(const char* p) {
  uint64_t v = 0;
  auto add = [&v](uint64_t base, uint64_t digit) {
    v = v * base + digit;
    if (v > 0xFFFFFFFFull) v = 0x100000000ull;  // saturated: stays beyond 32 bits
  };
  // strchr also matches the terminator, hence the extra test of p[2]. Without a hex digit after
  // "0x", the octal branch reads just the 0 and leaves p at the "x".
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::strchr("0123456789abcdefABCDEF", p[2]) && p[2]) {
    p += 2;
    for (;; ++p) {
      const char c = *p;
      if (isDigit(c)) add(16, static_cast<uint64_t>(c - '0'));
      else if (c >= 'a' && c <= 'f') add(16, static_cast<uint64_t>(c - 'a' + 10));
      else if (c >= 'A' && c <= 'F') add(16, static_cast<uint64_t>(c - 'A' + 10));
      else break;
    }
  } else if (p[0] == '0') {
    for (; *p >= '0' && *p <= '7'; ++p) add(8, static_cast<uint64_t>(*p - '0'));
  } else {
    for (; isDigit(*p); ++p) add(10, static_cast<uint64_t>(*p - '0'));
  }
  // Beyond the signed range the value is read again unsigned; beyond 32 bits it saturates.
  const uint32_t value = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  compileToken(Instruction{0, 0, OPND_INT, static_cast<int32_t>(value)});
  return p;
}

const char* ScriptCompiler::stringLiteral(const char* p) {
  // The operand must be compiled before the characters are stored, because poolPosition() is the
  // offset where the string is about to begin.
  compileToken(Instruction{INS_POOL, 0, OPND_STR, poolPosition()});
  ++p;
  while (*p && *p != '"') {
    // Double-byte characters are tested first because in Shift-JIS the second byte can equal a
    // backslash, which would otherwise be taken for an escape.
    if (HOSTisLeadByte(static_cast<uint8_t>(*p)) && p[1]) {
      poolPut(p[0]);
      poolPut(p[1]);
      p += 2;
    } else if (*p == '\\' && p[1]) {
      poolPut(p[1] == 'n' ? '\n' : p[1]);
      p += 2;
    } else {
      poolPut(*p++);
    }
  }
  poolPut(0);
  if (*p == '"') ++p;
  return p;
}

// One character of message text into the pool: a double-byte character whole, "#" with the
// character after it.
void ScriptCompiler::textChar(const char*& p) {
  // The character after "#" is stored without being examined, so "#}" does not end the message and
  // "#\" does not start a text code.
  if (*p == '#' && p[1]) {
    poolPut(*p++);
  }
  const int32_t n = charLength(p);
  for (int32_t i = 0; i < n; ++i) poolPut(*p++);
}

// Opens the message command and leaves it pending while the characters gather in the pool. The
// string is terminated and the command closed only when scanLine() meets a text code or "}" in
// PS_TEXT.
void ScriptCompiler::startText(const char*& p) {
  compileToken(specialToken(TOK_MSGOUT));
  compileToken(Instruction{INS_POOL, 0, OPND_STR, poolPosition()});
  state_ = PS_TEXT;
  textChar(p);
}

const char* ScriptCompiler::textCode(const char* p, int32_t index) {
  const CommandDef& d = CommandTable[index];
  p = d.compile(index, p);
  // A CMD_NO_ARGS row was already closed by its compile function, so text resumes at once. Other
  // codes stay open until ")" or ";", and one that takes operands expects the first of them next.
  state_ = (d.flags & CMD_NO_ARGS) ? PS_TEXT_START : d.maxArgs > 0 ? PS_CODE_OPERAND : PS_CODE_AFTER_OPERAND;
  return p;
}

// A string, a number or a macro at p, preceded by the implicit comma after an operand; done
// is false when p holds none of them.
const char* ScriptCompiler::operandAt(const char* p, bool afterOperand, bool* done) {
  int32_t macro = 0;
  const bool isString = *p == '"', isNumber = isDigit(*p);
  const bool isMacro = !isString && !isNumber && startsIdent(*p) && SCRfindMacro(&macro, slot_, p);
  *done = isString || isNumber || isMacro;
  if (!*done) return p;
  // "Cmd 1+2 3" therefore compiles like "Cmd 1+2, 3": the comma pops the pending "+" before 3 is
  // pushed, so 3 does not become one of its operands.
  if (afterOperand) compileToken(specialToken(TOK_COMMA));
  if (isString) return stringLiteral(p);
  if (isNumber) return number(p);
  compileToken(Instruction{0, 0, OPND_INT, macro});
  return p + SCRidentLength(p);
}

// ---- the line loop and the parser states ----

void ScriptCompiler::scanLine() {
  const char* p = lineBuffer_;
  for (;;) {
    // The operands of "{" end at the first blank or at the line end, so this test must come before
    // blanks are skipped. In "{3 Hello" the 3 is an operand of the block and "Hello" is already
    // message text.
    if (blockOpen_ && (*p == 0 || *p == '\t' || *p == ' ')) {
      compileToken(specialToken(TOK_RPAREN));
      state_ = PS_TEXT_START;
      blockOpen_ = false;
    }
    p = SCRskipBlanks(p, state_ == PS_TEXT ? kBlankText : kBlankCode);
    const char c = *p;
    int32_t index = 0;
    bool done = false;
    // The offending character or token is passed over with the rest of its line.
    auto fail = [&](const char* message) {
      error(message, true);
      // The statement it leaves half-built is dropped at its end, without further errors.
      if (state_ != PS_STATEMENT) statementError_ = true;
      p = lineEnd(p);
    };
    switch (state_) {
      case PS_STATEMENT:
        if (c == 0) return;
        if (c == ':') {
          // The name's offset is read before its characters go into the pool. The label targets
          // the next instruction to be written, and the rest of its line is ignored.
          const int32_t name = poolPosition();
          if (labels.size() < labelCapacity) labels.push_back(ScriptLabel{0, name, 0, codePosition()});
          const int32_t n = SCRidentLength(p + 1);
          for (int32_t i = 0; i < n; ++i) poolPut(p[1 + i]);
          poolPut(0);
          return;
        }
        if (c == '"' || isDigit(c)) {
          fail(kInvalidChar);
        } else if (c == '{') {
          compileToken(specialToken(TOK_BLOCK_OPEN));
          blockOpen_ = true;
          state_ = PS_OPERAND;
          ++p;
        } else if (SCRfindCommand(&index, PS_STATEMENT, p)) {
          p = CommandTable[index].compile(index, p);
          // A row that takes right operands wants one next; any other row counts as a complete
          // operand, so a following value gets the implicit comma.
          state_ = CommandTable[index].maxArgs > 0 ? PS_OPERAND : PS_AFTER_OPERAND;
        } else {
          fail(kUndefined);
        }
        break;
      case PS_AFTER_OPERAND:
      case PS_OPERAND: {
        const bool after = state_ == PS_AFTER_OPERAND;
        if (c == 0) {
          compileToken(specialToken(TOK_END));
          state_ = PS_STATEMENT;
          return;
        }
        if (c == ':' || c == '{') {
          fail(kInvalidChar);
          break;
        }
        // Macros are tried before commands, so a macro hides a command of the same name here. At
        // the start of a statement only commands are looked up.
        p = operandAt(p, after, &done);
        if (done) {
          state_ = PS_AFTER_OPERAND;
        } else if (SCRfindCommand(&index, state_, p)) {
          p = CommandTable[index].compile(index, p);
          state_ = CommandTable[index].maxArgs > 0 ? PS_OPERAND : PS_AFTER_OPERAND;
        } else {
          fail(kUndefinedMacro);
        }
        break;
      }
      case PS_TEXT_START:
        if (c == 0) return;
        // Only a backslash that begins a known text code acts as one. Otherwise the backslash is
        // dropped and the character after it starts a message, even if it is "}".
        if (c == '\\' && SCRfindCommand(&index, PS_TEXT_START, p)) {
          p = textCode(p, index);
        } else if (c == '\\') {
          ++p;
          compileToken(specialToken(TOK_MSGOUT));
          compileToken(Instruction{INS_POOL, 0, OPND_STR, poolPosition()});
          state_ = PS_TEXT;
          if (*p) textChar(p);
        } else if (c == '}') {
          compileToken(specialToken(TOK_BLOCK_CLOSE));
          state_ = PS_STATEMENT;
          ++p;
        } else {
          startText(p);
        }
        break;
      case PS_TEXT:
        // No terminator is written and the message stays open, so text on the next line is
        // appended to the same pool string.
        if (c == 0) return;
        if (c == '\\' && SCRfindCommand(&index, PS_TEXT, p)) {
          // The string has to be terminated before the code is compiled, as the code's own
          // operands may add strings to the pool.
          poolPut(0);
          compileToken(specialToken(TOK_RPAREN));
          p = textCode(p, index);
        } else if (c == '\\') {
          ++p;
          if (*p) textChar(p);
        } else if (c == '}') {
          poolPut(0);
          compileToken(specialToken(TOK_RPAREN));
          compileToken(specialToken(TOK_BLOCK_CLOSE));
          compileToken(specialToken(TOK_END));
          state_ = PS_OPERAND;
          ++p;
        } else {
          textChar(p);
        }
        break;
      case PS_CODE_AFTER_OPERAND:
      case PS_CODE_OPERAND: {
        const bool after = state_ == PS_CODE_AFTER_OPERAND;
        if (c == 0) {
          state_ = PS_TEXT_START;
          return;
        }
        if (after && (c == ')' || c == ';')) {
          compileToken(specialToken(TOK_RPAREN));
          state_ = PS_TEXT_START;
          ++p;
          break;
        }
        if (c == ':' || c == '{' || (!after && (c == ')' || c == ';'))) {
          fail(kInvalidChar);
          break;
        }
        p = operandAt(p, after, &done);
        if (done) {
          state_ = PS_CODE_AFTER_OPERAND;
        } else if (SCRfindCommand(&index, state_, p)) {
          p = CommandTable[index].compile(index, p);
          state_ = CommandTable[index].maxArgs > 0 ? PS_CODE_OPERAND : PS_CODE_AFTER_OPERAND;
        } else {
          fail(kUndefinedMacro);
        }
        break;
      }
      default:
        return;
    }
  }
}

// Returns 1 even when errors were found, so callers must look at the errors list. Sections are
// sized from the source: 20 bytes of text allow 24 pool bytes, 16 labels, and 24 entries each for
// blocks and code.
int ScriptCompiler::compile(int32_t slot, const char* text, int32_t size) {
  // A compile may run inside a command (a script loaded by a jump): its evaluation stack is kept.
  const EvalStackState saved = EvalStack;
  // Must follow the copy above, because reset() sets EvalStack.count to 0.
  reset();
  errors.clear();
  slot_ = slot;
  const size_t s = text && size > 0 ? static_cast<size_t>(size) : 0;
  std::string source(text ? text : "", s);
  poolCapacity = static_cast<uint32_t>(roundUp8(s));
  labelCapacity = ((s + 15) / 16) * 8;
  blockCapacity = codeCapacity = roundUp8(s);
  pool.reserve(poolCapacity);
  code.reserve(codeCapacity);

  const char* base = source.c_str();
  const char* cursor = base;
  const char* counted = base;
  lineNumber_ = 1;
  for (;;) {
    lineStart_ = static_cast<int32_t>(cursor - base);
    // The physical line of the line's first character, for the error lines.
    const char* first = SCRskipBlanks(cursor, kBlankCode);
    // counted only moves forward, so the source is scanned once for line numbers. "\r\n" counts
    // once, at its "\n", and a lone "\r" counts as a line end too.
    for (; counted < first; ++counted)
      if (*counted == '\n' || (*counted == '\r' && counted[1] != '\n')) ++lineNumber_;
    cursor = SCRreadLine(cursor, lineBuffer_, &lineKind_);
    if (lineKind_ == LINE_END_OF_TEXT) break;
    // An include line that arrives here is reported and skipped; its contents are not read in.
    if (lineKind_ == LINE_INCLUDE) {
      error(kInclude, true);
      continue;
    }
    if (lineKind_ == LINE_INCDEF || lineKind_ == LINE_DEFINE) continue;
    scanLine();
  }
  // Padding the pool to a multiple of 8 keeps the sections behind it in step, since labels take 16
  // bytes and block entries and instructions 8 each.
  pool.resize(roundUp8(pool.size()), 0);
  EvalStack = saved;
  return 1;
}

std::vector<uint8_t> ScriptCompiler::image() const {
  std::vector<uint8_t> v;
  const uint32_t poolSize = static_cast<uint32_t>(pool.size());
  const uint32_t labelSize = static_cast<uint32_t>(labels.size() * 16);
  const uint32_t blockSize = static_cast<uint32_t>(blocks.size() * 8);
  const uint32_t codeSize = static_cast<uint32_t>(code.size() * 8);
  v.reserve(IMAGE_HEADER_SIZE + poolSize + labelSize + blockSize + codeSize);
  for (char c : {'G', 'S', 'X', '1'}) v.push_back(static_cast<uint8_t>(c));
  // Instructions refer to commands by row index, so an image has meaning only with the table that
  // this signature describes.
  HOSTappendU32(v, SCRtableSignature(CommandTable, COMMAND_COUNT));
  uint32_t at = IMAGE_HEADER_SIZE;
  for (uint32_t size : {poolSize, labelSize, blockSize, codeSize}) {
    // Offsets count from the start of the image. With a 40-byte header, which is what is written
    // here, a 24-byte pool and one label, the pool is at 40, the labels at 64 and the blocks at
    // 80.
    HOSTappendU32(v, at);
    HOSTappendU32(v, size);
    at += size;
  }
  for (char c : pool) v.push_back(static_cast<uint8_t>(c));
  for (const ScriptLabel& l : labels) {
    HOSTappendU32(v, l.link);
    HOSTappendU32(v, static_cast<uint32_t>(l.nameOffset));
    HOSTappendU32(v, l.reserved);
    HOSTappendU32(v, static_cast<uint32_t>(l.target));
  }
  for (const BlockEntry& b : blocks) {
    HOSTappendU16(v, static_cast<uint16_t>(b.depth));
    HOSTappendU16(v, static_cast<uint16_t>(b.kind));
    HOSTappendU32(v, static_cast<uint32_t>(b.target));
  }
  for (const Instruction& ins : code) {
    v.push_back(ins.flags);
    v.push_back(static_cast<uint8_t>(ins.argCount));
    HOSTappendU16(v, ins.type);
    HOSTappendU32(v, static_cast<uint32_t>(ins.value));
  }
  return v;
}

// The image and the errors are copied out before the final reset(), which frees the compiler's
// sections for the next use. errors may be null when the caller does not want them.
std::vector<uint8_t> SCRcompileSource(const char* text, size_t size, std::vector<CompileError>* errors) {
  Compiler.compile(0, text, static_cast<int32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
  std::vector<uint8_t> out = Compiler.image();
  if (errors) *errors = Compiler.errors;
  Compiler.reset();
  return out;
}

std::string SCRerrorLine(const CompileError& e) {
  std::string s;
  for (char c : e.text)
    if (c != '\n') s.push_back(c);
  return s;
}

// ---- compile functions of the command table ----

const char* SCRemitCommand(int32_t index, const char* text) {
  Compiler.compileToken(Compiler.commandToken(index));
  if (CommandTable[index].flags & CMD_NO_ARGS) Compiler.compileToken(Compiler.specialToken(TOK_RPAREN));
  return text ? text + std::strlen(CommandTable[index].name) : nullptr;
}

namespace {

// The command with its block index and its argument list closed, as a whole statement.
void wholeStatement(int32_t index) {
  Compiler.compileToken(Compiler.commandToken(index));
  // For Else, EndIf and EndSwitch this is the index of the entry they add right afterwards. Break
  // adds none, so its operand is the index of whichever entry is recorded next.
  Compiler.pushInt(Compiler.blockCount());
  Compiler.compileToken(Compiler.specialToken(TOK_RPAREN));
  Compiler.compileToken(Compiler.specialToken(TOK_END));
}

const char* afterName(int32_t index, const char* text) {
  return text ? text + std::strlen(CommandTable[index].name) : nullptr;
}

// If2 and Switch open a level; their entry marks the start of the statement.
const char* openBlock(int32_t index, const char* text, int16_t kind) {
  // Raised before addBlock() so that the opening entry carries the new depth; markBlock() lowers
  // it after its own entry. If2, Else and EndIf of one block thus share a depth, and in a script
  // with nothing else their entries are 0, 1 and 2.
  ++Compiler.depth;
  const int32_t at = Compiler.blockCount();
  const int32_t start = Compiler.codePosition();
  Compiler.addBlock(kind, start);
  Compiler.compileToken(Compiler.commandToken(index));
  // The block index becomes the first operand. The argument list stays open, so the condition
  // written in the source follows as the next operand and the statement end closes the command.
  Compiler.pushInt(at);
  return afterName(index, text);
}

// Else, EndIf and EndSwitch mark the instruction after their statement.
const char* markBlock(int32_t index, const char* text, int16_t kind, bool closes) {
  wholeStatement(index);
  // The position is read after the whole statement has been written, so the entry points past its
  // end instruction, whereas openBlock() records the position before the command.
  Compiler.addBlock(kind, Compiler.codePosition());
  if (closes) --Compiler.depth;
  return afterName(index, text);
}

}  // namespace

const char* SCRcompileIf2(int32_t index, const char* text) { return openBlock(index, text, BLK_IF2); }
const char* SCRcompileElse(int32_t index, const char* text) { return markBlock(index, text, BLK_ELSE, false); }
const char* SCRcompileEndIf(int32_t index, const char* text) { return markBlock(index, text, BLK_ENDIF, true); }
const char* SCRcompileSwitch(int32_t index, const char* text) { return openBlock(index, text, BLK_SWITCH); }
const char* SCRcompileEndSwitch(int32_t index, const char* text) {
  return markBlock(index, text, BLK_ENDSWITCH, true);
}

// A case never falls through: a Break statement comes first.
const char* SCRcompileCase(int32_t index, const char* text) {
  // Also written ahead of the first case of a switch. Break adds no entry, so its operand and the
  // index read below are the same number, and the case's target lies behind the Break.
  wholeStatement(SCRspecialToken(TOK_BREAK));
  const int32_t at = Compiler.blockCount();
  Compiler.addBlock(BLK_CASE, Compiler.codePosition());
  Compiler.compileToken(Compiler.commandToken(index));
  Compiler.pushInt(at);
  return afterName(index, text);
}

const char* SCRcompileBreak(int32_t index, const char* text) {
  wholeStatement(index);
  return afterName(index, text);
}

// Chooses by the row's special id, not its index. Break and any row not listed here become a whole
// statement without a block entry.
const char* SCRcompileBlock(int32_t index, const char* text) {
  switch (CommandTable[index].special) {
    case TOK_IF2:
      return SCRcompileIf2(index, text);
    case TOK_ELSE:
      return SCRcompileElse(index, text);
    case TOK_ENDIF:
      return SCRcompileEndIf(index, text);
    case TOK_SWITCH:
      return SCRcompileSwitch(index, text);
    case TOK_CASE:
      return SCRcompileCase(index, text);
    case TOK_ENDSWITCH:
      return SCRcompileEndSwitch(index, text);
    default:
      return SCRcompileBreak(index, text);
  }
}
