// Card windows over small project files in a temporary folder. "Tour" has
// window "Tour" (cards One, Two over background A, Three, Four over B, Five
// over A again) and window "Second" (cards TwoOne, TwoTwo over C); "Other"
// has one window "Far" (cards Far, Farther over D). Every card, background,
// window and project script logs the open and close messages it gets into the
// global variable "log" ("openCard One;closeCard One;"); a test may add lines
// to a handler before it writes the files. Each test ends with every window
// released and every project closed.
#pragma once

#include "appshell/startup.h"
#include "card/cardwindow.h"
#include "card/history.h"
#include "card/navigation.h"
#include "files/forms.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "script/context.h"
#include "script/tokenizer.h"
#include "shell/menubar.h"
#include "foundation/namekey.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "script/destination.h"
#include "script/objtext.h"
#include "script/path.h"
#include "script/run.h"
#include "shell/offscreen.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace cardtest {

namespace pb = projectbuilder;

// What the quit hook throws instead of ending the process.
struct ended {
    int status;
};

// A user-property list of one property.
inline Handle oneproperty(const std::string& name, const std::string& value) {
    Handle n, v, list;
    EXPECT_EQ(PtrToHand(name.data(), &n, Size(name.size())), noErr);
    EXPECT_EQ(PtrToHand(value.data(), &v, Size(value.size())), noErr);
    Str255 s;
    s[0] = UInt8(name.size());
    std::memcpy(s + 1, name.data(), name.size());
    std::uint32_t key = 0;
    getkey(s, &key);
    const upropentry e{key, n, v};
    EXPECT_EQ(PtrToHand(&e, &list, sizeof e), noErr);
    return list;
}

// The handler of a message that logs it with the object's name, then runs
// the extra lines.
inline std::string logger(const std::string& message, const std::string& name, const std::string& extra = "") {
    std::string h = "on " + message + "\r  global log\r  put \"" + message;
    if (!name.empty()) h += " " + name;
    h += ";\" after log\r";
    if (!extra.empty()) h += extra + "\r";
    return h + "end " + message + "\r";
}

class CardWorld : public ::testing::Test {
protected:
    // The text of "the result", and result text n of the player's list.
    static std::string result() {
        if (!mainglobals.result) return {};
        return std::string(reinterpret_cast<const char*>(derefread(mainglobals.result)),
                           std::size_t(GetHandleSize(mainglobals.result)));
    }
    static std::string resulttext(SInt16 n) {
        const StringPtr s = resultstr(n);
        return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
    }
    void SetUp() override {
        fonts::settestmode(true);
        prepareglobals(0, nullptr);
        ASSERT_EQ(pb::usefolder(dir.path()), noErr);
        cardnavigation::makeoffscreen();
        for (Handle* list : {&mainglobals.recent, &mainglobals.forthcards, &mainglobals.pushed})
            if (!*list) *list = NewHandle(0);
        setprocessend([](int status) { throw ended{status}; });
        tour = tourproject();
        other = otherproject();
    }

    void TearDown() override {
        releaseall();
        EXPECT_TRUE(mainglobals.projlist == nullptr) << "a project file was left open";
        setprocessend(nullptr);
        for (Handle* list : {&mainglobals.recent, &mainglobals.forthcards, &mainglobals.pushed}) {
            if (*list) DisposeHandle(*list);
            *list = Handle();
        }
        releaseglobals();
    }

    // Extra lines run by an object's handler of a message after it logged it
    // (object: a card, background or window name, or "project").
    void addtohandler(const std::string& object, const std::string& message, const std::string& lines) {
        extras[{object, message}] = lines;
    }
    // A handler of its own for an object (a card, background, window or "project").
    void addhandler(const std::string& object, const std::string& handler) { own[object] += handler; }

    // Writes both projects and opens window 1 of Tour on card 1.
    SInt16 opentour() {
        write();
        return open(tourpath());
    }

    void write() {
        EXPECT_EQ(pb::write(tourpath(), scripted(tour)), noErr);
        EXPECT_EQ(pb::write(otherpath(), scripted(other)), noErr);
    }

    SInt16 open(const std::filesystem::path& path) {
        SInt16 vref;
        SInt32 dirid;
        Str255 name;
        EXPECT_EQ(pb::locate(path, &vref, &dirid, name), noErr);
        return lowopen(name, vref, dirid, 0);
    }

    // Changes the stored window record of window windnum of a written file,
    // and the record of every background its cards use.
    static void patch(const std::filesystem::path& path, SInt32 windnum, const std::function<void(windrec&)>& wind,
                      const std::function<void(backrec&)>& back = {}) {
        starfile* sf = pb::openproject(path);
        ASSERT_TRUE(sf);
        Handle lib, w;
        ASSERT_EQ(getvir(sf, 1, &lib), noErr);
        book b{};
        ASSERT_EQ(getbook(sf, lib, windnum, &b), 0);
        ASSERT_EQ(getvir(sf, SInt32(b.record), &w), noErr);
        windrec r = loadrec<windrec>(deref(w));
        if (wind) wind(r);
        storerec(deref(w), r);
        EXPECT_EQ(changevir(sf, SInt32(b.record)), noErr);
        std::vector<UInt32> backs;
        word entry{};
        for (SInt32 n = 1; back && getword(sf, w, n, &entry) == 0; ++n) {
            if (std::find(backs.begin(), backs.end(), entry.back) != backs.end()) continue;
            backs.push_back(entry.back);
            Handle bh;
            ASSERT_EQ(getvir(sf, SInt32(entry.back), &bh), noErr);
            backrec br = loadrec<backrec>(deref(bh));
            back(br);
            storerec(deref(bh), br);
            EXPECT_EQ(changevir(sf, SInt32(entry.back)), noErr);
            EXPECT_EQ(putvir(sf, SInt32(entry.back)), noErr);
        }
        EXPECT_EQ(putvir(sf, SInt32(b.record)), noErr);
        EXPECT_EQ(putvir(sf, 1), noErr);
        EXPECT_EQ(flushstar(sf), noErr);
        EXPECT_EQ(closevir(sf), noErr);
    }

    std::filesystem::path tourpath() const { return dir / "Tour.vl45"; }
    std::filesystem::path otherpath() const { return dir / "Other.vl45"; }

    // Runs a statement in the context of the current card.
    OSErr run(const std::string& statement) {
        Handle text;
        if (ptrtonewh(statement.data(), SInt32(statement.size()), &text)) return errnomemory;
        OSErr err = cardsendlong(text, 2, mainglobals.curwind.window);
        DisposeHandle(text);
        return err;
    }

    // Goes to a destination written as a script would ("card 3", "next card").
    SInt16 go(const std::string& words) {
        Handle text;
        if (ptrtonewh(words.data(), SInt32(words.size()), &text)) return errnomemory;
        Handle atoms;
        SInt16 err = tokenize(text, &atoms);
        form destination{};
        SInt32 count = 0;
        if (!err) err = buildform(nullptr, derefas<atom>(atoms), deref(text), Handle(), &count, &destination, 1);
        if (!err) err = gotowindow(&destination);
        disposeform(&destination);
        DisposeHandle(atoms);
        DisposeHandle(text);
        return err;
    }

    // The log since the last call.
    std::string takelog() {
        std::string all = global("log");
        if (all == "<none>") all.clear();
        std::string fresh = all.substr(std::min(all.size(), logged));
        logged = all.size();
        return fresh;
    }

    // The text of a global variable; "<none>" when there is none.
    static std::string global(const char* name) {
        const int n = int(GetHandleSize(interp().variables.globals) / Size(sizeof(varentry)));
        for (int i = 0; i < n; ++i) {
            varentry e = derefas<varentry>(interp().variables.globals)[i];
            const Size size = GetHandleSize(e.name);
            if (size != Size(std::strlen(name)) || std::memcmp(deref(e.name), name, std::size_t(size)) != 0) continue;
            fred f = *derefas<fred>(e.value);
            if (f.format != fredhand) f.text = Handle();
            formatfred(&f, fredhand);
            std::string s(reinterpret_cast<const char*>(deref(f.text)), std::size_t(GetHandleSize(f.text)));
            if (f.text != derefas<fred>(e.value)->text) DisposeHandle(f.text);
            return s;
        }
        return "<none>";
    }

    // The entries of a history list, newest first.
    static std::vector<std::string> entries(Handle list) {
        std::vector<std::string> out;
        const Size size = list ? GetHandleSize(list) : 0;
        for (Size at = 0; at + 2 <= size;) {
            const UInt16 n = loadrec<UInt16>(deref(list) + at);
            if (at + 2 + n > size) break;
            out.emplace_back(reinterpret_cast<const char*>(deref(list) + at + 2), n);
            at += 2 + n;
        }
        return out;
    }

    // The long description of the current card, as the history keeps it.
    static std::string here() {
        objread ref{};
        ref.location = mainglobals.curwind;
        Handle h = NewHandle(0);
        buildcardid(&ref, namelong, h);
        std::string s(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return s;
    }

    static std::string windowname() {
        Str255 title;
        GetWTitle(mainglobals.curwind.window, title);
        return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
    }

    // Releases every window without messages and closes the projects.
    static void releaseall() {
        cardnavigation::closewindows();
        if (starfile* shared = mainglobals.shareproj) {
            if (mainglobals.sharehead) {
                EXPECT_EQ(putvir(shared, 0), noErr);
            }
            mainglobals.sharehead = Handle();
            mainglobals.shareproj = nullptr;
            dumpfile(shared);
        }
        while (mainglobals.projlist) EXPECT_EQ(closevir(mainglobals.projlist), noErr);
        mainglobals.curwind = windloc{};
    }

    static pb::project tourproject() {
        pb::project p;
        pb::window w;
        w.id = 100;
        w.name = "Tour";
        w.backs = {{200, "A", "", {}}, {201, "B", "", {}}};
        w.cards = {{101, "One", "", 0, {}, {}},
                   {102, "Two", "", 0, {}, {}},
                   {103, "Three", "", 1, {}, {}},
                   {104, "Four", "", 1, {}, {}},
                   {105, "Five", "", 0, {}, {}}};
        pb::window second;
        second.id = 110;
        second.name = "Second";
        second.backs = {{210, "C", "", {}}};
        second.cards = {{111, "TwoOne", "", 0, {}, {}}, {112, "TwoTwo", "", 0, {}, {}}};
        p.windows = {w, second};
        return p;
    }

    static pb::project otherproject() {
        pb::project p;
        pb::window w;
        w.id = 100;
        w.name = "Far";
        w.backs = {{200, "D", "", {}}};
        w.cards = {{101, "Far", "", 0, {}, {}}, {102, "Farther", "", 0, {}, {}}};
        p.windows = {w};
        return p;
    }

    // The project with the logging scripts (and the test's extra lines).
    pb::project scripted(pb::project p) const {
        auto handlers = [&](const std::string& object, std::initializer_list<const char*> messages) {
            auto it = own.find(object);
            std::string s = it == own.end() ? "" : it->second;
            for (const char* m : messages) {
                auto extra = extras.find({object, m});
                s += logger(m, object == "project" ? "" : object, extra == extras.end() ? "" : extra->second);
            }
            return s;
        };
        p.script = handlers("project", {"startUp", "shareInit", "openProject", "closeProject", "quitVelmora"});
        for (pb::window& w : p.windows) {
            w.script = handlers(w.name, {"openWindow", "closeWindow"});
            for (pb::background& b : w.backs) b.script = handlers(b.name, {"openBackground", "closeBackground"});
            for (pb::card& c : w.cards) c.script = handlers(c.name, {"openCard", "closeCard"});
        }
        return p;
    }

    testsupport::TempDir dir;
    pb::project tour, other;
    std::map<std::pair<std::string, std::string>, std::string> extras;
    std::map<std::string, std::string> own;
    std::size_t logged = 0;
};

} // namespace cardtest
