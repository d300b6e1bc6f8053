// Fuzz target: any text compiled as a script. The loader takes every image the compiler
// makes, and the same text always compiles to the same image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "script/compiler.h"
#include "script/slots.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  std::vector<CompileError> errors;
  const std::vector<uint8_t> image = SCRcompileSource(text, size, &errors);
  ScriptSlot slot;
  if (!SCRparseImage(slot, image.data(), image.size())) std::abort();
  if (SCRcompileSource(text, size, nullptr) != image) std::abort();
  return 0;
}
