// The script commands that render runs: the surfaces and the cells.
#include "render/commands.h"

#include <iterator>

#include "script/command_table.h"
#include "render/cell_commands.h"
#include "render/chip_commands.h"
#include "render/effect_commands.h"
#include "render/surface_commands.h"
#include "render/table_commands.h"

namespace {

const CommandBinding kCommands[] = {
    {"SInit", SURcmdInit},
    {"SChk", SURcmdChk},
    {"SMake", SURcmdMake},
    {"LoadPic", SURcmdLoadPic},
    {"SAsyncCtrl", SURcmdAsyncCtrl},
    {"SSize", SURcmdSize},
    {"LoadPicAdd", SURcmdLoadPicAdd},
    {"LoadPicAddA", SURcmdLoadPicAddA},
    {"SMode", SURcmdMode},
    {"SErase", SURcmdErase},
    {"SFillR", SURcmdFillR},
    {"SCopy", SURcmdCopy},
    {"SCopyR", SURcmdCopyR},
    {"CMake", CELcmdMake},
    {"CMakeZ", CELcmdMakeZ},
    {"ChangeZ", CELcmdChangeZ},
    {"CUpdate", CELcmdUpdate},
    {"CShow", CELcmdShow},
    {"CShowGroup", CELcmdShowGroup},
    {"CDrawMode", CELcmdDrawMode},
    {"CPos", CELcmdPos},
    {"CPosZ", CELcmdPosZ},
    {"CPosM", CELcmdPosM},
    {"CDrawSurf", CELcmdDrawSurf},
    {"CGroup", CELcmdGroup},
    {"CSurf", CELcmdSurf},
    {"CSrc", CELcmdSrc},
    {"CReduct", CELcmdReduct},
    {"CTone", CELcmdTone},
    {"CMove", CELcmdMove},
    {"CAlpha", CELcmdAlpha},
    {"CCKey", CELcmdCKey},
    {"CRedraw", CELcmdRedraw},
    {"CErase", CELcmdErase},
    {"CReductXY", CELcmdReductXY},
    {"CSrcA", CELcmdSrcA},
    {"CToneC", CELcmdToneC},
    {"CAlphaM", CELcmdAlphaM},
    {"CSrcC", CELcmdSrcC},
    {"CSrcAC", CELcmdSrcAC},
    {"CExtDraw", CELcmdExtDraw},
    {"CExtPrm", CELcmdExtPrm},
    {"PalAlloc", TBLcmdPalAlloc},
    {"PalLoad", TBLcmdPalLoad},
    {"PalFree", TBLcmdRelease},
    {"PalGet", TBLcmdPalGet},
    {"PalSet", TBLcmdPalSet},
    {"PalSetGroup", TBLcmdPalSetGroup},
    {"LTblFree", TBLcmdRelease},
    {"PDiv16Free", TBLcmdRelease},
    {"RstExFree", TBLcmdRelease},
    {"ChipMode", CHPcmdMode},
    {"ChipAlloc", CHPcmdAlloc},
    {"ChipPrm", CHPcmdPrm},
    {"ChipDel", CHPcmdDel},
    {"ChipUpdate", CHPcmdUpdate},
};

}  // namespace

void CELregisterCommands() { SCRregisterCommands(kCommands, std::size(kCommands)); }
