// What running handlers headless needs between runs, shared by the Velscript
// test runner and the script fuzz target: clearing the run state, and an
// empty private folder to run in.
#pragma once

#include "foundation/eventqueue.h"
#include "foundation/fred.h"
#include "foundation/numformat.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "script/context.h"
#include "state/mainglobals.h"
#include "shell/project.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace scriptrun {

// Clears the global variables, the recorded error, the level, loop and
// expression stacks, the message box, the number format and the delimiters,
// so that the next run starts as the first one did.
inline void resetrun() {
    int n = int(GetHandleSize(interp().variables.globals) / Size(sizeof(varentry)));
    for (int i = 0; i < n; ++i) {
        varentry e = derefas<varentry>(interp().variables.globals)[i];
        if (e.name) DisposeHandle(e.name);
        killfred(e.value);
    }
    SetHandleSize(interp().variables.globals, 0);
    interp().errors.offset = -1;
    interp().stacks.trydepth = 0;
    clearuserabort();
    interp().messages.leveltop = -1;
    interp().stacks.repeattop = -1;
    interp().stacks.switchtop = -1;
    interp().stacks.exprdepth = -1;
    SetHandleSize(mainglobals.msgtext, 0);
    initformat();
    mainglobals.itemdel = ',';
    mainglobals.linedel = '\r';
    mainglobals.worddel = ' ';
    mainglobals.localdelims = 1;
    mainglobals.lockmessages = 0;
    mainglobals.explicitvars = 0;
    setrandomseed(1);
}

// Closes the windows a run opened: every window but the first.
inline void closeopened() {
    while (mainglobals.windcount > 1) {
        mainglobals.curwind = derefas<windloc>(mainglobals.windlist)[mainglobals.windcount - 1];
        dumpcurrent();
    }
    if (mainglobals.windcount == 1) mainglobals.curwind = derefas<windloc>(mainglobals.windlist)[0];
}

// An empty private folder, the current folder while it lives; removed with
// what was left in it.
class tempfolder {
public:
    tempfolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velscript-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        path_ = pattern;
        std::error_code ec;
        home_ = std::filesystem::current_path(ec);
        std::filesystem::current_path(path_, ec);
    }
    ~tempfolder() {
        std::error_code ec;
        if (path_.empty()) return;
        if (!home_.empty()) std::filesystem::current_path(home_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    tempfolder(const tempfolder&) = delete;
    tempfolder& operator=(const tempfolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Removes everything in the folder.
    void empty() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

private:
    std::filesystem::path path_;
    std::filesystem::path home_;
};

} // namespace scriptrun
