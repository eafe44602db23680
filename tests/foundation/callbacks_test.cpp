/*
 * Checks the numbered table of procedure addresses that initcarbonprocs prepares and procaddress
 * looks up. Slots are compared with the address of a known procedure, with a list of the numbers
 * that must be filled and, outside that list, with null. A few slots are also called through a
 * cast pointer, which shows that the stored address works with the expected signature. Typed
 * access through procof is checked at compile time for its argument lists and at run time against
 * the same numbers. Tests that read the table call initcarbonprocs first, so they can run alone.
 */
#include "foundation/callbacks.h"

#include "appshell/dispatch.h"
#include "card/cardwindow.h"
#include "card/mouse.h"
#include "card/navigation.h"
#include "card/scrollbars.h"
#include "foundation/convert.h"
#include "foundation/flush.h"
#include "foundation/nomemory.h"
#include "foundation/numformat.h"
#include "render/compose.h"
#include "render/geometry.h"
#include "render/hittest.h"
#include "script/indent.h"
#include "script/keywords.h"
#include "shell/handlers.h"
#include "shell/messagebox.h"
#include "shell/utilities.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/packing.h"
#include "storage/partpredicates.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The slots are picked by number because callers know nothing else about them: moving a procedure
// to another slot would break them even though the program still builds. The sample covers empty
// slots, -1 and 482 at the two ends, and procedures from several modules.
TEST(CallbackTable, SlotsByNumber) {
    initcarbonprocs();
    void* procs = mainglobals.procs;
    // mainglobals.procs must point at carbonproctable itself and not at a copy, so that a reader
    // of the global sees the same slots as the table. This holds only after initcarbonprocs has
    // run.
    EXPECT_EQ(procs, static_cast<void*>(carbonproctable));
    // Null slots stay null; numbers outside the table give null.
    for (SInt16 n : {0, 8, 15, 31, 42, 79, 117, 262, 284, 481, -1, 482})
        EXPECT_EQ(procaddress(n), nullptr) << n;
    // A function address has no implicit conversion to void*, so each expected value goes through
    // reinterpret_cast. The comparison is then by identity: another procedure with the same
    // signature in slot 72 would still fail.
    struct {
        SInt16 n;
        void* expected;
    } cases[] = {
        {72, reinterpret_cast<void*>(getvir)},      {78, reinterpret_cast<void*>(nomemory)},
        {109, reinterpret_cast<void*>(getstar)},    {123, reinterpret_cast<void*>(mysprintf)},
        {224, reinterpret_cast<void*>(myvsprintf)}, {457, reinterpret_cast<void*>(verifystar)},
    };
    // The slot number is printed on a failure, since two bare addresses would not tell which entry
    // was wrong.
    for (auto c : cases) EXPECT_EQ(procaddress(c.n), c.expected) << c.n;

    // External code calls through the slots.
    char buffer[32];
    // The table stores bare addresses without types, so the caller has to cast back to the exact
    // signature, here with its variadic tail. Calling through a different function type is
    // undefined behaviour, and the compiler cannot notice it once the address has been a void*.
    auto print = reinterpret_cast<int (*)(char*, const char*, ...)>(procaddress(123));
    // The result counts the characters written without the terminator: "42", "-" and "x" make 4.
    // The terminator takes a fifth byte, and the call passes no buffer size, so the caller must
    // provide enough room.
    EXPECT_EQ(print(buffer, "%d-%s", 42, "x"), 4);
    EXPECT_STREQ(buffer, "42-x");
    // Slot 442 is listed as strlen further down. The C library's slots have no address comparison
    // in these tests, so it is this call that shows the slot holds the right procedure.
    auto length = reinterpret_cast<std::size_t (*)(const char*)>(procaddress(442));
    EXPECT_EQ(length("four"), 4u);
    int a = 0, b = 0;
    // Called by name and not through the table; the next test compares slot 135 with the same
    // function. The result is the number of fields converted, and 7 + 9 = 16 confirms that both
    // variables were stored.
    EXPECT_EQ(mysscanf("7 9", "%d %d", &a, &b), 2);
    EXPECT_EQ(a + b, 16);
}

// Every slot whose procedure exists in the player holds that procedure (the
// C library's slots are checked by calling through them above).
TEST(CallbackTable, EverySlotWhoseProcedureExistsIsFilled) {
    initcarbonprocs();
    // Turns a function into the void* that procaddress returns, with the pointer type deduced from
    // the argument. Deduction fails for an overloaded name, which is why the dumpspot entry first
    // selects the overload taking a Handle with a static_cast. A new entry for an overloaded
    // procedure needs the same step.
    auto p = [](auto* f) { return reinterpret_cast<void*>(f); };
    // Each entry ties a number to the very function that must be there, so any other procedure in
    // the slot fails here, while the wider list in the next test would accept it. The numbers have
    // gaps, so an entry's position in the array means nothing.
    const struct {
        SInt16 n;
        void* expected;
    } slots[] = {
        {12, p(PdrawRTmatchproc)},
        {13, p(PdrawRTfakeback)},
        {30, p(PmainRTdrawgrouproc)},
        {33, p(PeditRTscrollcard)},
        {71, p(addvir)},
        {72, p(getvir)},
        {73, p(changevir)},
        {74, p(putvir)},
        {75, p(deletevir)},
        {76, p(namevir)},
        {77, p(savevir)},
        {78, p(nomemory)},
        {80, p(imagedit)},
        {81, p(xvl4indent)},
        {82, p(drawspot)},
        {83, p(ptinspot)},
        {93, p(openvir)},
        {94, p(closevir)},
        {95, p(revertvir)},
        {96, p(testvir)},
        {97, p(sizevir)},
        {98, p(clearvir)},
        {99, p(islocked)},
        {100, p(nodiskspace)},
        {101, p(createstar)},
        {102, p(deletestar)},
        {103, p(openstar)},
        {104, p(closestar)},
        {105, p(compactstar)},
        {106, p(flushstar)},
        {107, p(totalstar)},
        {108, p(sizestar)},
        {109, p(getstar)},
        {110, p(namestar)},
        {111, p(savestar)},
        {112, p(addstar)},
        {113, p(delstar)},
        {115, p(backspot)},
        {116, p(getdepth)},
        {118, p(drawread)},
        {122, p(static_cast<OSErr (*)(Handle)>(dumpspot))},
        {123, p(mysprintf)},
        {135, p(mysscanf)},
        {174, p(dumpfield)},
        {176, p(mapspot)},
        {177, p(calcspot)},
        {178, p(drawedit)},
        {183, p(wepacktext)},
        {224, p(myvsprintf)},
        {225, p(myvsscanf)},
        {241, p(objectcursor)},
        {255, p(stringtodouble)},
        {256, p(doubletostring)},
        {261, p(stringtotoken)},
        {263, p(updatewindow)},
        {281, p(pack)},
        {282, p(unpack)},
        {283, p(getsize)},
        {285, p(bwmatchproc)},
        {290, p(PdrawRTsanitycheckedrectproc)},
        {335, p(PeditRTHandleWindowMenuZooms)},
        {336, p(PeditRTRedrawScrollbarsAfterExpand)},
        {341, p(lowclipup)},
        {342, p(lowclipdown)},
        {343, p(lowfixbar)},
        {344, p(lowrectbar)},
        {345, p(lowgetinterior)},
        {350, p(PappRTDockMenuHandlerProc)},
        {351, p(PscriRTautoindentproc)},
        {353, p(PdrawRTdonteraserectproc)},
        {354, p(PdrawRTdonterasergnproc)},
        {388, p(PeditRTRedrawForLiveResize)},
        {395, p(PappRTExpandCollapseWindowProc)},
        {397, p(wenewpacktext)},
        {398, p(GetWERecDirtyFlag)},
        {399, p(SetWERecDirtyFlag)},
        {437, p(PobjRTmetaleraserectproc)},
        {438, p(PobjRTmetalerasergnproc)},
        {451, p(PeditRTHandleDiskEvent)},
        {454, p(PappRTHighFKeyEventProc)},
        {457, p(verifystar)},
        {458, p(updateword)},
        {472, p(PeditRTHandleMouseDownEvent)},
        {478, p(PeditRTRedrawForDrag)},
    };
    for (const auto& s : slots) {
        // An empty slot fails both checks and a wrong procedure only the second, so the messages
        // tell the two cases apart. Both are EXPECT checks, which let one run report all the bad
        // slots and not just the first.
        EXPECT_NE(procaddress(s.n), nullptr) << s.n;
        EXPECT_EQ(procaddress(s.n), s.expected) << s.n;
    }
}

// Every slot the table fills holds a procedure (a stand-in where its owner is
// not built yet), and every other slot stays null; a failure names the slot.
TEST(CallbackTable, EveryListedSlotIsFilledAndNoOther) {
    initcarbonprocs();
    // Only the number decides what is checked. The name is text for the failure message and is not
    // compared with the procedure in the slot, so after a renaming it has to be updated by hand.
    struct named {
        SInt16 n;
        const char* procedure;
    };
    // This list has to change together with the table: a slot filled without an entry here fails
    // the null check below, and an entry without a procedure fails the first loop. Some names
    // occur twice, such as HandleNewIota at 466 and 473, so it is the number that identifies a
    // slot.
    static const named listed[] = {
        {9, "PdialogRTviewproc"}, {10, "PdialogRTmystdialog"}, {11, "PdialogRTtxtscroll"}, {12, "PdrawRTmatchproc"},
        {13, "PdrawRTfakeback"}, {14, "PdialogMPstdialog"}, {19, "PscrapRTgathertext"}, {20, "PscrapRTgatherline"},
        {21, "PscrapRTgatherect"}, {22, "PscrapRTgatheround"}, {23, "PscrapRTgatheroval"}, {24, "PscrapRTgatherarc"},
        {25, "PscrapRTgatherpoly"}, {26, "PscrapRTgathergn"}, {27, "PscrapRTgatherbits"}, {28, "PscrapRTgathercom"},
        {29, "PscrapRTgrabits"}, {30, "PmainRTdrawgrouproc"}, {32, "PcreateRTcontrollscroll"},
        {33, "PeditRTscrollcard"}, {34, "PfindRTmyhook"}, {36, "PpaintRTmatchproc"}, {37, "PpaintRTgathercom"},
        {39, "Psys7RTwildwild"}, {40, "Psys7RTfsspectotext"}, {41, "Psys7RTtextotarg"}, {43, "Psys7RTidleproc"},
        {44, "Psys7RTeventproc"}, {47, "PsndRTcallproc"}, {48, "PsndRTbackproc"}, {56, "PcomaRTlistdlog"},
        {57, "PtransMPpassfilter"}, {58, "PtoolsRTfalseproc"}, {61, "PfileRTcopyrightproc"},
        {62, "PdialogRTdialoguseraction"}, {63, "PdialogRTdrawBox"}, {64, "PdialogRTdrawDblLine"},
        {65, "PdialogRTdrawGrayLine"}, {66, "PdialogRTdrawModalBox"}, {67, "PdialogRTdrawGrayBox"},
        {68, "PdialogRTdrawGrayLineBox"}, {69, "PpdataRTstdbitsproc"}, {70, "PmovieRTmoovcallback"}, {71, "addvir"},
        {72, "getvir"}, {73, "changevir"}, {74, "putvir"}, {75, "deletevir"}, {76, "namevir"}, {77, "savevir"},
        {78, "nomemory"}, {80, "imagedit"}, {81, "xvl4indent"}, {82, "drawspot"}, {83, "ptinspot"},
        {84, "createdrawrect"}, {85, "createdrawline"}, {86, "createdrawpoly"}, {87, "createdrawfree"},
        {88, "createdrawarc"}, {89, "createbutrect"}, {90, "createbutpoly"}, {91, "createfieldrect"},
        {92, "createdrawtext"}, {93, "openvir"}, {94, "closevir"}, {95, "revertvir"}, {96, "testvir"},
        {97, "sizevir"}, {98, "clearvir"}, {99, "islocked"}, {100, "nodiskspace"}, {101, "createstar"},
        {102, "deletestar"}, {103, "openstar"}, {104, "closestar"}, {105, "compactstar"}, {106, "flushstar"},
        {107, "totalstar"}, {108, "sizestar"}, {109, "getstar"}, {110, "namestar"}, {111, "savestar"},
        {112, "addstar"}, {113, "delstar"}, {114, "destview"}, {115, "backspot"}, {116, "getdepth"},
        {118, "drawread"}, {119, "readisfield"}, {120, "putdownfield"}, {121, "pictospot"}, {122, "dumpspot"},
        {123, "mysprintf"}, {124, "malloc"}, {125, "calloc"}, {126, "realloc"}, {127, "free"}, {128, "atof"},
        {129, "strtod"}, {130, "atoi"}, {131, "atol"}, {132, "strtol"}, {133, "strtoul"}, {134, "bsearch"},
        {135, "mysscanf"}, {136, "acos"}, {137, "asin"}, {138, "atan"}, {139, "atan2"}, {140, "cos"}, {141, "sin"},
        {142, "tan"}, {143, "cosh"}, {144, "sinh"}, {145, "tanh"}, {146, "exp"}, {147, "frexp"}, {148, "ldexp"},
        {149, "log"}, {150, "log10"}, {151, "modf"}, {152, "pow"}, {153, "sqrt"}, {154, "ceil"}, {155, "fabs"},
        {156, "floor"}, {157, "fmod"}, {158, "qsort"}, {159, "rand"}, {160, "srand"}, {161, "clock"},
        {162, "difftime"}, {163, "mktime"}, {164, "time"}, {165, "asctime"}, {166, "ctime"}, {167, "gmtime"},
        {168, "strftime"}, {169, "PdialogRTfiltericon"}, {170, "PdialogRTiconscroll"}, {171, "PdialogRTfilterprop"},
        {172, "PdialogRTupropscroll"}, {173, "PdialogRTautotext"}, {174, "dumpfield"}, {175, "getpicture"},
        {176, "mapspot"}, {177, "calcspot"}, {178, "drawedit"}, {179, "forcelistload"}, {180, "lowsetpicturedata"},
        {181, "PcreateRTweautotext"}, {182, "weoldstupidtext"}, {183, "wepacktext"}, {184, "WENew"},
        {185, "WEDispose"}, {186, "WEUpdate"}, {187, "WECalText"}, {188, "WEUseText"}, {189, "WEActivate"},
        {190, "WEDeactivate"}, {191, "WEGetSelection"}, {192, "WESetSelection"}, {193, "WEKey"}, {194, "WEInsert"},
        {195, "WESetStyle"}, {196, "WECut"}, {197, "WECopy"}, {198, "WECopyRange"}, {199, "WEPaste"},
        {200, "WECanPaste"}, {201, "WEDelete"}, {202, "WEUseStyleScrap"}, {203, "WEOffsetToLine"},
        {204, "WEGetOffset"}, {205, "WEGetPoint"}, {206, "WEScroll"}, {207, "WESelView"}, {208, "WEGetHeight"},
        {209, "WEGetTextLength"}, {210, "WEGetChar"}, {211, "WECountLines"}, {212, "WEContinuousStyle"},
        {213, "WEVersion"}, {214, "WEBuildFontTable"}, {215, "WEUpdateFontTable"}, {216, "WEUpdateStyleScrap"},
        {217, "WEFindWord"}, {218, "WEFindLine"}, {219, "WEFindParagraph"}, {220, "WECharByte"}, {221, "WECharType"},
        {222, "WEClick"}, {223, "WEIsActive"}, {224, "myvsprintf"}, {225, "myvsscanf"}, {226, "xanswer"},
        {227, "xask"}, {228, "xrunlist"}, {229, "xanswerfile"}, {230, "xanswerfolder"}, {231, "getpath"},
        {232, "xanswerprogram"}, {233, "importimageshort"}, {234, "getcachepicture"}, {235, "lowdefine"},
        {236, "lowuserprop"}, {237, "lowuserpropidx"}, {238, "lowuserprophand"}, {239, "lowsetuserprop"},
        {240, "lowsetuserpropidx"}, {241, "objectcursor"}, {242, "proputil"}, {243, "proputilidx"},
        {244, "prophandutil"}, {245, "prophandutilidx"}, {246, "propuserutil"}, {247, "modproperty"},
        {248, "modpropertyidx"}, {249, "lowmovepicturedata"}, {250, "shufflepicture"}, {251, "shuffleuprops"},
        {252, "comodproperty"}, {253, "setgroup"}, {254, "setungroup"}, {255, "stringtodouble"},
        {256, "doubletostring"}, {257, "findrez"}, {258, "lowrez"}, {259, "sendxrtnevent"}, {260, "killpictbuffer"},
        {261, "stringtotoken"}, {263, "updatewindow"}, {264, "redrawbehind"}, {265, "PdialogRTstdialog"},
        {266, "PtoolRTtrackbtn"}, {267, "Pfindbehindcolor"}, {270, "PtuneRTcallproc"}, {274, "spincursor"},
        {275, "PxcmdRTcallback"}, {277, "WEGetInfo"}, {278, "WESetInfo"}, {279, "WESetDestRect"},
        {280, "WESetViewRect"}, {281, "pack"}, {282, "unpack"}, {283, "getsize"}, {285, "bwmatchproc"},
        {286, "dontActivateProc"}, {288, "widget"}, {289, "WEDontErase"}, {290, "PdrawRTsanitycheckedrectproc"},
        {291, "DetachSuiteMembers"}, {292, "naveventproc"}, {293, "mySheetHandler"}, {294, "askusernaveventproc"},
        {295, "interceptqtvr"}, {296, "enteringnode"}, {297, "leavingnode"}, {298, "mouseoverhotspot"},
        {299, "speechdone"}, {300, "TPPaneDrawProc"}, {301, "TPPaneHitTestProc"}, {302, "TPPaneTrackingProc"},
        {303, "TPPaneIdleProc"}, {304, "TPPaneKeyDownProc"}, {305, "TPPaneActivateProc"}, {306, "TPPaneFocusProc"},
        {307, "TPTEClickLoopProc"}, {308, "TPScrollActionProc"}, {309, "MyDefaultTrackingHandler"},
        {310, "MyDefaultReceiveHandler"}, {311, "MySendTextDataProc"}, {312, "MySendSpotDataProc"},
        {313, "WEHandleUpdateActiveInputArea"}, {314, "WEHandlePositionToOffset"}, {315, "WEHandleOffsetToPosition"},
        {316, "WEHandleGetSelectedText"}, {320, "GetSegmentDirection"}, {321, "WESendFlavor"},
        {322, "WEUnicodeToTextFallbackProc"}, {323, "WEStdDrawText"}, {324, "WEStdPixelToChar"},
        {325, "WEStdCharToPixel"}, {326, "WEStdLineBreak"}, {327, "WERomanLineBreak"}, {328, "WEStdWordBreak"},
        {329, "WEStdCharByte"}, {330, "WEStdCharType"}, {331, "WEStdClickLoop"}, {332, "WEStdHiliteDropArea"},
        {333, "WEStdErase"}, {334, "WEStdDrawTSMHilite"}, {335, "PeditRTHandleWindowMenuZooms"},
        {336, "PeditRTRedrawScrollbarsAfterExpand"}, {338, "ldestview"}, {339, "WEFeatureFlag"},
        {340, "WESetAlignment"}, {341, "lowclipup"}, {342, "lowclipdown"}, {343, "lowfixbar"}, {344, "lowrectbar"},
        {345, "lowgetinterior"}, {349, "PeditRThandlemousewheelproc"}, {350, "PappRTDockMenuHandlerProc"},
        {351, "PscriRTautoindentproc"}, {352, "PdialogRTfilterfilter"}, {353, "PdrawRTdonteraserectproc"},
        {354, "PdrawRTdonterasergnproc"}, {355, "PcopyRThandlegetservicetypesproc"},
        {356, "PcopyRThandleservicecopyproc"}, {357, "PcopyRThandleservicepasteproc"}, {358, "HandleNewPicture"},
        {359, "HandleDisposePicture"}, {360, "HandleDrawPicture"}, {361, "HandleStreamPicture"},
        {362, "HandleClickPicture"}, {363, "HandleNewTIFF"}, {364, "HandleDisposeTIFF"}, {365, "HandleDrawTIFF"},
        {366, "HandleNewLegacyIota"}, {367, "HandleDisposeLegacyIota"}, {368, "HandleDrawLegacyIota"},
        {369, "HandleStreamLegacyIota"}, {370, "HandleClickLegacyIota"}, {383, "WETabDrawText"},
        {384, "WETabPixelToChar"}, {385, "WETabCharToPixel"}, {386, "WETabLineBreak"},
        {388, "PeditRTRedrawForLiveResize"}, {391, "PcomaRTasklistmousewheelproc"}, {392, "PlistRTasklistmatchproc"},
        {393, "PobjRTwescrollcallbackproc"}, {394, "PcomaRTPPCdlog"}, {395, "PappRTExpandCollapseWindowProc"},
        {396, "weoldstupidertext"}, {397, "wenewpacktext"}, {398, "GetWERecDirtyFlag"}, {399, "SetWERecDirtyFlag"},
        {400, "putdownspotwerec"}, {401, "MyListDefinition"}, {402, "WEStreamRange"}, {403, "WEPut"},
        {404, "WEInsertObject"}, {405, "WEGetObjectAtOffset"}, {406, "WEGetSelectedObject"},
        {407, "WEGetObjectOffset"}, {408, "WEGetObjectRefCon"}, {409, "WESetObjectRefCon"},
        {410, "WEGetObjectProperty"}, {411, "WESetObjectProperty"}, {412, "WERemoveObjectProperty"},
        {413, "WEGetObjectFrame"}, {414, "WEGetObjectBaseline"}, {415, "WESetObjectBaseline"},
        {416, "WEGetObjectSize"}, {417, "WESetObjectSize"}, {418, "WESetObjectPlacement"}, {419, "WEGetObjectOwner"},
        {420, "WEGetObjectType"}, {421, "WEFindNextObject"}, {422, "WEFindPreviousObject"},
        {423, "WEGetObjectDataHandle"}, {424, "WEGetProperty"}, {425, "WESetProperty"}, {426, "WERemoveProperty"},
        {427, "WEGetUserInfo"}, {428, "WESetUserInfo"}, {429, "WERemoveUserInfo"}, {430, "WESetObjectDataHandle"},
        {431, "WEGetObjectByIndex"}, {436, "PdrawRTsetidlerBGproc"}, {437, "PobjRTmetaleraserectproc"},
        {438, "PobjRTmetalerasergnproc"}, {439, "PdrawRTDrawMetalWindowControl"}, {440, "PxcmdRTcallback"},
        {441, "strtok"}, {442, "strlen"}, {443, "strcmp"}, {444, "strncmp"}, {445, "memcmp"}, {446, "strchr"},
        {447, "strrchr"}, {448, "strstr"}, {449, "strcpy"}, {450, "strpbrk"}, {451, "PeditRTHandleDiskEvent"},
        {453, "WEInsertFormattedText"}, {454, "PappRTHighFKeyEventProc"}, {455, "importimage"},
        {456, "shortaskusernaveventproc"}, {457, "verifystar"}, {458, "updateword"}, {459, "WEContinuousRuler"},
        {460, "WEGetOneAttribute"}, {461, "WEOffsetToParaRun"}, {462, "PiconRThandlemousewheelproc"},
        {466, "HandleNewIota"}, {467, "HandleDisposeIota"}, {468, "HandleDrawIota"}, {469, "HandleClickIota"},
        {470, "findpictbuffer"}, {471, "get_id_from_spot"}, {472, "PeditRTHandleMouseDownEvent"},
        {473, "HandleNewIota"}, {474, "HandleDisposeIota"}, {475, "HandleDrawIota"}, {476, "HandleStreamIota"},
        {477, "HandleClickIota"}, {478, "PeditRTRedrawForDrag"}, {479, "newgetlongpath"}, {480, "xanswerfilelong"},
    };
    // One flag per slot, all false at first. The first loop sets the flags of the listed numbers,
    // and the second takes a flag that is still false to mean that the slot must be null. Together
    // they cover the slots from 0 to carbonprocslots - 1.
    std::vector<bool> expected(carbonprocslots, false);
    for (const named& s : listed) {
        // Indexing with [] does no range check, so every listed number must lie from 0 to
        // carbonprocslots - 1; the highest one here is 480. A negative number would turn into a
        // huge index through the cast.
        expected[std::size_t(s.n)] = true;
        EXPECT_NE(procaddress(s.n), nullptr)
            << "slot " << s.n << " (" << s.procedure << ") is empty";
    }
    // The counter is an SInt16, so carbonprocslots must not exceed 32767; beyond that the counter
    // would wrap to negative values and the loop would not end.
    for (SInt16 n = 0; n < carbonprocslots; ++n) {
        // Slot 79, for example, has no entry between 78 and 80, so its flag stays false and
        // procaddress(79) must give null. Listed slots are skipped because the loop above has
        // already looked at them.
        if (!expected[std::size_t(n)]) {
            EXPECT_EQ(procaddress(n), nullptr) << "slot " << n << " should be null";
        }
    }
}

// A typed slot is called only with its procedure's own arguments: a wrong
// argument list does not compile.
template <class Slot, class... Args>
concept callablewith = requires(Args... arguments) {
    // The requires expression only asks whether the call would compile and calls nothing, so it
    // needs no initialised table. The usual implicit conversions still apply: an SInt32 variable
    // would be accepted for an SInt16 parameter. The concept therefore catches a wrong argument
    // count or an unrelated type, but not a different integer width.
    procof<Slot>()(arguments...);
};
// The three checks on this slot belong together: the right pointer type is accepted, an unrelated
// Handle is refused, and so is an empty list. The refusals matter because a concept that accepted
// everything would pass the first check too.
static_assert(callablewith<callbacks::cardinterior, Rect*>);
static_assert(!callablewith<callbacks::cardinterior, Handle>);
static_assert(!callablewith<callbacks::cardinterior>);
static_assert(callablewith<callbacks::indentscript, Handle, SInt32*, SInt32*, SInt16>);
// The offsets are given by value here where the slot takes their addresses. An integer variable
// does not convert to a pointer, so the call is ill-formed.
static_assert(!callablewith<callbacks::indentscript, Handle, SInt32, SInt32, SInt16>);
static_assert(callablewith<callbacks::contextclick, EventHandlerCallRef, EventRef, void*>);
// Without the EventHandlerCallRef only two arguments are left for three parameters.
static_assert(!callablewith<callbacks::contextclick, EventRef, void*>);

// The typed slots read the numbered slots external code reaches: the same
// procedure, and a call through one does what the procedure does.
TEST(CallbackTable, TypedSlotsAreTheNumberedSlots) {
    initcarbonprocs();
    // Slots 345 and 472 are matched with lowgetinterior and PeditRTHandleMouseDownEvent in an
    // earlier test. Here the typed name must lead to the same address, so a typed slot tied to the
    // wrong number is found even if the signature happens to fit.
    EXPECT_EQ(reinterpret_cast<void*>(procof<callbacks::cardinterior>()), procaddress(345));
    EXPECT_EQ(reinterpret_cast<void*>(procof<callbacks::contextclick>()), procaddress(472));
    EXPECT_EQ(reinterpret_cast<void*>(procof<callbacks::servicepaste>()), procaddress(357));
    EXPECT_EQ(reinterpret_cast<void*>(procof<callbacks::streamiota>()), procaddress(476));
    // Lines end in a carriage return, as in classic Mac text. The array also holds a terminator,
    // so the script is sizeof script - 1 bytes long: 11 + 6 + 11 = 28.
    const char script[] = "on mouseUp\rput 1\rend mouseUp";
    Handle text = NewHandle(0);
    // PtrAndHand appends to a handle, so starting from an empty one leaves exactly the 28 script
    // bytes in it. This is an ASSERT because the steps after it make no sense without the text.
    ASSERT_EQ(PtrAndHand(script, text, Size(sizeof script - 1)), noErr);
    // The offsets 0 and 28 span the whole text. They are variables because the slot takes their
    // addresses.
    SInt32 start = 0, end = SInt32(sizeof script - 1);
    procof<callbacks::indentscript>()(text, &start, &end, 2);
    // The handle is dereferenced only after the call, since its block may move or change size
    // while the script is reworked. The text has no terminator, so its length comes from
    // GetHandleSize, and the std::string is a copy that stays valid after DisposeHandle.
    const std::string indented(reinterpret_cast<const char*>(derefread(text)),
                               std::size_t(GetHandleSize(text)));
    // Only the line inside the handler gains two spaces, which takes the text from 28 to 30 bytes;
    // the first and last lines stay at the margin.
    EXPECT_EQ(indented, "on mouseUp\r  put 1\rend mouseUp");
    DisposeHandle(text);
}

// Tries no bits, three single bits and all 32 bits, and theyMustDie must answer 0 to each. The
// table is not set up here, so the answer must not depend on initcarbonprocs.
TEST(CallbackTable, NothingIsDropped) {
    for (UInt32 mask : {0u, 1u, 16u, 64u, 0xFFFFFFFFu}) EXPECT_EQ(theyMustDie(mask), 0);
}

} // namespace
