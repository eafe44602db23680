// The choosers: the scripted backend answers from its queue and records the
// questions; our chooser window, driven by scripted clicks and keys, filters
// a temporary folder, enters a subfolder, opens a file, chooses a folder and
// saves under a typed name.
#include "tests/desktop/desktoptest.h"

#include "platform/dialogs.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "platform/navigation.h"
#include "platform/quickdraw.h"
#include "tests/support/testsupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using desktoptest::Desktop;
using desktoptest::pt;

std::string pathof(const FSRef& ref) {
    UInt8 path[1024];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr) return "?";
    return reinterpret_cast<const char*>(path);
}

std::vector<NavEventCallbackMessage> calls;
void onevent(NavEventCallbackMessage message, NavCBRec*, void*) { calls.push_back(message); }

class Navigation : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        veldialogs::reset();
        NavResetForTesting();
        std::ofstream(dir / "a.txt") << "a";
        std::ofstream(dir / "b.dat") << "b";
        std::ofstream(dir / ".hidden") << "h";
        fs::create_directory(dir / "sub");
        std::ofstream(dir / "sub" / "c.txt") << "c";
        top = fs::canonical(dir.path()).string();
    }
    void TearDown() override {
        SetMountTableForTesting("");
        NavResetForTesting();
        veldialogs::reset();
        Desktop::TearDown();
    }
    // The global centre of a row of the chooser's list.
    Point row(int index) {
        const Rect bounds = veldialogs::positioned(Rect{0, 0, 376, 456}, 0x300A);
        return pt(bounds.left + 60, bounds.top + 86 + index * rowheight() + rowheight() / 2);
    }
    Point upbutton() {
        const Rect bounds = veldialogs::positioned(Rect{0, 0, 376, 456}, 0x300A);
        return pt(bounds.left + 30, bounds.top + 44);
    }
    // The default row height of a list in a new window, as the chooser's list has it.
    int rowheight() {
        if (height) return height;
        WindowRef w = desktoptest::window(kDocumentWindowClass, kWindowNoAttributes, desktoptest::rect(0, 40, 100, 140));
        SetPortWindowPort(w);
        Rect view{0, 0, 50, 50};
        const ListBounds data{0, 0, 0, 1};
        ListHandle l = LNew(&view, &data, Point{0, 0}, nullptr, w, true, false, false, true);
        Point size;
        GetListCellSize(l, &size);
        LDispose(l);
        DisposeWindow(w);
        return height = size.v;
    }
    testsupport::TempDir dir;
    std::string top;
    int height = 0;
};

TEST_F(Navigation, ScriptedBackendAnswersAndRecords) {
    EXPECT_EQ(NavLibraryVersion() >> 16, 0x0310u);
    NavQueueAnswerForTesting(top + "/a.txt");
    NavQueueAnswerForTesting("");
    NavQueueAnswerForTesting(top + "/new.txt");
    NavQueueAnswerForTesting(top + "/a.txt");

    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    options.message = "Open which project?";
    options.defaultLocation = top;
    NavTypeList types{0, {FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("VLPJ")}};
    NavDialogRef d;
    calls.clear();
    ASSERT_EQ(NavCreateGetFileDialog(&options, &types, onevent, nullptr, nullptr, nullptr, &d), noErr);
    ASSERT_EQ(NavDialogRun(d), noErr);
    EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionOpen);
    NavReplyRecord reply;
    ASSERT_EQ(NavDialogGetReply(d, &reply), noErr);
    EXPECT_TRUE(reply.validRecord);
    EXPECT_EQ(pathof(reply.selection), top + "/a.txt");
    EXPECT_EQ(calls, (std::vector<NavEventCallbackMessage>{kNavCBStart, kNavCBUserAction, kNavCBTerminate}));
    // The second answer cancels.
    ASSERT_EQ(NavDialogRun(d), noErr);
    EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionCancel);
    EXPECT_EQ(NavDialogGetReply(d, &reply), userCanceledErr);
    NavDialogDispose(d);
    EXPECT_EQ(NavDialogRun(d), paramErr);

    // Put file: the folder and the name; replacing when it is there; the hidden extension kept.
    options.saveFileName = "Untitled";
    for (bool there : {false, true}) {
        ASSERT_EQ(NavCreatePutFileDialog(&options, FOUR_CHAR_CODE("TEXT"), 0, nullptr, nullptr, &d), noErr);
        NavDialogSetSaveFileExtensionHidden(d, true);
        NavDialogRun(d);
        ASSERT_EQ(NavDialogGetReply(d, &reply), noErr);
        EXPECT_EQ(pathof(reply.selection), top);
        EXPECT_EQ(reply.saveFileName, there ? "a.txt" : "new.txt");
        EXPECT_EQ(bool(reply.replacing), there);
        EXPECT_TRUE(reply.saveFileExtensionHidden);
        EXPECT_EQ(NavCompleteSave(&reply, 0), noErr);
        NavDisposeReply(&reply);
        NavDialogDispose(d);
    }
    // With the queue empty a question is cancelled.
    ASSERT_EQ(NavCreateChooseFolderDialog(nullptr, nullptr, nullptr, nullptr, &d), noErr);
    NavDialogRun(d);
    EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionCancel);
    NavDialogDispose(d);

    const std::vector<velnav::Question> asked = velnav::asked();
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].kind, "getfile");
    EXPECT_EQ(asked[0].message, "Open which project?");
    EXPECT_EQ(asked[0].location, top);
    EXPECT_EQ(asked[0].types, types.osTypes);
    EXPECT_EQ(asked[2].kind, "putfile");
    EXPECT_EQ(asked[2].savename, "Untitled");
    EXPECT_EQ(asked[4].kind, "choosefolder");
}

// Hides the .dat files of the browser list (the item's descriptor holds its FSRef).
Boolean nodat(const AEDesc* item, const NavFileOrFolderInfo*, void*, NavFilterModes mode) {
    if (mode != kNavFilteringBrowserList || item->descriptorType != typeFSRef) return true;
    FSRef ref;
    std::memcpy(&ref, derefread(item->dataHandle), sizeof ref);
    return !pathof(ref).ends_with(".dat");
}

TEST_F(Navigation, OurChooserFiltersEntersOpensChoosesAndSaves) {
    velnav::setbackend(velnav::Backend::chooser);
    NavDialogCreationOptions options;
    options.defaultLocation = top;
    options.message = "Pick a text.";
    NavDialogRef d;
    NavReplyRecord reply;

    // Rows: a.txt, sub (b.dat filtered out, .hidden invisible). Into sub, up again, into sub, open c.txt.
    ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nodat, nullptr, &d), noErr);
    host->click(row(1));
    host->key("return");
    host->click(upbutton());
    host->click(row(1));
    host->wait(2);
    host->click(row(1));  // a double click enters too
    host->wait(2);
    host->click(row(0));
    host->key("return");
    ASSERT_EQ(NavDialogRun(d), noErr);
    ASSERT_EQ(NavDialogGetReply(d, &reply), noErr);
    EXPECT_EQ(pathof(reply.selection), top + "/sub/c.txt");
    NavDialogDispose(d);
    EXPECT_EQ(veldialogs::dump(GetDialogFromWindow(FrontWindow())), "no dialog\n");

    // Without the filter b.dat is row 1: Return opens it; Escape cancels.
    ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, onevent, nullptr, nullptr, nullptr, &d), noErr);
    calls.clear();
    host->click(row(1));
    host->key("return");
    NavDialogRun(d);
    ASSERT_EQ(NavDialogGetReply(d, &reply), noErr);
    EXPECT_EQ(pathof(reply.selection), top + "/b.dat");
    // Start, the events of the run (the click's down and up, the key), the action, the end.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls.front(), kNavCBStart);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), kNavCBEvent), std::ptrdiff_t(calls.size() - 3));
    EXPECT_EQ(calls[calls.size() - 2], kNavCBUserAction);
    EXPECT_EQ(calls.back(), kNavCBTerminate);
    host->key("escape");
    NavDialogRun(d);
    EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionCancel);
    NavDialogDispose(d);

    // Choose folder: only folders are rows. The chooser is moved to the folder
    // by the set-location control (made with no default location).
    ASSERT_EQ(NavCreateChooseFolderDialog(nullptr, nullptr, nullptr, nullptr, &d), noErr);
    {
        FSRef folder;
        Boolean isfolder;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(top.c_str()), &folder, &isfolder), noErr);
        AEDesc where{typeFSRef, Handle()};
        ASSERT_EQ(PtrToHand(&folder, &where.dataHandle, sizeof folder), noErr);
        EXPECT_EQ(NavCustomControl(d, kNavCtlSetLocation, &where), noErr);
        DisposeHandle(where.dataHandle);
        AEDesc got{0, Handle()};
        ASSERT_EQ(NavCustomControl(d, kNavCtlGetLocation, &got), noErr);
        FSRef back;
        std::memcpy(&back, derefread(got.dataHandle), sizeof back);
        EXPECT_EQ(pathof(back), top);
        DisposeHandle(got.dataHandle);
        EXPECT_EQ(NavCustomControl(d, 99, &got), paramErr);
    }
    host->click(row(0));
    host->key("return");
    NavDialogRun(d);
    ASSERT_EQ(NavDialogGetReply(d, &reply), noErr);
    EXPECT_EQ(pathof(reply.selection), top + "/sub");
    NavDialogDispose(d);

    // Choose volume: the mount points are the rows.
    SetMountTableForTesting("22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                            "40 22 8:17 / " + top + "/sub rw - vfat /dev/sdb1 rw\n");
    ASSERT_EQ(NavCreateChooseVolumeDialog(&options, nullptr, nullptr, nullptr, &d), noErr);
    host->click(row(1));
    host->key("return");
    NavDialogRun(d);
    ASSERT_EQ(NavDialogGetReply(d, &reply), noErr);
    EXPECT_EQ(pathof(reply.selection), top + "/sub");
    SetMountTableForTesting("");
    NavDialogDispose(d);

    // Save under a typed name (the suggested name is selected, so typing replaces it).
    options.saveFileName = "Untitled";
    ASSERT_EQ(NavCreatePutFileDialog(&options, FOUR_CHAR_CODE("TEXT"), 0, nullptr, nullptr, &d), noErr);
    host->type("notes.txt");
    host->key("return");
    NavDialogRun(d);
    ASSERT_EQ(NavDialogGetReply(d, &reply), noErr);
    EXPECT_EQ(pathof(reply.selection), top);
    EXPECT_EQ(reply.saveFileName, "notes.txt");
    EXPECT_FALSE(reply.replacing);
    NavDialogDispose(d);
}

} // namespace
