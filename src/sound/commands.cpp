// The script commands that sound runs: sound effects, music and volumes.
#include "sound/commands.h"

#include <iterator>

#include "script/command_table.h"
#include "sound/movie_request.h"
#include "sound/sound_commands.h"
#include "sound/system_voice.h"

namespace {

// Pairs script command names with the functions that run them, so that one call at start-up puts
// sound effects, music, volumes, movie sound and voices within reach of the scripts.
const CommandBinding kCommands[] = {
    {"SndInit", SNDrunSndInit},
    {"Config", SNDrunConfig},
    {"PcmPlay", SNDrunPcmPlay},
    {"PcmLoad", SNDrunPcmLoad},
    {"PcmLPlay", SNDrunPcmLPlay},
    {"PcmStop", SNDrunPcmStop},
    {"PcmVol", SNDrunPcmVol},
    {"PcmGetPos", SNDrunPcmGetPos},
    {"MLoad", SNDrunMLoad},
    {"MLPlay", SNDrunMLPlay},
    {"MPlay", SNDrunMPlay},
    {"MStop", SNDrunMStop},
    {"MVol", SNDrunMVol},
    {"MGetPos", SNDrunMGetPos},
    {"SeMVol", SNDrunSeMVol},
    {"VoiceMVol", SNDrunVoiceMVol},
    {"BgmMVol", SNDrunBgmMVol},
    {"MovieS", MOVrunMovieS},
    {"VoiceInit", SNDcmdVoiceInit},
    {"VoiceChrSet", SNDcmdVoiceChrSet},
    {"VoiceChrGet", SNDcmdVoiceChrGet},
    {"SysVoice", SNDcmdSysVoice},
};

}  // namespace

// The row count is taken from the array itself, so a command added to it is registered without a
// second number to keep in step.
void SNDregisterCommands() { SCRregisterCommands(kCommands, std::size(kCommands)); }
