// A fresh script engine over the stand-in world: one project, one window on
// one card, no scripts. Scripts are set per level and messages sent to the
// card or to a part.
#pragma once

#include "foundation/convert.h"
#include "foundation/numformat.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/path.h"
#include "state/mainglobals.h"
#include "appshell/startup.h"
#include "storage/objects_standin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        prepareglobals(0, nullptr);
        standinworld::reset();
    }
    void TearDown() override {
        standinworld::clear();
        releaseglobals();
    }

    static std::string pstring(const std::string& s) {
        std::string p(1, char(s.size()));
        return p + s;
    }

    // Sends a message to the current card.
    OSErr send(const std::string& message) {
        std::string p = pstring(message);
        return cardsend(reinterpret_cast<const unsigned char*>(p.data()), 0, standinworld::window());
    }

    // Makes the card script one handler "test" with the body, sends it.
    OSErr run(const std::string& body, const std::string& more = "") {
        standinworld::setscript(hiercard, ("on test\r" + body + "\rend test\r" + more).c_str());
        return send("test");
    }

    // The text of a global variable under the number format; "<none>" when absent.
    static std::string global(const char* name) {
        int n = int(GetHandleSize(interp().variables.globals) / Size(sizeof(varentry)));
        for (int i = 0; i < n; ++i) {
            varentry e = derefas<varentry>(interp().variables.globals)[i];
            Size size = GetHandleSize(e.name);
            if (size != Size(std::strlen(name)) || std::memcmp(deref(e.name), name, std::size_t(size)) != 0) continue;
            fred f = *derefas<fred>(e.value);
            if (f.format != fredhand) f.text = Handle();
            formatfred(&f, fredhand);
            std::string s = handletext(f.text);
            if (f.text != derefas<fred>(e.value)->text) DisposeHandle(f.text);
            return s;
        }
        return "<none>";
    }

    static std::string handletext(Handle h) {
        return std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
    }
};
