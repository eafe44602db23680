// Dialogs that scripts build from dialog resources, on hostile bytes: the
// first byte splits the rest into a 'DLOG' and a 'DITL' resource of a fork;
// the dialog is preloaded from them, its item variables are given the text
// that follows as descriptions, setDialogItem reads words of it, and the
// dialog is displayed (no input comes: it answers at once) and disposed. No
// crash, no leak, no sanitizer report.
#include "commands/syscom.h"
#include "commands/sysfun.h"
#include "files/dialogs.h"
#include "foundation/atom.h"
#include "foundation/fred.h"
#include "foundation/numformat.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/resourcefork.h"
#include "platform/resources.h"
#include "script/chunks.h"
#include "script/context.h"
#include "script/eval.h"
#include "script/keywords.h"
#include "script/level.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "tests/support/headlessdesktop.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct World {
    std::unique_ptr<velhost::HeadlessHost> host = testsupport::opendesktop();
    World() {
        initmainglobaldefaults();
        mainglobals.stacklimit = 256u << 10;
        for (Handle* h : {&mainglobals.result, &mainglobals.msgtext, &mainglobals.numberformat,
                          &interp().variables.globals, &interp().messages.levels})
            *h = NewHandle(0);
        mainglobals.tokenhash = Handle();
        (void)hashtokens();
        SetHandleSize(interp().messages.levels, Size(interp().messages.levelcap) * Size(sizeof(level)));
        interp().stacks.exprstack = NewPtrClear(Size(exprstackentries * sizeof(exprentry)));
        // Held here too, where the leak check looks for pointers.
        exprstack = interp().stacks.exprstack;
        initformat();
        choosechunkmode();
    }
    Ptr exprstack{};
};

// Runs one statement (as a command, or evaluates it when it begins with "dialog").
void run(const std::string& source, Handle vars) {
    const std::string stop = source + "\r" + std::string(1, '\0');
    Handle text{}, atoms = NewHandle(16 * sizeof(atom));
    if (PtrToHand(stop.data(), &text, Size(stop.size())) == noErr && atomize(text, atoms, nullptr) == 0) {
        atom* a = derefas<atom>(atoms);
        if (a[0].token == tkdialog) {
            SInt32 count = 0;
            fred value{};
            if (fundialog(nullptr, a, deref(text), vars, &count, &value) == 0) disposfred(&value);
        } else {
            (void)syscom(nullptr, a, deref(text), vars);  // any status: the dialog only must not fault
        }
    }
    DisposeHandle(atoms);
    DisposeHandle(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size < 3 || size > 8192) return 0;
    const std::size_t dlogsize = std::min<std::size_t>(data[0], size - 2);
    const std::size_t ditlsize = std::min<std::size_t>(data[1] * 4u, size - 2 - dlogsize);
    const std::uint8_t* p = data + 2;
    ResourceForkContents fork;
    ResourceItem d, l;
    d.type = FOUR_CHAR_CODE("DLOG");
    d.id = 500;
    d.data.assign(p, p + dlogsize);
    l.type = FOUR_CHAR_CODE("DITL");
    l.id = 500;
    const std::uint8_t* q = p + d.data.size();
    l.data.assign(q, q + ditlsize);
    fork.items = {d, l};
    std::vector<UInt8> bytes;
    if (WriteResourceFork(fork, bytes) != noErr) return 0;
    const SInt16 file = OpenResFileFromBytes(bytes, fsRdPerm);
    if (file <= 0) return 0;
    // The rest: descriptions and words, one a line.
    const std::uint8_t* rest = q + ditlsize;
    std::vector<std::string> lines(1);
    for (const std::uint8_t* r = rest; r < data + size; ++r) {
        if (*r == '\n' || *r == '\r') lines.emplace_back();
        else if (*r) lines.back().push_back(char(*r));
    }
    Handle vars = NewHandle(0);
    run("put dialog(preload, 500) into d", vars);
    for (std::size_t i = 0; i < lines.size() && i < 24; ++i) {
        const std::string& line = lines[i];
        if (i % 2 == 0) {
            varentry e;
            Str255 name;
            name[0] = UInt8(std::snprintf(reinterpret_cast<char*>(name + 1), 254, "item%d", int(i / 2 + 1)));
            if (lowcreate(name, &e) == 0 && addvars(vars, &e) == 0) {
                Str255 s;
                s[0] = UInt8(std::min<std::size_t>(line.size(), 255));
                std::memcpy(s + 1, line.data(), s[0]);
                (void)stringtofred(s, heldfred(e.value));  // short of memory the item stays empty
            }
        } else {
            run("setDialogItem " + std::to_string(i / 2 + 1) + " " + line, vars);
        }
    }
    run("put dialog(display, d) into r", vars);
    run("put dialog(view, d) into r", vars);
    run("put dialog(dispose, d) into r", vars);
    forgetdialogvars(vars);
    checkdialogs();
    dumpvars(vars);
    CloseResFile(file);
    return 0;
}
