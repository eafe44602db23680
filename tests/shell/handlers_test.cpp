/*
 * Builds keyboard, command, mouse and volume events by hand, passes them to the shell's event
 * handlers, and checks the status returned, the globals changed and the records left in the
 * internal event queue. A handler that takes an event answers noErr, and one that leaves it to
 * others answers eventNotHandledErr. The tests share mainglobals and that queue, so each calls
 * start() or prepare() first and fetches what it caused to be posted.
 */
#include "shell/handlers.h"

#include "foundation/eventqueue.h"
#include "platform/input.h"
#include "appshell/dispatch.h"
#include "state/mainglobals.h"
#include "shell/messagebox.h"
#include "storage/objects_standin.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

namespace {

using shelltest::Shell;

// An event of a class and kind with one parameter.
template <class T>
EventRef makeevent(UInt32 eventclass, UInt32 kind, EventParamName name, EventParamType type, const T& value) {
    EventRef e = 0;
    CreateEvent(nullptr, eventclass, kind, 0, 0, &e);
    SetEventParameter(e, name, type, sizeof value, &value);
    // The caller owns the event and must pass it to ReleaseEvent.
    return e;
}

TEST_F(Shell, HighFunctionKeysBecomeKeyDownEvents) {
    ASSERT_EQ(start(), 1);
    struct Case {
        UInt8 code;
        bool taken;
    };
    for (Case c : {Case{64, true}, Case{79, true}, Case{80, true}, Case{106, false}, Case{0, false}}) {
        velinput::key(c.code, 0, true);
        // The release is sent too, so the second fetch below also shows that letting go of the key
        // queues nothing.
        velinput::key(c.code, 0, false);
        EventRecord e{};
        ASSERT_EQ(FetchEventFromInternalQueue(&e), c.taken ? 1 : 0) << int(c.code);
        if (!c.taken) continue;
        EXPECT_EQ(e.what, keyDown);
        // The key code sits above the low byte, which holds character 16: code 64 gives 16384 + 16
        // = 16400.
        EXPECT_EQ(UInt32(e.message), (UInt32(c.code) << 8) + 16);
        EXPECT_EQ(FetchEventFromInternalQueue(&e), 0);
    }
    EXPECT_EQ(mainglobals.carbonevent.event, EventRef());  // recorded only while the handler runs
}

TEST_F(Shell, TheUserCancelKeySetsInterruptedAndIsLeftToThePlatform) {
    prepare();
    UInt32 modifiers = cmdKey;
    char period = '.';
    EventRef e = makeevent(kEventClassKeyboard, kEventRawKeyDown, kEventParamKeyModifiers, typeUInt32, modifiers);
    SetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, 1, &period);
    // The handler sets the flag yet reports the event as not handled, so both effects need
    // checking.
    EXPECT_EQ(PappRTHighFKeyEventProc(0, e, nullptr), eventNotHandledErr);
    EXPECT_EQ(mainglobals.interrupted, 1);
    ReleaseEvent(e);
}

TEST_F(Shell, DockCommands) {
    prepare();
    struct Case {
        // A reference to an array of five holds exactly four characters and the terminator, so an
        // id of another length does not compile.
        const char (&id)[5];
        bool dockmenu;
        OSStatus result;
    };
    const Case cases[] = {
        {"DM07", false, eventNotHandledErr},  // no dock menu: passed on
        {"DM07", true, noErr},
        {"DM99", true, noErr},
        {"DM00", true, eventNotHandledErr},
        {"DM1:", true, eventNotHandledErr},
        {"quit", true, eventNotHandledErr},
    };
    for (const Case& c : cases) {
        mainglobals.dockmenu = c.dockmenu ? MenuRef(1) : MenuRef();
        HICommand command{};
        command.commandID = FOUR_CHAR_CODE(c.id);
        EventRef e = makeevent(kEventClassCommand, kEventCommandProcess, kEventParamDirectObject, typeHICommand, command);
        EXPECT_EQ(PappRTDockMenuHandlerProc(EventHandlerCallRef(1), e, nullptr), c.result) << c.id;
        ReleaseEvent(e);
    }
    // The last value set in the loop names no menu created here, so it must not outlast the test.
    mainglobals.dockmenu = 0;
}

TEST_F(Shell, ContextualClicksArePostedWithTheirOwnMessage) {
    prepare();
    // The second value is both the number of records expected in the queue and the choice of
    // expected status.
    for (auto [button, posted] : {std::pair<UInt16, int>{kEventMouseButtonSecondary, 1}, {kEventMouseButtonPrimary, 0}}) {
        Point where{20, 30};
        EventRef e = makeevent(kEventClassMouse, kEventMouseDown, kEventParamMouseLocation, typeQDPoint, where);
        SetEventParameter(e, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
        EXPECT_EQ(PeditRTHandleMouseDownEvent(0, e, nullptr), posted ? noErr : eventNotHandledErr);
        ReleaseEvent(e);
        EventRecord r{};
        ASSERT_EQ(FetchEventFromInternalQueue(&r), posted);
        if (!posted) continue;
        EXPECT_EQ(r.what, mouseDown);
        EXPECT_EQ(UInt32(r.message), contextclickmessage);
        EXPECT_TRUE(r.where == where);
    }
}

class Volumes : public Shell {
protected:
    std::vector<std::string> shown;
    void SetUp() override {
        Shell::SetUp();
        setmessagelistener([this](std::string_view line, bool) { shown.emplace_back(line); });
    }
    void TearDown() override {
        // The listener captures this, so it has to go before the fixture is destroyed.
        setmessagelistener({});
        Shell::TearDown();
    }
    // Posts a volume event and handles what it posted.
    void volume(UInt32 kind, SInt16 number) {
        EventRef e = makeevent(kEventClassVolume, kind, kEventParamDirectObject, typeFSVolumeRefNum, number);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(PeditRTHandleDiskEvent(0, e, nullptr), noErr);
        ReleaseEvent(e);
        EventRecord r{};
        ASSERT_EQ(FetchEventFromInternalQueue(&r), 1);
        EXPECT_EQ(r.what, diskEvt);
        // The volume number travels in the unsigned modifiers field, where -5 reads as 65531; the
        // cast restores the sign.
        EXPECT_EQ(SInt16(r.modifiers), number);
        // HandleFakeDiskEvent takes no argument, so the fetched record is handed over through the
        // global.
        mainglobals.event = r;
        HandleFakeDiskEvent();
    }
};

TEST_F(Volumes, MountingAndUnmountingTellTheCurrentCard) {
    prepare();
    openwindow();
    standinworld::setscript(3,
                            "on volumeMount v\rput \"mount \" & v\rend volumeMount\r"
                            "on volumeUnmount v\rput \"unmount \" & v\rend volumeUnmount\r");
    volume(kEventVolumeMounted, -5);
    volume(kEventVolumeUnmounted, -5);
    EXPECT_EQ(shown, (std::vector<std::string>{"mount Unknown", "unmount Unknown"}));
}

TEST_F(Volumes, UnmountingWithoutAWindowSendsNothing) {
    prepare();
    // Without openwindow() the event is still queued and handled, but no script output reaches the
    // listener.
    volume(kEventVolumeUnmounted, -5);
    EXPECT_TRUE(shown.empty());
}

} // namespace
