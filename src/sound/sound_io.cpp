// How the sound layer reaches files and the diagnostic sink.
#include "sound/sound_io.h"

#include <cstdarg>

#include "host/diag.h"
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

constexpr SoundIo kFileLayer{fileDataExists, fileRead, FILfreeBuffer};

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
  va_list args;
  va_start(args, format);
  DIAGreportSjisV("sound", format, args);
  va_end(args);
}
