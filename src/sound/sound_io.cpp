// How the sound layer reaches files and diagnostics.
#include "sound/sound_io.h"

#include <cstdarg>
#include <cstdio>

#include "platform/files/archive.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"

namespace {

// The name exactly as given (archives, game folder, alternative folder): the format ladder
// tries the extensions and the "Sound" folder itself and takes the kind from the name it asked
// for, so a lookup that added an extension of its own would report a file of no kind.
int fileDataExists(const char* name) {
  if (!name || !*name) return 0;
  return FILdataExists(name);
}

uint8_t* fileRead(const char* name, uint32_t* size) { return FILreadFile(name, size, 0, 0); }

// The debugger output and the debug sink show nothing in this build.
void silent(const char*) {}

constexpr SoundIo kFileLayer{fileDataExists, fileRead, FILfreeBuffer, silent};

}  // namespace

SoundIo SoundFiles = kFileLayer;

void SNDresetIo() { SoundFiles = kFileLayer; }

int SNDdataExists(const char* name) { return name && *name ? SoundFiles.dataExists(name) : 0; }

uint8_t* SNDreadData(const char* name, uint32_t* size) {
  if (size) *size = 0;
  if (!name || !*name) return nullptr;
  return SoundFiles.readData(name, size);
}

void SNDfreeData(void* buffer) {
  if (buffer) SoundFiles.freeData(buffer);
}

void SNDdiag(const char* format, ...) {
  char line[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  SoundFiles.diagnostic(line);
}
