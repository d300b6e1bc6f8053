// The script commands that gamestate runs: registers, the global save, the page index, the file registry and the restore lists.
#include "gamestate/commands.h"

#include <iterator>

#include "script/command_table.h"
#include "gamestate/backlog.h"
#include "gamestate/cell_menu.h"
#include "gamestate/choices.h"
#include "gamestate/file_registry.h"
#include "gamestate/global_data.h"
#include "gamestate/gui.h"
#include "gamestate/history.h"
#include "gamestate/mwbt.h"
#include "gamestate/page_end.h"
#include "gamestate/page_index.h"
#include "gamestate/popup.h"
#include "gamestate/registers.h"
#include "gamestate/restore_lists.h"
#include "gamestate/saves.h"
#include "gamestate/settings.h"
#include "gamestate/system_commands.h"

namespace {

// Binds script command names to the functions that run them and hands the whole set to the script
// layer in a single call. The FREG rows lead to the file registry, the SAV rows from IFNameSet to
// ILoadGbl to the global save and its data. Nothing is run or checked here: such a run function
// reads its own arguments from an ArgCursor and passes them to a typed function that does the
// work, as FREGrunFileNum does with FREGcmdFileNum. A new command needs its row here and, when it
// comes from a new module, the include.
const CommandBinding kCommands[] = {
    {"RegSet", REGcmdRegSet},
    {"RegSetStr", REGcmdRegSetStr},
    {"RegSetNum", REGcmdRegSetNum},
    {"RegLoad", REGcmdRegLoad},
    {"RegPrintf", REGcmdRegPrintf},
    {"RegCopy", REGcmdRegCopy},
    {"RegFill", REGcmdRegFill},
    {"RegStrLen", REGcmdRegStrLen},
    {"RegStrCut", REGcmdRegStrCut},
    {"RegCalc", REGcmdRegCalc},
    {"IFNameSet", SAVrunFNameSet},
    {"ISaveGbl", SAVrunSaveGbl},
    {"IGblFlgGet", SAVrunGblFlgGet},
    {"IGblFlgSet", SAVrunGblFlgSet},
    {"IGblFlgMsk", SAVrunGblFlgMsk},
    {"IGblValGet", SAVrunGblValGet},
    {"IGblValSet", SAVrunGblValSet},
    {"ILoadGbl", SAVrunLoadGbl},
    {"IPageInit", PAGErunPageInit},
    {"IPageReset", PAGErunPageReset},
    {"IFileSet", FREGrunFileSet},
    {"IFileNum", FREGrunFileNum},
    {"IFileVal", FREGrunFileVal},
    {"IFileStr", FREGrunFileStr},
    {"IFileReset", FREGrunFileReset},
    {"ISurfSet", RSTrunSurfSet},
    {"ISSurfSet", RSTrunSSurfSet},
    {"ISurfReset", RSTrunSurfReset},
    {"ISSurfReset", RSTrunSSurfReset},
    {"IChrSet", RSTrunChrSet},
    {"ISChrSet", RSTrunSChrSet},
    {"IChrReset", RSTrunChrReset},
    {"ISChrReset", RSTrunSChrReset},
    {"CfgCtrl", CFGcmdCfgCtrl},
    {"ExCmdCtrl", POPcmdExCmdCtrl},
    {"HistoryCtrl", HISTcmdHistoryCtrl},
    {"MenuCtrl", GUIcmdMenuCtrl},
    {"SEKWaitSet", CFGcmdSEKWaitSet},
    {"GetAppInfo", CFGcmdGetAppInfo},
    {"SetAppInfo", CFGcmdSetAppInfo},
    {"GameEnd", SYScmdGameEnd},
    {"MsgBox", SYScmdMsgBox},
    {"WinMenu", SYScmdWinMenu},
    {"IPageEnd", PGEcmdIPageEnd},
    {"ISelStart", SELcmdISelStart},
    {"ISelEnd", SELcmdISelEnd},
    {"ISelect", SELcmdISelect},
    {"ISelSet", SELcmdISelSet},
    {"IGblSelSet", SELcmdIGblSelSet},
    {"IGblSelDel", SELcmdIGblSelDel},
    {"IGblPageMode", SELcmdIGblPageMode},
    {"ISkipGet", SELcmdISkipGet},
    {"ISkipSet", SELcmdISkipSet},
    {"MWBTSet", MWBTcmdSet},
    {"MWBTUpdate", MWBTcmdUpdate},
    {"MenuInit", MENUcmdMenuInit},
    {"SetMenu", MENUcmdSetMenu},
    {"Menu", MENUcmdMenu},
    {"MenuCSet", MENUcmdMenuCSet},
    {"MenuCReset", MENUcmdMenuCReset},
    {"MenuStsGet", MENUcmdMenuStsGet},
    {"MenuStsSet", MENUcmdMenuStsSet},
    {"SetMenuRect", MENUcmdSetMenuRect},
    {"SMenuInit", MENUcmdSMenuInit},
    {"SetSMenu", MENUcmdSetSMenu},
    {"SMenu", MENUcmdSMenu},
    {"SMenuCSet", MENUcmdSMenuCSet},
    {"SMenuCReset", MENUcmdSMenuCReset},
    {"SMenuStsGet", MENUcmdSMenuStsGet},
    {"SMenuStsSet", MENUcmdSMenuStsSet},
    {"IPageStart", PAGErunPageStart},
    {"IMPlay", PAGErunMPlay},
    {"IMStop", PAGErunMStop},
    {"IHistReset", HSTrunHistReset},
    {"IHistCntGet", HSTrunHistCntGet},
    {"IHistGet", HSTrunHistGet},
    {"IHistRewind", HSTrunHistRewind},
    {"IHistChk", HSTrunHistChk},
    {"IMsgDisp", HSTrunMsgDisp},
    {"ISave", SAVrunSave},
    {"ILoad", SAVrunLoad},
    {"ILoadCall", SAVrunLoadCall},
    {"ILoadReg", SAVrunLoadReg},
    {"IFileChk", SAVrunFileChk},
    {"IChgSaveReg", SAVrunChgSaveReg},
    {"IQSaveCtrl", SAVrunQSaveCtrl},
};

}  // namespace

// The count comes from the array itself, so a row added or removed above needs no number changed
// here. The table has static storage and its names are string literals, so the pointer stays valid
// until the program ends, even if the receiver keeps it instead of copying the rows; a table built
// in a local variable would lose that. The anonymous namespace keeps the table private to this
// file, so none of its rows takes effect before this call has run.
void SAVregisterCommands() { SCRregisterCommands(kCommands, std::size(kCommands)); }
