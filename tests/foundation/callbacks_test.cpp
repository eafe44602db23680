#include "foundation/callbacks.h"

#include "card/cardwindow.h"
#include "card/mouse.h"
#include "card/navigation.h"
#include "card/scrollbars.h"
#include "foundation/convert.h"
#include "foundation/flush.h"
#include "foundation/numformat.h"
#include "foundation/partpredicates.h"
#include "render/compose.h"
#include "render/geometry.h"
#include "shell/windowmotion.h"
#include "render/hittest.h"
#include "script/indent.h"
#include "script/keywords.h"
#include "shell/dispatch.h"
#include "shell/handlers.h"
#include "shell/mainglobals.h"
#include "shell/messagebox.h"
#include "shell/utilities.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/packing.h"
#include "storage/nomemory.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CallbackTable, SlotsByNumber) {
    initcarbonprocs();
    void* procs = mainglobals.procs;
    EXPECT_EQ(procs, static_cast<void*>(carbonproctable));
    // Null slots stay null; numbers outside the table give null.
    for (SInt16 n : {0, 8, 15, 31, 42, 79, 117, 262, 284, 481, -1, 482}) EXPECT_EQ(getproc(n), nullptr) << n;
    struct {
        SInt16 n;
        ProcPtr expected;
    } cases[] = {
        {72, reinterpret_cast<ProcPtr>(getvir)},
        {78, reinterpret_cast<ProcPtr>(nomemory)},
        {109, reinterpret_cast<ProcPtr>(getstar)},
        {123, reinterpret_cast<ProcPtr>(mysprintf)},
        {224, reinterpret_cast<ProcPtr>(myvsprintf)},
        {457, reinterpret_cast<ProcPtr>(verifystar)},
    };
    for (auto c : cases) EXPECT_EQ(getproc(c.n), c.expected) << c.n;

    // External code calls through the slots.
    char buffer[32];
    auto print = reinterpret_cast<int (*)(char*, const char*, ...)>(getproc(123));
    EXPECT_EQ(print(buffer, "%d-%s", 42, "x"), 4);
    EXPECT_STREQ(buffer, "42-x");
    auto length = reinterpret_cast<std::size_t (*)(const char*)>(getproc(442));
    EXPECT_EQ(length("four"), 4u);
    int a = 0, b = 0;
    EXPECT_EQ(mysscanf("7 9", "%d %d", &a, &b), 2);
    EXPECT_EQ(a + b, 16);
}

// Every slot whose procedure exists in the player holds that procedure (the
// C library's slots are checked by calling through them above).
TEST(CallbackTable, EverySlotWhoseProcedureExistsIsFilled) {
    initcarbonprocs();
    auto p = [](auto* f) { return reinterpret_cast<ProcPtr>(f); };
    const struct {
        SInt16 n;
        ProcPtr expected;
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
        EXPECT_NE(getproc(s.n), nullptr) << s.n;
        EXPECT_EQ(getproc(s.n), s.expected) << s.n;
    }
}

TEST(CallbackTable, NothingIsDropped) {
    for (UInt32 mask : {0u, 1u, 16u, 64u, 0xFFFFFFFFu}) EXPECT_EQ(theyMustDie(mask), 0);
}

} // namespace
