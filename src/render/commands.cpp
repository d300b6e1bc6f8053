// The script commands that render runs: the surfaces and the cells.
#include "render/commands.h"

#include <iterator>

#include "script/command_table.h"
#include "render/cell_commands.h"
#include "render/axis_maps.h"
#include "render/cell_patterns.h"
#include "render/cell_threads.h"
#include "render/cell_values.h"
#include "render/image_utils.h"
#include "render/screen_commands.h"
#include "render/chip_commands.h"
#include "render/effect_commands.h"
#include "render/line_tables.h"
#include "render/mesh_tables.h"
#include "render/surface_commands.h"
#include "render/raster_tables.h"
#include "render/table_commands.h"

namespace {

// Ties script command names to the functions that carry them out and hands the pairs to the script
// side. The rows form two tables: this one covers surfaces, basic cell commands, palettes and the
// other tables, and chips, while kCellCommands covers cell threads, patterns, work values, the
// screen and image utilities. CELregisterCommands passes both on, so a command missing from them
// is not registered here. Several names may share one function, as PalFree, LTblFree, PDiv16Free
// and RstExFree all run TBLcmdRelease, so that function must suit each kind of table.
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
    {"LTblAlloc", TBLcmdLTblAlloc},
    {"LTblLoad", TBLcmdLTblLoad},
    {"LTblSet", TBLcmdLTblSet},
    {"LTblSet2", TBLcmdLTblSet2},
    {"PDiv16Alloc", TBLcmdPDiv16Alloc},
    {"PDiv16Get", TBLcmdPDiv16Get},
    {"PDiv16Set", TBLcmdPDiv16Set},
    {"PDiv16Auto", TBLcmdPDiv16Auto},
    {"AxisMapCtrl", TBLcmdAxisMapCtrl},
    {"PrmMapCtrl", TBLcmdPrmMapCtrl},
    {"LTblFree", TBLcmdRelease},
    {"PDiv16Free", TBLcmdRelease},
    {"RstExFree", TBLcmdRelease},
    {"RstExAlloc", TBLcmdRstExAlloc},
    {"RstExGet", TBLcmdRstExGet},
    {"RstExSet", TBLcmdRstExSet},
    {"RstExAuto", TBLcmdRstExAuto},
    {"ChipMode", CHPcmdMode},
    {"ChipAlloc", CHPcmdAlloc},
    {"ChipPrm", CHPcmdPrm},
    {"ChipDel", CHPcmdDel},
    {"ChipUpdate", CHPcmdUpdate},
};

// Cell threads, patterns, work values, the screen and the image utilities.
const CommandBinding kCellCommands[] = {
    {"CInit", CELcmdInit},
    {"CChk", CELcmdChk},
    {"CAChk", CELcmdAChk},
    {"CAnime", CELcmdAnime},
    {"CExtAnime", CELcmdExtAnime},
    {"CAStop", CELcmdAStop},
    {"CellTSet", CELcmdCellTSet},
    {"CellTReset", CELcmdCellTReset},
    {"CellI", CELcmdCellI},
    {"CCell", CELcmdCell},
    {"CCellA", CELcmdCellA},
    {"CClip", CELcmdClip},
    {"COvl", CELcmdOvl},
    {"CCopy", CELcmdCopy},
    {"CCopyReg", CELcmdCopyReg},
    {"CWrk", CELcmdWrk},
    {"CLWrk", CELcmdLWrk},
    {"CAdjMsg", CELcmdAdjMsg},
    {"Write", CELcmdWrite},
    {"DispOff", CELcmdDispOff},
    {"ScreenPos", CELcmdScreenPos},
    {"ScreenClip", CELcmdScreenClip},
    {"MChkChr", CELcmdMChkChr},
    {"RedrawWait", CELcmdRedrawWait},
    {"OvlCtrl", CELcmdOvlCtrl},
    {"RedrawAll", CELcmdRedrawAll},
    {"ForceNoDraw", CELcmdForceNoDraw},
    {"PartsBuilt", CELcmdPartsBuilt},
    {"ScrSnap", PIXcmdScrSnap},
    {"ColFilter", PIXcmdColFilter},
};

}  // namespace

// The one function here visible to other files. A row added to either table is registered without
// further changes, but a third table would need its own call here. The two tables have no name in
// common, so neither call registers a name that the other one also carries.
void CELregisterCommands() {
  // The count comes from the array itself, so it follows the rows. std::size does not compile for
  // a plain pointer, which rules out a wrong count if the table is ever passed in as one.
  SCRregisterCommands(kCommands, std::size(kCommands));
  // Both tables have static storage, so their rows stay valid after this function returns.
  SCRregisterCommands(kCellCommands, std::size(kCellCommands));
}
