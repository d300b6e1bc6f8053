// A small writer of compiled script images, for fixtures.
#include "tools/image_writer.h"

#include <cstring>

#include "host/bytes.h"
#include "script/command_table.h"

// Collects strings, labels, blocks and instructions in separate lists and lays them out as one
// script image. The order of calls matters: a label takes the current code size as its target, so
// it must come before the statement it marks. Building pads a copy of the pool and leaves the
// writer unchanged, so more can be added and built again.
int32_t ImageWriter::poolString(const char* s) {
  const int32_t at = static_cast<int32_t>(pool_.size());
  pool_.insert(pool_.end(), s, s + std::strlen(s) + 1);
  return at;
}

ImageWriter& ImageWriter::label(const char* name) {
  labels_.push_back(Label{poolString(name), codeSize()});
  return *this;
}

// Each operand takes one instruction of 8 bytes, and the command and terminator one each: "Wait"
// with one operand adds 24 bytes, which is where a label set next would point.
ImageWriter& ImageWriter::stmt(const char* command, std::span<const ImageOperand> operands) {
  for (const ImageOperand& o : operands) {
    if (o.type == OPND_STR) code_.push_back(Instruction{INS_POOL, 0, OPND_STR, poolString(o.text)});
    else code_.push_back(Instruction{0, 0, o.type, o.value});
  }
  const int32_t index = SCRfindCommand(command);
  code_.push_back(Instruction{0, static_cast<int8_t>(operands.size()), static_cast<uint16_t>(index), 0});
  code_.push_back(Instruction{0, 0, static_cast<uint16_t>(3), 0});
  return *this;
}

ImageWriter& ImageWriter::raw(Instruction ins) {
  code_.push_back(ins);
  return *this;
}

ImageWriter& ImageWriter::block(int16_t depth, int16_t kind, int32_t target) {
  blocks_.push_back(Block{depth, kind, target});
  return *this;
}

std::vector<uint8_t> ImageWriter::build() const { return build(kCommandTableSignature); }

std::vector<uint8_t> ImageWriter::build(uint32_t signature) const {
  std::vector<char> pool = pool_;
  while (pool.size() % 8) pool.push_back(0);
  // The header is a 4-byte tag and nine 32-bit values, 40 bytes. In the idle script "loop" is
  // pooled twice, 10 bytes padded to 16; one label adds 16 and there are no blocks, so the code
  // starts at 72.
  const uint32_t poolOff = 40, poolSize = static_cast<uint32_t>(pool.size());
  const uint32_t labelOff = poolOff + poolSize, labelSize = static_cast<uint32_t>(labels_.size() * 16);
  const uint32_t blockOff = labelOff + labelSize, blockSize = static_cast<uint32_t>(blocks_.size() * 8);
  const uint32_t codeOff = blockOff + blockSize, codeSize = static_cast<uint32_t>(code_.size() * 8);
  std::vector<uint8_t> out = {'G', 'S', 'X', '1'};
  for (uint32_t v : {signature, poolOff, poolSize, labelOff, labelSize, blockOff, blockSize, codeOff, codeSize})
    HOSTappendU32(out, v);
  out.insert(out.end(), pool.begin(), pool.end());
  // The records written from here on must keep the 16, 8 and 8 bytes used for the sizes above, or
  // the offsets go wrong.
  for (const Label& l : labels_) {
    HOSTappendU32(out, 0);
    HOSTappendU32(out, static_cast<uint32_t>(l.nameOffset));
    HOSTappendU32(out, 0);
    HOSTappendU32(out, static_cast<uint32_t>(l.target));
  }
  for (const Block& b : blocks_) {
    HOSTappendU16(out, static_cast<uint16_t>(b.depth));
    HOSTappendU16(out, static_cast<uint16_t>(b.kind));
    HOSTappendU32(out, static_cast<uint32_t>(b.target));
  }
  for (const Instruction& i : code_) {
    out.push_back(i.flags);
    out.push_back(static_cast<uint8_t>(i.argCount));
    HOSTappendU16(out, i.type);
    HOSTappendU32(out, static_cast<uint32_t>(i.value));
  }
  return out;
}

std::vector<uint8_t> TOOLidleScriptImage() {
  ImageWriter w;
  w.label("loop").stmt("Wait", {Int(16)}).stmt("Jump", {Str("loop")});
  return w.build();
}
