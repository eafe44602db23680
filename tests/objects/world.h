// A fresh engine over the small project files of tests/support/objectworld.h
// in a temporary folder. Each test starts
// with window 1 of Main shown on card 1 and ends with every reference given
// back and every project file closed.
#pragma once

#include "commands/syscom.h"
#include "foundation/convert.h"
#include "script/tokenizer.h"
#include "shell/menubar.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "script/hier.h"
#include "state/mainglobals.h"
#include "appshell/startup.h"
#include "storage/objects_standin.h"
#include "script/objread.h"
#include "storage/star.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/objectworld.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pb = projectbuilder;
using objectworld::mainproject;
using objectworld::otherproject;

class ObjectWorld : public ::testing::Test {
protected:
    void SetUp() override {
        prepareglobals(0, nullptr);
        ASSERT_EQ(pb::usefolder(dir.path()), noErr);
        mainpath = dir / "Main.vl45";
        otherpath = dir / "Other.vl45";
        ASSERT_EQ(pb::write(mainpath, mainproject()), noErr);
        ASSERT_EQ(pb::write(otherpath, otherproject()), noErr);
        // What the process keeps open for its life (the watch of the mount
        // table, made by the first pump) is open before the count.
        FSDeliverVolumeEvents();
        files = openfiles();
        main = pb::openproject(mainpath);
        ASSERT_TRUE(main);
        ASSERT_EQ(cardnavigation::showwindow(main, 1, 1), noErr);
        start = objreadbalance();
    }
    void TearDown() override {
        const objbalance end = objreadbalance();
        EXPECT_EQ(end.reads - start.reads, end.writes - start.writes) << "references read and given back";
        EXPECT_EQ(end.takes - start.takes, end.gives - start.gives) << "records taken and given back";
        cardnavigation::closewindows();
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

    // Runs one statement through the command dispatcher; its status.
    SInt16 run(const std::string& statement) {
        Words w(statement);
        Handle vars = NewHandle(0);
        SInt16 err = syscom(nullptr, w.atoms(), w.text(), vars);
        dumpvars(vars);
        return err;
    }

    // A reader of an expression's value (a property or function family).
    using valuereader = SInt16 (*)(hier*, atom*, const UInt8*, Handle, SInt32*, fred*);

    // The expression's value as text through the reader, or "error N".
    static std::string evaluate(valuereader reader, const std::string& expression) {
        Words w(expression);
        Handle vars = NewHandle(0);
        fred value{};
        SInt32 used = 0;
        const SInt16 err = reader(nullptr, w.atoms(), w.text(), vars, &used, &value);
        dumpvars(vars);
        return answered(err, &value);
    }

    // A reader's answer as text, taking the value: "error N" on an error.
    static std::string answered(SInt16 err, fred* value) {
        if (err) return "error " + std::to_string(err);
        Handle h{};
        EXPECT_EQ(fredtonewh(value, &h), 0);
        disposfred(value);
        std::string s = textof(h);
        DisposeHandle(h);
        return s;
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
