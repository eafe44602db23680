// The default cursor by word and by resource of the object world's project,
// which carries no cursors.
#include "properties/projectresources.h"
#include "tests/objects/world.h"

namespace {

// Sets the default cursor by script and compares the handle kept in mainglobals and the message in
// the result, then calls the resource lookup and the alias resolver directly for names that lead
// nowhere.
class ProjectResources : public ObjectWorld {
protected:
    std::string result() { return mainglobals.result ? textof(mainglobals.result) : ""; }
};

TEST_F(ProjectResources, DefaultCursor) {
    struct row {
        const char* statement;
        UInt32 cursor; // 1: a cursor of its own (68 bytes)
        const char* result;
    } rows[] = {
        {"set the defaultCursor to arrow", 0xFFFFFFFFu, ""},
        {"set the defaultCursor to watch", 1, ""},
        {"set the defaultCursor to 77", 1, "No such resource."},
        {"set the defaultCursor to \"Pointer\"", 1, "No such resource."},
        {"set the defaultCursor to none", 0, ""},
        {"set the defaultCursor to busy", 1, ""},
        {"set the defaultCursor to 0", 0, ""},
    };
    for (const row& r : rows) {
        // Empties the result, so that "No such resource." from one row can't be read as the answer
        // of the next.
        if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
        EXPECT_EQ(run(r.statement), 0) << r.statement;
        const Handle c = mainglobals.defcursor;
        // The ids 0 (none) and 0xFFFFFFFF (arrow) are no cursors of their own, so the size is
        // asked only for other handles. The failed lookups follow watch and still expect 68 bytes.
        if (r.cursor == 1) EXPECT_EQ(c && c.id != 0xFFFFFFFFu ? GetHandleSize(c) : 0, 68) << r.statement;
        else EXPECT_EQ(c.id, r.cursor) << r.statement;
        EXPECT_EQ(result(), r.result) << r.statement;
    }
}

TEST_F(ProjectResources, NoResourceFound) {
    SInt32 id = 0;
    EXPECT_EQ(findrez(mainglobals.curwind.proj, FOUR_CHAR_CODE("clut"), reinterpret_cast<const UInt8*>("\x02" "12"), &id), 1);
    Handle path = NewHandle(0);
    const char missing[] = "Nowhere:At:All";
    EXPECT_EQ(PtrAndHand(missing, path, Size(sizeof missing - 1)), noErr);
    EXPECT_EQ(resolvenamethrualias(path), 227);
    DisposeHandle(path);
}

} // namespace
