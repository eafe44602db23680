// Calling resident externals from a function call, and unloading one that
// asks to go.
#include "externals/xrtn.h"

#include "externals/xlookup.h"
#include "externals/xmodules.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "script/eval.h"
#include "script/operands.h"
#include "state/mainglobals.h"

#include <cstring>

namespace {

// The argument values of a call, released on every path.
class argvalues {
public:
    argvalues() : h_(NewHandle(0)) {}
    ~argvalues() {
        if (!h_) return;
        // The handle is dereferenced anew on each turn, so no pointer into it is kept across
        // disposfred.
        for (Size i = 0; i < count(); ++i) disposfred(derefas<fred>(h_) + i);
        DisposeHandle(h_);
    }
    // A copy would dispose the same values and handle a second time.
    argvalues(const argvalues&) = delete;
    argvalues& operator=(const argvalues&) = delete;
    bool ok() const { return bool(h_); }
    Size count() const { return h_ ? GetHandleSize(h_) / Size(sizeof(fred)) : 0; }
    Handle handle() const { return h_; }
    // Copies the bytes of v to the end of the block. On success its contents belong to the list;
    // on failure they stay with the caller, who must dispose them.
    SInt16 append(const fred& v) {
        if (PtrAndHand(&v, h_, Size(sizeof v)) != noErr) return errnomemory;
        return 0;
    }

private:
    Handle h_;
};

} // namespace

OSErr callxtn(const xentry& e, hier* path, atom* message, const UInt8* text, Handle vars, fred* value) {
    *value = fred{};
    if (SInt16 err = textonewfred("", value)) return err;
    // An external without loaded code is not an error: the value stays the empty text set above.
    if (!e.code || !e.entry) return 0;
    argvalues args;
    if (!args.ok()) return errnomemory;
    atom* a = message + 2;
    // Each turn reads one argument, and every one after the first needs a comma before it. For
    // (1,2) the first turn reads 1, the second steps over the comma and reads 2, and the right
    // parenthesis ends the loop.
    for (bool first = true; a->token != tkrightparen && !atend(a->token); first = false) {
        if (!first) {
            if (a->token != tkcomma) return errsyntax;
            ++a;
        }
        fred v{};
        SInt32 used = 0;
        if (OSErr err = expression(path, a, text, vars, &used, &v)) return err;
        if (SInt16 err = copyfred(&v)) {
            disposfred(&v);
            return err;
        }
        if (SInt16 err = args.append(v)) {
            disposfred(&v);
            return err;
        }
        // Moves past the atoms the expression took, to the comma or parenthesis after it.
        a += used;
    }
    VLXRtnBlock block{};
    block.kind = e.kind;
    block.argcount = UInt32(args.count());
    block.args = args.handle().id;
    block.vars = vars.id;
    block.value = value;
    block.hierarchy = path;
    block.code = e.code;
    block.project = e.project;
    block.procs = nativeprocs;
    const WindowRef window = mainglobals.curwind.window;
    if (window && IsValidWindowPtr(window)) SetPortWindowPort(window);
    ++mainglobals.inexternal;
    reinterpret_cast<VLXRtnEntry>(e.entry)(&block);
    --mainglobals.inexternal;
    // The external may have changed the port or closed the window, so the window is tested again
    // before its port is restored.
    if (window && IsValidWindowPtr(window)) SetPortWindowPort(window);
    // The counter is already lowered, so an outermost call unloads at once; one nested in another
    // external still finds it above 0 and is queued. The entry e may be erased here and is not
    // read afterwards.
    if (block.flags & VL_XRTN_UNLOAD) killcode(block);
    return 0;
}

void killcode(const VLXRtnBlock& block) {
    auto* project = static_cast<starfile*>(block.project);
    xlist* list = xlistof(project);
    // Entries that are not loaded have no code address, so a null one must not be searched for.
    if (!list || !block.code) return;
    auto away = [](const xentry& e) {
        if (mainglobals.inexternal) {
            (void)condemnaway(e);  // told and unregistered now, unloaded at the idle pass
            return;
        }
        (void)sendxrtneventoxrtn(WindowRef(), 2030, nullptr, e.code);
        // Follows the notice, which is delivered through a registration; the code itself is
        // released last.
        killxrtnevents(e.project, e.code);
        xrelease(e);
    };
    for (auto it = list->entries.begin(); it != list->entries.end(); ++it)
        if (it->code == block.code) {
            // Copied because erasing destroys the entry, and erased before the notice runs
            // external code that could change the list.
            const xentry gone = *it;
            list->entries.erase(it);
            --loadedexternals;
            away(gone);
            break;
        }
    for (auto it = list->bundles.begin(); it != list->bundles.end(); ++it)
        if (it->entry.code == block.code) {
            const xentry gone = it->entry;
            list->bundles.erase(it);
            --loadedexternals;
            away(gone);
            break;
        }
}
