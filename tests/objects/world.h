// A fresh engine over small project files in a temporary folder: "Main"
// (three windows, backgrounds shared by cards, parts, two menus) and
// "Other", which stays closed until a reference opens it. Each test starts
// with window 1 of Main shown on card 1 and ends with every reference given
// back and every project file closed.
#pragma once

#include "foundation/menubar.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/hier.h"
#include "shell/mainglobals.h"
#include "shell/startup.h"
#include "storage/objects_standin.h"
#include "storage/objread.h"
#include "storage/star.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pb = projectbuilder;

inline pb::project mainproject() {
    pb::project p;
    pb::window tools;
    tools.id = 100;
    tools.name = "Tools";
    tools.backs = {{200, "A", "", {{2, 1, "Notes"}, {1, 2, "Go"}}}, {201, "", "", {{2, 1, ""}}}};
    tools.cards = {
        {300, "Intro", "", 0, {{1, 5, "OK"}, {2, 6, "Log", "", "card text"}, {1, 7, ""}, {0, 8, "Line"}},
         {{1, "one"}}},
        {301, "", "", 1, {}, {{1, "two"}}},
        {302, "Third", "", 0, {}, {{1, "three"}}},
        {303, "", "", 1, {}, {}},
    };
    pb::window second;
    second.id = 101;
    second.backs = {{210, "C", "", {}}};
    second.cards = {{310, "", "", 0, {}, {}}, {311, "", "", 0, {}, {}}, {312, "", "", 0, {}, {}}};
    pb::window third;
    third.id = 102;
    third.name = "Third";
    third.backs = {{220, "", "", {}}};
    third.cards = {{320, "", "", 0, {}, {}}};
    p.windows = {tools, second, third};
    p.menus = {{100, "File", "", {{1, "New", ""}, {2, "Open", ""}, {3, "Close", ""}, {4, "Quit", ""}}},
               {101, "Edit", "", {}}};
    return p;
}

inline pb::project otherproject() {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.backs = {{200, "", "", {{2, 1, ""}}}};
    w.cards = {{300, "", "", 0, {}, {{1, "far away"}}}, {301, "Far", "", 0, {}, {{1, "farther"}}}};
    p.windows = {w};
    return p;
}

class ObjectWorld : public ::testing::Test {
protected:
    void SetUp() override {
        prepareglobals(0, nullptr);
        mainpath = dir / "Main.vl45";
        otherpath = dir / "Other.vl45";
        ASSERT_EQ(pb::write(mainpath, mainproject()), noErr);
        ASSERT_EQ(pb::write(otherpath, otherproject()), noErr);
        files = openfiles();
        main = pb::openproject(mainpath);
        ASSERT_TRUE(main);
        ASSERT_EQ(pb::showwindow(main, 1, 1), noErr);
        start = objreadbalance();
    }
    void TearDown() override {
        const objbalance end = objreadbalance();
        EXPECT_EQ(end.reads - start.reads, end.writes - start.writes) << "references read and given back";
        EXPECT_EQ(end.takes - start.takes, end.gives - start.gives) << "records taken and given back";
        pb::closewindows();
        EXPECT_TRUE(mainglobals.projlist == nullptr) << "a project file was left open";
        EXPECT_EQ(openfiles(), files);
        standinworld::clear();
        releaseglobals();
    }

    static int openfiles() {
        int n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    }

    static int openprojects() {
        int n = 0;
        for (starfile* p = mainglobals.projlist; p; p = p->next) ++n;
        return n;
    }

    // A statement's text and atoms, kept while a test reads them.
    class Words {
    public:
        explicit Words(const std::string& source) {
            EXPECT_EQ(ptrtonewh(source.data(), SInt32(source.size()), &text_), 0);
            EXPECT_EQ(tokenize(text_, &atoms_), 0);
        }
        ~Words() {
            DisposeHandle(atoms_);
            DisposeHandle(text_);
        }
        Words(const Words&) = delete;
        Words& operator=(const Words&) = delete;
        atom* atoms() const { return derefas<atom>(atoms_); }
        const UInt8* text() const { return deref(text_); }

    private:
        Handle text_;
        Handle atoms_;
    };

    // Reads a reference with an empty variable table, as a handler would.
    SInt16 read(const std::string& words, objread* ref, SInt32* count = nullptr) {
        Words w(words);
        SInt32 used = 0;
        Handle vars = NewHandle(0);
        SInt16 err = readobj(nullptr, w.atoms(), w.text(), vars, &used, ref);
        dumpvars(vars);
        if (count) *count = used;
        return err;
    }

    static std::string textof(Handle h) {
        const UInt8* p = deref(h);
        return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(GetHandleSize(h))) : "";
    }

    testsupport::TempDir dir;
    std::filesystem::path mainpath, otherpath;
    starfile* main = nullptr;
    int files = 0;
    objbalance start{};
};
