#include "tests/shell/shellfixture.h"

#include "platform/memory.h"
#include "platform/windows.h"
#include "state/mainglobals.h"
#include "shell/offscreen.h"
#include "appshell/startup.h"
#include "shell/windowlist.h"
#include "shell/project.h"
#include "storage/objects_standin.h"
#include "tests/support/headlessdesktop.h"
#include "tests/support/projectbuilder.h"

namespace shelltest {

void Shell::SetUp() { host = testsupport::opendesktop(); }

void Shell::TearDown() {
    setoffscreenfaultfortesting({});
    standinworld::clear();
    releaseglobals();
    testsupport::closedesktop(host);
}

void Shell::prepare() { prepareglobals(0, nullptr); }

int Shell::start() {
    static char program[] = "velmoraplayer";
    // Static, so that the argument pointers stay valid after start returns.
    static char* argv[] = {program, nullptr};
    return startplayer(1, argv);
}

WindowRef Shell::openwindow() {
    standinworld::reset();
    Rect bounds{60, 40, 300, 400};
    WindowRef window = 0;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window), noErr);
    SetWindowKind(window, 114);
    putwindowref(standinworld::window(), window);
    mainglobals.curwind.window = window;
    ShowWindow(window);
    SelectWindow(window);
    return window;
}

void writeproject(const std::filesystem::path& path) {
    namespace pb = projectbuilder;
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Demo";
    w.backs = {{200, "", "", {}}};
    w.cards = {{300, "", "", 0, {}, {}}};
    p.windows = {w};
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_EQ(pb::write(path, p), noErr);
}

void closeprojects() {
    while (mainglobals.windcount > 0) dumpcurrent();
}

std::basic_string<unsigned char> pstring(const std::string& text) {
    std::basic_string<unsigned char> p(1, static_cast<unsigned char>(std::min<std::size_t>(text.size(), 255)));
    // p[0] is already cut to 255, so a text of 300 characters gives a length byte of 255 and 255
    // characters.
    p.append(text.begin(), text.begin() + p[0]);
    return p;
}

std::string text(Handle h) {
    if (!h) return {};
    return std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
}

} // namespace shelltest
