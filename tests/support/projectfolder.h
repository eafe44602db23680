// A fixture for tests that make projects with the "new" command and open
// their windows: the player's global record with the offscreen buffer,
// messages locked, and a private folder as the default directory. Every
// window is released at the end, and no project may be left open.
#pragma once

#include "appshell/startup.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "storage/objects_standin.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace projectfolder {

// A length-prefixed copy of s, valid until the next call.
inline ConstStr255Param pstr(const std::string& s) {
    static Str255 text;
    text[0] = UInt8(s.size());
    std::memcpy(text + 1, s.data(), s.size());
    return text;
}

class ProjectFolder : public ::testing::Test {
protected:
    void SetUp() override {
        prepareglobals(0, nullptr);
        cardnavigation::makeoffscreen();
        mainglobals.lockmessages = 1;
        mainglobals.creator = FOUR_CHAR_CODE("ZIZi");
        mainglobals.objectcache = 40;
        mainglobals.textfont = 3;
        mainglobals.textsize = 12;
        ASSERT_EQ(projectbuilder::usefolder(dir.path()), noErr);
        vref = mainglobals.defvol;
        dirid = mainglobals.defdir;
    }
    void TearDown() override {
        cardnavigation::closewindows();
        EXPECT_TRUE(mainglobals.projlist == nullptr) << "a project was left open";
        standinworld::clear();
        releaseglobals();
    }

    // Runs a "new ..." statement; its status.
    SInt16 runnew(const std::string& statement) {
        Handle text, atoms;
        EXPECT_EQ(PtrToHand(statement.data(), &text, Size(statement.size())), noErr);
        EXPECT_EQ(tokenize(text, &atoms), 0);
        SInt16 err = comnew(nullptr, derefas<atom>(atoms), deref(text), Handle());
        DisposeHandle(atoms);
        DisposeHandle(text);
        return err;
    }

    testsupport::TempDir dir;
    SInt16 vref = 0;
    SInt32 dirid = 0;
};

} // namespace projectfolder
