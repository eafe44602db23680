// A small fixture that runs single statements through the command dispatcher
// and evaluates expressions with one variable table; the handles it makes
// are given back at the end of each test.
#pragma once

#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/chunks.h"
#include "script/context.h"
#include "script/eval.h"
#include "script/keywords.h"
#include "script/level.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

class ScriptHarness {
public:
    ScriptHarness() {
        initmainglobaldefaults();
        // Empty statement stacks and no handler running, as start-up leaves them.
        interp().stacks.exprdepth = interp().stacks.repeattop = interp().stacks.switchtop = -1;
        interp().messages.leveltop = -1;
        interp().messages.levelcap = 30;
        interp().errors.offset = -1;
        mainglobals.stacklimit = 256u << 10;
        for (Handle* h : owned()) *h = NewHandle(0);
        DisposeHandle(mainglobals.tokenhash);
        mainglobals.tokenhash = Handle();
        EXPECT_EQ(hashtokens(), 0);
        SetHandleSize(interp().messages.levels, Size(interp().messages.levelcap) * Size(sizeof(level)));
        interp().stacks.exprstack = NewPtrClear(Size(exprstackentries * sizeof(exprentry)));
        initformat();
        choosechunkmode();
        vars_ = NewHandle(0);
    }
    ~ScriptHarness() {
        dumpvars(vars_);
        DisposePtr(interp().stacks.exprstack);
        interp().stacks.exprstack = nullptr;
        for (Handle* h : owned()) {
            DisposeHandle(*h);
            *h = Handle();
        }
    }
    ScriptHarness(const ScriptHarness&) = delete;
    ScriptHarness& operator=(const ScriptHarness&) = delete;

    Handle vars() const { return vars_; }

    // Runs one statement through the command dispatcher; its status.
    SInt32 run(const std::string& statement) {
        Tokens t(statement);
        return syscom(nullptr, t.atoms(), t.text(), vars_);
    }

    // Evaluates an expression to its text; the status goes to *status.
    std::string eval(const std::string& expression, SInt32* status = nullptr, SInt32* count = nullptr) {
        Tokens t(expression);
        fred v{};
        SInt32 used = 0;
        SInt32 err = ::expression(nullptr, t.atoms(), t.text(), vars_, &used, &v);
        if (status) *status = err;
        if (count) *count = used;
        if (err) return "<error " + std::to_string(err) + ">";
        std::string s = textof(&v);
        disposfred(&v);
        return s;
    }

    // The variable's text; "<none>" when it does not exist.
    std::string var(const std::string& name) {
        fred v{};
        if (!find(name, &v)) return "<none>";
        return textof(&v);
    }
    // The variable's value record (format and value).
    fred value(const std::string& name) {
        fred v{};
        find(name, &v);
        return v;
    }

    // Sets a variable to a text.
    void set(const std::string& name, const std::string& text) {
        Tokens t(name);
        varentry e;
        ASSERT_EQ(createvars(t.atoms(), t.text(), vars_, &e), 0);
        fred* f = derefas<fred>(e.value);
        fred copy = *f;
        Handle h;
        ASSERT_EQ(PtrToHand(text.data(), &h, static_cast<Size>(text.size())), noErr);
        givehandtofred(h, &copy);
        disposfred(&copy);
    }

    static std::string handletext(Handle h) {
        const UInt8* p = deref(h);
        return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(GetHandleSize(h))) : "";
    }

    // A statement's text and atoms, kept while it runs.
    class Tokens {
    public:
        explicit Tokens(const std::string& source) {
            std::string stop = source + "\r" + std::string(1, '\0');
            EXPECT_EQ(PtrToHand(stop.data(), &text_, static_cast<Size>(stop.size())), noErr);
            atoms_ = NewHandle(16 * sizeof(atom));
            EXPECT_EQ(atomize(text_, atoms_, nullptr), 0);
        }
        ~Tokens() {
            DisposeHandle(atoms_);
            DisposeHandle(text_);
        }
        Tokens(const Tokens&) = delete;
        Tokens& operator=(const Tokens&) = delete;
        atom* atoms() const { return derefas<atom>(atoms_); }
        const UInt8* text() const { return deref(text_); }

    private:
        Handle text_{};
        Handle atoms_{};
    };

private:
    // What the statements here use of start-up's allocations.
    static std::array<Handle*, 6> owned() {
        return {&mainglobals.tokenhash, &mainglobals.result, &mainglobals.msgtext, &mainglobals.numberformat,
                &interp().variables.globals, &interp().messages.levels};
    }

    bool find(const std::string& name, fred* out) {
        Tokens t(name);
        varentry e;
        if (findvars(t.atoms(), t.text(), vars_, &e)) return false;
        *out = *derefas<fred>(e.value);
        return true;
    }

    static std::string textof(fred* v) {
        fred copy = *v;
        if (copy.format < fredhand) {
            copy.kind = fredowned;
            copy.text = Handle();
            formatfred(&copy, fredhand);
        }
        std::string s(reinterpret_cast<const char*>(fredaddr(&copy)), std::size_t(getfredsize(&copy)));
        if (copy.text != v->text) disposfred(&copy);
        return s;
    }

    Handle vars_{};
};
