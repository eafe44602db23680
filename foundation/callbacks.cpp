// The callback table. Slot numbers are an interface: external code calls
// through them, so every slot keeps its number. Each subsystem's procedures
// go into their slots here as they come to exist; slots whose procedure does
// not exist yet hold null, as do the slots that are null by design.
#include "foundation/callbacks.h"

#include "card/cardwindow.h"
#include "card/creation.h"
#include "card/fieldactivation.h"
#include "card/fieldgeometry.h"
#include "card/fieldscrollbar.h"
#include "card/mouse.h"
#include "card/navigation.h"
#include "card/painting.h"
#include "card/scrollbars.h"
#include "card/textgraphics.h"
#include "card/tools.h"
#include "card/wheel.h"
#include "externals/appleevents.h"
#include "externals/externalservices.h"
#include "externals/pictures.h"
#include "externals/xcall.h"
#include "files/dialogs.h"
#include "files/locate.h"
#include "foundation/convert.h"
#include "foundation/flush.h"
#include "foundation/numformat.h"
#include "foundation/partpredicates.h"
#include "media/movies.h"
#include "media/sound.h"
#include "media/speech.h"
#include "media/tunes.h"
#include "properties/actingglobals.h"
#include "properties/backdrop.h"
#include "properties/pictures.h"
#include "properties/projectresources.h"
#include "properties/userprops.h"
#include "properties/windowprops.h"
#include "render/compose.h"
#include "render/controlanimation.h"
#include "render/controlmenus.h"
#include "render/controls.h"
#include "render/fields.h"
#include "render/geometry.h"
#include "render/hittest.h"
#include "render/lists.h"
#include "render/picturecache.h"
#include "render/picturedraw.h"
#include "script/indent.h"
#include "script/keywords.h"
#include "shell/callbackslots.h"
#include "shell/dispatch.h"
#include "shell/handlers.h"
#include "shell/mainglobals.h"
#include "shell/messagebox.h"
#include "shell/utilities.h"
#include "shell/windowmotion.h"
#include "shell/windowshape.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/nomemory.h"
#include "storage/packing.h"
#include "storage/star.h"
#include "storage/vir.h"
#include "textengine/we.h"
#include "textengine/wehooks.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Indexed directly by slot number. As a static array it starts out all null, and a slot that
// neither the list below nor clientcallbackslots fills stays null, so users must test an entry
// before calling it. The entries carry no signature: whoever calls through one has to cast it back
// to the procedure's exact type first.
ProcPtr carbonproctable[carbonprocslots];

namespace {

// Drops a function's signature so that procedures of every shape fit in one table. F is deduced
// from the argument, which works only when the name stands for a single function. For an
// overloaded one, such as std::acos with its float, double and long double forms, the entry has to
// choose with a static_cast first, as in proc(static_cast<unary>(std::acos)). A new entry for an
// overloaded name needs the same treatment or it will not compile.
template <class F> ProcPtr proc(F* f) { return reinterpret_cast<ProcPtr>(f); }

using unary = double (*)(double);
using binary = double (*)(double, double);

// Pairs a slot number with its procedure. Because the number is written out, an entry's position
// in the list has no meaning: entries can be grouped by subject and stand out of numerical order,
// and moving one leaves the table as it was.
struct slot {
    // Index into carbonproctable. It must lie from 0 to carbonprocslots - 1, because the loop that
    // fills the table uses it unchecked.
    SInt16 number;
    // One procedure may serve several numbers: PxcmdRTcallback is in slots 275 and 440, and
    // HandleNewIota in 466 and 473. Changing such a procedure's parameters therefore affects the
    // callers of each of its slots.
    ProcPtr procedure;
};

// Every slot that is filled, by number.
const slot filled[] = {
    // Drawing: colour search, erase hooks and background erasing.
    {12, proc(PdrawRTmatchproc)},
    {13, proc(PdrawRTfakeback)},
    {285, proc(bwmatchproc)},
    {290, proc(PdrawRTsanitycheckedrectproc)},
    {353, proc(PdrawRTdonteraserectproc)},
    {354, proc(PdrawRTdonterasergnproc)},
    // Parts: drawing, hit testing, geometry, the background and the depth.
    {82, proc(drawspot)},
    {83, proc(ptinspot)},
    {115, proc(backspot)},
    {116, proc(getdepth)},
    {176, proc(mapspot)},
    {177, proc(calcspot)},
    // Card windows.
    {33, proc(PeditRTscrollcard)},
    {80, proc(imagedit)},
    {118, proc(drawread)},
    {178, proc(drawedit)},
    {341, proc(lowclipup)},
    {342, proc(lowclipdown)},
    {343, proc(lowfixbar)},
    {344, proc(lowrectbar)},
    {345, proc(lowgetinterior)},
    // Fields: closing the open field, the scroll bar's action and the text's scroll callback.
    {32, proc(PcreateRTcontrollscroll)},
    {120, proc(putdownfield)},
    {393, proc(PobjRTwescrollcallbackproc)},
    // Tools: tracked native controls.
    {58, proc(PtoolsRTfalseproc)},
    {266, proc(PtoolRTtrackbtn)},
    // Native controls: the colour procedure and the draw handlers.
    {267, proc(Pfindbehindcolor)},
    {436, proc(PdrawRTsetidlerBGproc)},
    {439, proc(PdrawRTDrawMetalWindowControl)},
    {291, proc(DetachSuiteMembers)},
    {458, proc(updateword)},
    // The text drawing of the message box.
    {30, proc(PmainRTdrawgrouproc)},
    // Record cache.
    {71, proc(addvir)},
    {72, proc(getvir)},
    {73, proc(changevir)},
    {74, proc(putvir)},
    {75, proc(deletevir)},
    {76, proc(namevir)},
    {77, proc(savevir)},
    {78, proc(nomemory)},
    // Script indentation.
    {81, proc(xvl4indent)},
    {93, proc(openvir)},
    {94, proc(closevir)},
    {95, proc(revertvir)},
    {96, proc(testvir)},
    {97, proc(sizevir)},
    {98, proc(clearvir)},
    {99, proc(islocked)},
    {100, proc(nodiskspace)},
    // Project file container.
    {101, proc(createstar)},
    {102, proc(deletestar)},
    {103, proc(openstar)},
    {104, proc(closestar)},
    {105, proc(compactstar)},
    {106, proc(flushstar)},
    {107, proc(totalstar)},
    {108, proc(sizestar)},
    {109, proc(getstar)},
    {110, proc(namestar)},
    {111, proc(savestar)},
    {112, proc(addstar)},
    {113, proc(delstar)},
    {122, proc(static_cast<OSErr (*)(Handle)>(dumpspot))},
    // C library.
    {123, proc(mysprintf)},
    {124, proc(static_cast<void* (*)(std::size_t)>(std::malloc))},
    {125, proc(static_cast<void* (*)(std::size_t, std::size_t)>(std::calloc))},
    {126, proc(static_cast<void* (*)(void*, std::size_t)>(std::realloc))},
    {127, proc(static_cast<void (*)(void*)>(std::free))},
    {128, proc(static_cast<double (*)(const char*)>(std::atof))},
    {129, proc(static_cast<double (*)(const char*, char**)>(std::strtod))},
    {130, proc(static_cast<int (*)(const char*)>(std::atoi))},
    {131, proc(static_cast<long (*)(const char*)>(std::atol))},
    {132, proc(static_cast<long (*)(const char*, char**, int)>(std::strtol))},
    {133, proc(static_cast<unsigned long (*)(const char*, char**, int)>(std::strtoul))},
    {134, proc(std::bsearch)},
    {135, proc(mysscanf)},
    {136, proc(static_cast<unary>(std::acos))},
    {137, proc(static_cast<unary>(std::asin))},
    {138, proc(static_cast<unary>(std::atan))},
    {139, proc(static_cast<binary>(std::atan2))},
    {140, proc(static_cast<unary>(std::cos))},
    {141, proc(static_cast<unary>(std::sin))},
    {142, proc(static_cast<unary>(std::tan))},
    {143, proc(static_cast<unary>(std::cosh))},
    {144, proc(static_cast<unary>(std::sinh))},
    {145, proc(static_cast<unary>(std::tanh))},
    {146, proc(static_cast<unary>(std::exp))},
    {147, proc(static_cast<double (*)(double, int*)>(std::frexp))},
    {148, proc(static_cast<double (*)(double, int)>(std::ldexp))},
    {149, proc(static_cast<unary>(std::log))},
    {150, proc(static_cast<unary>(std::log10))},
    {151, proc(static_cast<double (*)(double, double*)>(std::modf))},
    {152, proc(static_cast<binary>(std::pow))},
    {153, proc(static_cast<unary>(std::sqrt))},
    {154, proc(static_cast<unary>(std::ceil))},
    {155, proc(static_cast<unary>(std::fabs))},
    {156, proc(static_cast<unary>(std::floor))},
    {157, proc(static_cast<binary>(std::fmod))},
    {158, proc(std::qsort)},
    {159, proc(std::rand)},
    {160, proc(std::srand)},
    {161, proc(std::clock)},
    {162, proc(std::difftime)},
    {163, proc(std::mktime)},
    {164, proc(std::time)},
    {165, proc(std::asctime)},
    {166, proc(std::ctime)},
    {167, proc(std::gmtime)},
    {168, proc(std::strftime)},
    {174, proc(dumpfield)},
    {183, proc(wepacktext)},
    // Styled text engine.
    {185, proc(WEDispose)},
    {186, proc(WEUpdate)},
    {191, proc(WEGetSelection)},
    {192, proc(WESetSelection)},
    {201, proc(WEDelete)},
    {211, proc(WECountLines)},
    {224, proc(myvsprintf)},
    {225, proc(myvsscanf)},
    // User properties, by object and by list.
    {236, proc(lowuserprop)},
    {237, proc(lowuserpropidx)},
    {238, proc(lowuserprophand)},
    {239, proc(lowsetuserprop)},
    {240, proc(lowsetuserpropidx)},
    {241, proc(objectcursor)},
    {242, proc(proputil)},
    {243, proc(proputilidx)},
    {244, proc(prophandutil)},
    {245, proc(prophandutilidx)},
    {246, proc(propuserutil)},
    {247, proc(modproperty)},
    {248, proc(modpropertyidx)},
    {251, proc(shuffleuprops)},
    // Number text, tokens, windows.
    {255, proc(stringtodouble)},
    {256, proc(doubletostring)},
    {261, proc(stringtotoken)},
    {263, proc(updatewindow)},
    // Record packing.
    {281, proc(pack)},
    {282, proc(unpack)},
    {283, proc(getsize)},
    {289, proc(_WEDontErase)},
    // The text engine's standard hooks.
    {320, proc(GetSegmentDirection)},
    {321, proc(_WESendFlavor)},
    {322, proc(_WEUnicodeToTextFallbackProc)},
    {323, proc(_WEStdDrawText)},
    {324, proc(_WEStdPixelToChar)},
    {325, proc(_WEStdCharToPixel)},
    {326, proc(_WEStdLineBreak)},
    {327, proc(_WERomanLineBreak)},
    {328, proc(_WEStdWordBreak)},
    {329, proc(_WEStdCharByte)},
    {330, proc(_WEStdCharType)},
    {331, proc(_WEStdClickLoop)},
    {332, proc(_WEStdHiliteDropArea)},
    {333, proc(_WEStdErase)},
    {334, proc(_WEStdDrawTSMHilite)},
    {339, proc(WEFeatureFlag)},
    // Platform event handlers (and 451, 454, 472 below).
    {335, proc(PeditRTHandleWindowMenuZooms)},
    {336, proc(PeditRTRedrawScrollbarsAfterExpand)},
    {350, proc(PappRTDockMenuHandlerProc)},
    {351, proc(PscriRTautoindentproc)},
    {388, proc(PeditRTRedrawForLiveResize)},
    {395, proc(PappRTExpandCollapseWindowProc)},
    {397, proc(wenewpacktext)},
    {398, proc(GetWERecDirtyFlag)},
    {399, proc(SetWERecDirtyFlag)},
    {437, proc(PobjRTmetaleraserectproc)},
    {438, proc(PobjRTmetalerasergnproc)},
    // C library strings.
    {441, proc(std::strtok)},
    {442, proc(std::strlen)},
    {443, proc(std::strcmp)},
    {444, proc(std::strncmp)},
    {445, proc(std::memcmp)},
    {446, proc(static_cast<const char* (*)(const char*, int)>(std::strchr))},
    {447, proc(static_cast<const char* (*)(const char*, int)>(std::strrchr))},
    {448, proc(static_cast<const char* (*)(const char*, const char*)>(std::strstr))},
    {449, proc(std::strcpy)},
    {450, proc(static_cast<const char* (*)(const char*, const char*)>(std::strpbrk))},
    {451, proc(PeditRTHandleDiskEvent)},
    {454, proc(PappRTHighFKeyEventProc)},
    {457, proc(verifystar)},
    {472, proc(PeditRTHandleMouseDownEvent)},
    // Part creation, fields, pictures, lists, the styled text engine, the
    // script dialogs and paths, resident externals' events.
    {69, proc(PpdataRTstdbitsproc)},
    {84, proc(createdrawrect)},
    {85, proc(createdrawline)},
    {86, proc(createdrawpoly)},
    {87, proc(createdrawfree)},
    {88, proc(createdrawarc)},
    {89, proc(createbutrect)},
    {90, proc(createbutpoly)},
    {91, proc(createfieldrect)},
    {92, proc(createdrawtext)},
    {119, proc(readisfield)},
    {175, proc(getpicture)},
    {179, proc(forcelistload)},
    {182, proc(weoldstupidtext)},
    {184, proc(WENew)},
    {187, proc(WECalText)},
    {188, proc(WEUseText)},
    {189, proc(WEActivate)},
    {190, proc(WEDeactivate)},
    {193, proc(WEKey)},
    {194, proc(WEInsert)},
    {195, proc(WESetStyle)},
    {196, proc(WECut)},
    {197, proc(WECopy)},
    {198, proc(WECopyRange)},
    {199, proc(WEPaste)},
    {200, proc(WECanPaste)},
    {202, proc(WEUseStyleScrap)},
    {203, proc(WEOffsetToLine)},
    {204, proc(WEGetOffset)},
    {205, proc(WEGetPoint)},
    {206, proc(WEScroll)},
    {207, proc(WESelView)},
    {208, proc(WEGetHeight)},
    {209, proc(WEGetTextLength)},
    {210, proc(WEGetChar)},
    {212, proc(WEContinuousStyle)},
    {213, proc(WEVersion)},
    {214, proc(WEBuildFontTable)},
    {215, proc(WEUpdateFontTable)},
    {216, proc(WEUpdateStyleScrap)},
    {217, proc(WEFindWord)},
    {218, proc(WEFindLine)},
    {219, proc(WEFindParagraph)},
    {220, proc(WECharByte)},
    {221, proc(WECharType)},
    {222, proc(WEClick)},
    {223, proc(WEIsActive)},
    {226, proc(xanswer)},
    {227, proc(xask)},
    {228, proc(xrunlist)},
    {229, proc(xanswerfile)},
    {230, proc(xanswerfolder)},
    {231, proc(getpath)},
    {232, proc(xanswerprogram)},
    {234, proc(getcachepicture)},
    {259, proc(sendxrtnevent)},
    {260, proc(killpictbuffer)},
    {277, proc(WEGetInfo)},
    {278, proc(WESetInfo)},
    {279, proc(WESetDestRect)},
    {280, proc(WESetViewRect)},
    {338, proc(ldestview)},
    {340, proc(WESetAlignment)},
    {396, proc(weoldstupidertext)},
    {400, proc(putdownspotwerec)},
    {402, proc(WEStreamRange)},
    {403, proc(WEPut)},
    {424, proc(WEGetProperty)},
    {425, proc(WESetProperty)},
    {426, proc(WERemoveProperty)},
    {427, proc(WEGetUserInfo)},
    {428, proc(WESetUserInfo)},
    {429, proc(WERemoveUserInfo)},
    {453, proc(WEInsertFormattedText)},
    {455, proc(importimage)},
    {459, proc(WEContinuousRuler)},
    {460, proc(WEGetOneAttribute)},
    {461, proc(WEOffsetToParaRun)},
    {470, proc(findpictbuffer)},
    {471, proc(get_id_from_spot)},
    {479, proc(newgetlongpath)},
    {480, proc(xanswerfilelong)},
    // Procedures of the dialogs, media, properties, card, shell, lists, the
    // text engine's objects and hooks, and the inter-application handlers
    // (stand-ins where their owners are not built yet).
    {36, proc(PpaintRTmatchproc)},
    {37, proc(PpaintRTgathercom)},
    {39, proc(Psys7RTwildwild)},
    {40, proc(Psys7RTfsspectotext)},
    {41, proc(Psys7RTtextotarg)},
    {43, proc(Psys7RTidleproc)},
    {44, proc(Psys7RTeventproc)},
    {47, proc(PsndRTcallproc)},
    {48, proc(PsndRTbackproc)},
    {61, proc(PfileRTcopyrightproc)},
    {63, proc(PdialogRTdrawBox)},
    {64, proc(PdialogRTdrawDblLine)},
    {65, proc(PdialogRTdrawGrayLine)},
    {66, proc(PdialogRTdrawModalBox)},
    {67, proc(PdialogRTdrawGrayBox)},
    {68, proc(PdialogRTdrawGrayLineBox)},
    {70, proc(PmovieRTmoovcallback)},
    {114, proc(destview)},
    {169, proc(PdialogRTfiltericon)},
    {170, proc(PdialogRTiconscroll)},
    {180, proc(props::lowsetpicturedata)},
    {181, proc(PcreateRTweautotext)},
    {233, proc(importimageshort)},
    {249, proc(props::lowmovepicturedata)},
    {250, proc(props::shufflepicture)},
    {257, proc(findrez)},
    {258, proc(lowrez)},
    {264, proc(redrawbehind)},
    {270, proc(PtuneRTcallproc)},
    {274, proc(spincursor)},
    {286, proc(dontActivateProc)},
    {288, proc(widget)},
    {295, proc(interceptqtvr)},
    {296, proc(enteringnode)},
    {297, proc(leavingnode)},
    {298, proc(mouseoverhotspot)},
    {299, proc(speechdone)},
    {300, proc(TPPaneDrawProc)},
    {301, proc(TPPaneHitTestProc)},
    {302, proc(TPPaneTrackingProc)},
    {303, proc(TPPaneIdleProc)},
    {304, proc(TPPaneKeyDownProc)},
    {305, proc(TPPaneActivateProc)},
    {306, proc(TPPaneFocusProc)},
    {307, proc(TPTEClickLoopProc)},
    {308, proc(TPScrollActionProc)},
    {313, proc(WEHandleUpdateActiveInputArea)},
    {314, proc(WEHandlePositionToOffset)},
    {315, proc(WEHandleOffsetToPosition)},
    {316, proc(WEHandleGetSelectedText)},
    {349, proc(PeditRThandlemousewheelproc)},
    {358, proc(HandleNewPicture)},
    {359, proc(HandleDisposePicture)},
    {360, proc(HandleDrawPicture)},
    {361, proc(HandleStreamPicture)},
    {362, proc(HandleClickPicture)},
    {363, proc(HandleNewTIFF)},
    {364, proc(HandleDisposeTIFF)},
    {365, proc(HandleDrawTIFF)},
    {366, proc(HandleNewLegacyIota)},
    {367, proc(HandleDisposeLegacyIota)},
    {368, proc(HandleDrawLegacyIota)},
    {369, proc(HandleStreamLegacyIota)},
    {370, proc(HandleClickLegacyIota)},
    {383, proc(WETabDrawText)},
    {384, proc(WETabPixelToChar)},
    {385, proc(WETabCharToPixel)},
    {386, proc(WETabLineBreak)},
    {401, proc(MyListDefinition)},
    {404, proc(WEInsertObject)},
    {405, proc(WEGetObjectAtOffset)},
    {406, proc(WEGetSelectedObject)},
    {407, proc(WEGetObjectOffset)},
    {408, proc(WEGetObjectRefCon)},
    {409, proc(WESetObjectRefCon)},
    {410, proc(WEGetObjectProperty)},
    {411, proc(WESetObjectProperty)},
    {412, proc(WERemoveObjectProperty)},
    {413, proc(WEGetObjectFrame)},
    {414, proc(WEGetObjectBaseline)},
    {415, proc(WESetObjectBaseline)},
    {416, proc(WEGetObjectSize)},
    {417, proc(WESetObjectSize)},
    {418, proc(WESetObjectPlacement)},
    {419, proc(WEGetObjectOwner)},
    {420, proc(WEGetObjectType)},
    {421, proc(WEFindNextObject)},
    {422, proc(WEFindPreviousObject)},
    {423, proc(WEGetObjectDataHandle)},
    {430, proc(WESetObjectDataHandle)},
    {431, proc(WEGetObjectByIndex)},
    {462, proc(PiconRThandlemousewheelproc)},
    {466, proc(HandleNewIota)},
    {467, proc(HandleDisposeIota)},
    {468, proc(HandleDrawIota)},
    {469, proc(HandleClickIota)},
    {473, proc(HandleNewIota)},
    {474, proc(HandleDisposeIota)},
    {475, proc(HandleDrawIota)},
    {476, proc(HandleStreamIota)},
    {477, proc(HandleClickIota)},
    {478, proc(PeditRTRedrawForDrag)},
    // Dialogs: the modal filters, the list and program choosers, user items,
    // the choosers' event procedure and the sheets' button handler.
    {9, proc(PdialogRTviewproc)},
    {10, proc(PdialogRTmystdialog)},
    {11, proc(PdialogRTtxtscroll)},
    {14, proc(PdialogMPstdialog)},
    {56, proc(PcomaRTlistdlog)},
    {57, proc(PtransMPpassfilter)},
    {62, proc(PdialogRTdialoguseraction)},
    {265, proc(PdialogRTstdialog)},
    {292, proc(naveventproc)},
    {293, proc(mySheetHandler)},
    // The "Where is" questions of moved files.
    {294, proc(askusernaveventproc)},
    {456, proc(shortaskusernaveventproc)},
    {171, proc(PdialogRTfilterprop)},
    {172, proc(PdialogRTupropscroll)},
    {173, proc(PdialogRTautotext)},
    {352, proc(PdialogRTfilterfilter)},
    {391, proc(PcomaRTasklistmousewheelproc)},
    {392, proc(PlistRTasklistmatchproc)},
    {394, proc(PcomaRTPPCdlog)},
    // The request dispatcher of external commands and functions.
    {275, proc(PxcmdRTcallback)},
    {440, proc(PxcmdRTcallback)},
};

} // namespace

// Fills the table in two passes and then publishes it. Call it before anything looks up a slot,
// since getproc finds only nulls in a table that has not been filled. It should not be called from
// the initializer of a global in another source file: the entries of filled are built by calls to
// proc, and that initializer might run before them.
void initcarbonprocs() {
    // Touches only the slots that are listed and does not clear the others. If a number were
    // listed twice, the later entry would win without any message, so look for the number in the
    // whole list before adding one.
    for (const slot& s : filled) carbonproctable[s.number] = s.procedure;
    // Runs after the loop and receives the whole table, so a slot it sets takes precedence over
    // the entry in filled. Swapping the two steps would reverse that.
    clientcallbackslots(carbonproctable);
    // Hands out the address of the array itself, not a copy, so a slot changed later is seen
    // through this pointer as well. The type is lost on the way, and readers must cast back to
    // ProcPtr* before indexing. The array lasts as long as the program and must not be freed.
    // Being the last step, this makes procs point at a table that is already filled.
    mainglobals.procs = static_cast<void*>(carbonproctable);
}

// The checked way to read a slot. The upper bound is exclusive, so -1 and carbonprocslots both
// give null instead of reading outside the array. A null answer does not tell whether the number
// is out of range or the slot is just empty; callers have to handle both alike.
ProcPtr getproc(SInt16 n) { return n >= 0 && n < carbonprocslots ? carbonproctable[n] : nullptr; }

// The procedure in slot 123. It collects its variable arguments into a va_list, because they can't
// be passed on to another variadic function directly, and lets vsprintf do the formatting. The
// caller must supply a buffer with room for the whole text and its NUL, as no size is passed
// along. For the format "%d-%d" with 3 and 12 it writes "3-12" and returns 4, so five bytes are
// needed. A negative result reports a formatting error.
int mysprintf(char* buffer, const char* format, ...) {
    va_list arguments;
    // va_start needs the last named parameter, so this line must change if another one is ever
    // added after format.
    va_start(arguments, format);
    // The result is kept in a variable because va_end still has to run before the function
    // returns. Once vsprintf has read the arguments their position is indeterminate, and they
    // can't be used for a second pass without a va_copy made beforehand.
    int result = std::vsprintf(buffer, format, arguments);
    va_end(arguments);
    return result;
}

// The procedure in slot 135, built like mysprintf but reading. Each variable argument must be a
// pointer to the type its conversion stores. The result is the number of items stored, or EOF when
// the text ends before the first conversion: "12 x" read with "%d %d" stores 12, leaves the second
// variable unchanged and returns 1. Callers should compare the result with the number they expect
// before using the variables.
int mysscanf(const char* text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = std::vsscanf(text, format, arguments);
    // Must be reached on every path after va_start, in this same function, so an early return
    // added above would need its own va_end.
    va_end(arguments);
    return result;
}

// The counterpart of mysprintf for callers that already hold a va_list, reached through slot 224.
// Starting and ending the list remain the caller's job. After the call the caller may only end the
// list, not read further arguments from it. The buffer rule of mysprintf applies here too.
int myvsprintf(char* buffer, const char* format, va_list arguments) { return std::vsprintf(buffer, format, arguments); }
// The counterpart of mysscanf, in slot 225, with the same result and the same rule about the
// va_list as myvsprintf.
int myvsscanf(const char* text, const char* format, va_list arguments) { return std::vsscanf(text, format, arguments); }

// The flag word that would drop stored parts of the given kinds; nothing in the
// player sets it, so every part is kept.
namespace {
// The unnamed namespace keeps this word private to this source file, so other files can ask about
// it only through theyMustDie and can't change it by name.
UInt32 mustdie = 0;
}
// Answers 1 when the mask shares at least one bit with the flag word, not only when all its bits
// match. With a word of 6, a mask of 2 or 3 would give 1 and a mask of 8 would give 0; with the
// word at 0 the answer is 0 for each mask. The result is reduced to 1 or 0, so callers can't learn
// from it which bit matched.
int theyMustDie(UInt32 mask) { return (mustdie & mask) ? 1 : 0; }
