// Navigation Services: the choosers, their two backends (our chooser window
// and the scripted queue) and the reply.
#include "platform/navigation.h"

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/eventhandlers.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/slottable.h"
#include "platform/textedit.h"
#include "platform/textutils.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Runs the dialogs that ask for a file, a folder, a volume or a name to save under, and hands back
// what was chosen. The create calls store a Chooser under a reference; NavDialogRun then lets the
// scripted queue or the window settle the question, calling the caller's event procedure before
// and after. Both ways end in answer or cancel, which set the action and the reply that
// NavDialogGetReply copies out. State is shared by the whole program, and current points at the
// browser whose window is up. A reply must be read before its dialog is disposed of.
enum class Kind { getfile, choosefolder, choosevolume, putfile };

// One dialog from its creation to its disposal. The options are the dialog's own copy; action and
// reply belong to the latest run and are cleared when the next begins; window is set only while
// runchooser has the window up.
struct Chooser {
    Kind kind = Kind::getfile;
    NavDialogCreationOptions options;
    std::vector<OSType> types;
    NavEventProcPtr eventproc = nullptr;
    NavObjectFilterProcPtr filter = nullptr;
    void* userdata = nullptr;
    OSType filetype = 0, filecreator = 0;
    NavUserAction action = kNavUserActionNone;
    NavReplyRecord reply;
    bool extensionhidden = false;
    WindowRef window;
};

// What the dialogs share. Answers are taken from the front of the queue, one a run; asked keeps
// the latest questions, oldest first; lastfolder is where the next chooser starts when its options
// name no usable folder.
struct State {
    slots::IdTable<NavDialogRef, std::unique_ptr<Chooser>> choosers{0x6C001};
    velnav::Backend backend = velnav::Backend::scripted;
    std::deque<std::string> answers;
    std::vector<velnav::Question> asked;
    std::string lastfolder;
};

// Made at the first call and never freed, so it can still be used while static objects are
// destroyed at exit.
State& state() {
    static State* s = new State;
    return *s;
}

// The pointer holds only until the dialog is disposed of. Caller's procedures can do that, so look
// the reference up again after calling one.
Chooser* find(NavDialogRef d) {
    auto* p = state().choosers.find(d);
    return p ? p->get() : nullptr;
}

const char* kindname(Kind k) {
    switch (k) {
    case Kind::getfile: return "getfile";
    case Kind::choosefolder: return "choosefolder";
    case Kind::choosevolume: return "choosevolume";
    case Kind::putfile: return "putfile";
    }
    return "";
}

// Copies the options, so the caller may change or drop its own afterwards; null options leave the
// defaults. The event procedure, the filter and the user data are kept as pointers and must stay
// usable as long as the dialog can run.
OSStatus create(Kind kind, const NavDialogCreationOptions* options, NavEventProcPtr eventproc,
                NavObjectFilterProcPtr filter, void* userdata, NavDialogRef* out) {
    if (!out) return paramErr;
    auto c = std::make_unique<Chooser>();
    c->kind = kind;
    if (options) c->options = *options;
    c->eventproc = eventproc;
    c->filter = filter;
    c->userdata = userdata;
    *out = state().choosers.add(std::move(c));
    return *out ? OSStatus(noErr) : OSStatus(memFullErr);
}

// Tries the options' folder, then the folder of the last choice, then HOME, then the root. The
// first two must still be directories; the error code makes a failed check count as no instead of
// throwing.
std::string startfolder(const Chooser& c) {
    std::error_code ec;
    if (!c.options.defaultLocation.empty() && fs::is_directory(c.options.defaultLocation, ec))
        return c.options.defaultLocation;
    if (!state().lastfolder.empty() && fs::is_directory(state().lastfolder, ec)) return state().lastfolder;
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

bool makeref(const std::string& path, FSRef& ref) {
    Boolean folder = false;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &folder) == noErr;
}

// Joins the first four bytes of the Finder information, the first one highest: 54 45 58 54 gives
// 0x54455854, 'TEXT'. A file whose information cannot be read has type 0, so it passes a type list
// only if 0 is in it.
OSType filetypeof(const std::string& path) {
    FSRef ref;
    if (!makeref(path, ref)) return 0;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr) return 0;
    return OSType(info.finderInfo[0]) << 24 | OSType(info.finderInfo[1]) << 16 | OSType(info.finderInfo[2]) << 8 |
           OSType(info.finderInfo[3]);
}

// Fills the reply with one chosen path (for put file: the folder and the name).
bool answer(Chooser& c, const std::string& path) {
    // Built aside and moved into the chooser only at the end, so a path that cannot be made into a
    // reference leaves the reply and the action as they were.
    NavReplyRecord r;
    std::error_code ec;
    if (c.kind == Kind::putfile) {
        const fs::path p(path);
        const std::string folder = p.parent_path().string();
        // "/tmp/a.txt" gives the folder "/tmp" and the name "a.txt". The reference is to the
        // folder, since the file itself need not exist yet; a bare name has no parent and goes to
        // the root.
        if (!makeref(folder.empty() ? "/" : folder, r.selection)) return false;
        r.saveFileName = p.filename().string();
        // Looked up now, before the caller writes anything: afterwards the file would exist in
        // either case.
        r.replacing = fs::exists(p, ec);
        r.saveFileExtensionHidden = c.extensionhidden;
        state().lastfolder = folder;
    } else {
        if (!makeref(path, r.selection)) return false;
        // The parent is remembered even when a folder was chosen, so the next chooser opens where
        // that folder is listed: "/home/a/b" leaves "/home/a".
        state().lastfolder = fs::path(path).parent_path().string();
    }
    r.selections.push_back(r.selection);
    r.validRecord = true;
    c.reply = std::move(r);
    c.action = c.kind == Kind::putfile ? kNavUserActionSaveAs
               : c.kind == Kind::getfile ? kNavUserActionOpen
                                         : kNavUserActionChoose;
    return true;
}

// Puts a fresh reply in place, so that nothing of a choice can be read after a cancel.
void cancel(Chooser& c) {
    c.reply = NavReplyRecord{};
    c.action = kNavUserActionCancel;
}

// ---- the scripted backend --------------------------------------------------------------------

void runscripted(Chooser& c) {
    State& s = state();
    velnav::Question q;
    q.kind = kindname(c.kind);
    q.message = c.options.message;
    q.location = c.options.defaultLocation;
    q.types = c.types;
    q.savename = c.options.saveFileName;
    // Keeps the record at 100 questions at most by dropping the oldest.
    if (s.asked.size() >= 100) s.asked.erase(s.asked.begin());
    s.asked.push_back(std::move(q));
    // The question is already recorded by now, so a dialog that finds no answer waiting still
    // shows up among those asked.
    if (s.answers.empty()) return cancel(c);
    const std::string path = s.answers.front();
    s.answers.pop_front();
    // An empty answer stands for the user's cancel, and a path that answer refuses ends as a
    // cancel too. Either way the answer is used up.
    if (path.empty() || !answer(c, path)) cancel(c);
}

// ---- our chooser window ----------------------------------------------------------------------

enum : DialogItemIndex {
    // Each number is one more than the item's index in the vector chooseritems builds; change the
    // two together.
    itemAction = 1, itemCancel = 2, itemList = 3, itemMessage = 4, itemUp = 5, itemFolder = 6, itemName = 7,
};

// A name within the browser's folder, or for volumes the whole mount point, which act then uses as
// the path without joining it to a folder.
struct Entry {
    std::string name;  // UTF-8
    bool folder = false;
};

// The working state of one window, living on runchooser's stack. Row n of the list shows
// entries[n], so the two must be refilled together, as fill does.
struct Browser {
    Chooser* chooser = nullptr;
    DialogRef dialog;
    ListHandle list = 0;
    std::string folder;
    std::vector<Entry> entries;
    bool doubleclick = false;
    std::string typed;  // what type-select has gathered (Mac Roman)
    UInt32 lasttyped = 0;
};

// The innermost browser running, null when there is none. The draw procedure and the event filter
// are given no user data and find their browser here.
Browser* current = nullptr;

// Converts for display only. Characters Mac Roman lacks become '?', so paths must be built from
// the UTF-8 name and never from this text.
std::string shown(const std::string& utf8) {
    std::string mac;
    Utf8ToMacRoman(utf8, mac, '?');
    return mac;
}

// Decides whether an entry gets a row. The type list holds back files only, so folders can still
// be opened on the way to a file. The caller's filter is asked last, and only about entries that
// passed the checks before it.
bool offered(const Chooser& c, const fs::path& path, bool folder) {
    if (c.kind == Kind::choosefolder && !folder) return false;
    if (!folder && c.kind == Kind::getfile && !c.types.empty() &&
        std::find(c.types.begin(), c.types.end(), filetypeof(path.string())) == c.types.end())
        return false;
    if (c.filter) {
        FSRef ref;
        if (!makeref(path.string(), ref)) return false;
        AEDesc item{typeFSRef, Handle()};
        if (PtrToHand(&ref, &item.dataHandle, sizeof ref) != noErr) return false;
        NavFileOrFolderInfo info;
        info.isFolder = folder;
        const bool shown = c.filter(&item, &info, c.userdata, kNavFilteringBrowserList);
        // The handle was made for this one call, so the filter must copy the reference if it wants
        // to keep it.
        DisposeHandle(item.dataHandle);
        return shown;
    }
    return true;
}

// Reads the folder or the volumes anew and rebuilds the list from them. Call it after each change
// of the browser's folder; until then the rows still belong to the old one. The new rows start
// with none selected.
void fill(Browser& b) {
    b.entries.clear();
    const Chooser& c = *b.chooser;
    std::error_code ec;
    if (c.kind == Kind::choosevolume) {
        for (const FSMountedVolume& v : FSMountedVolumes()) b.entries.push_back({v.mountpoint, true});
    } else {
        // With the error code, a folder that cannot be opened gives an empty list and no
        // exception.
        for (const fs::directory_entry& e : fs::directory_iterator(b.folder, ec)) {
            const std::string name = e.path().filename().string();
            if (name.empty() || (name[0] == '.' && !(c.options.optionFlags & kNavAllowInvisibleFiles))) continue;
            const bool folder = e.is_directory(ec);
            if (offered(c, e.path(), folder)) b.entries.push_back({name, folder});
        }
        // Compares bytes, so capitals come before small letters: "Zoo" is listed ahead of "apple".
        std::sort(b.entries.begin(), b.entries.end(), [](const Entry& x, const Entry& y) { return x.name < y.name; });
    }
    // A count of 0 deletes all the rows, not none; the new ones then number from 0 in step with
    // the entries.
    LDelRow(0, 0, b.list);
    LAddRow(SInt32(b.entries.size()), 0, b.list);
    for (std::size_t i = 0; i < b.entries.size(); ++i) {
        // The slash marks a folder for the eye only and is not part of the entry's name. A mount
        // point is a path already and gets none.
        const std::string text = shown(b.entries[i].name) + (b.entries[i].folder && c.kind != Kind::choosevolume ? "/" : "");
        LSetCell(text.data(), SInt16(std::min<std::size_t>(text.size(), 255)), Cell{SInt32(i), 0}, b.list);
    }
    SetDialogItemString(b.dialog, itemFolder, shown(c.kind == Kind::choosevolume ? std::string("Volumes") : b.folder));
    InvalWindowRect(GetDialogWindow(b.dialog), GetWindowPortBounds(GetDialogWindow(b.dialog), nullptr));
}

void drawlist(DialogRef, DialogItemIndex) {
    if (!current) return;
    Rect view;
    GetListViewBounds(current->list, &view);
    // The frame goes one pixel outside the view, so that the cells do not draw over it.
    InsetRect(&view, -1, -1);
    FrameRect(&view);
    LUpdate(nullptr, current->list);
}

// Keys typed closer together than this go on the same type-select.
constexpr UInt32 typeselectticks = 90;

// The match of type-select: the row's text begins with the typed text, case aside.
SInt16 beginswith(const void* row, const void* typed, SInt16 rowlength, SInt16 typedlength) {
    // The list search takes 0 for a match and 1 for none. A row shorter than the typed text cannot
    // begin with it.
    if (typedlength <= 0 || rowlength < typedlength) return 1;
    Str255 a, b;
    // Cuts the row to the typed length, so that comparing for equality tests the beginning: "mo"
    // is held against the first two letters of "Movies".
    a[0] = b[0] = UInt8(std::min<SInt16>(typedlength, 255));
    std::memcpy(a + 1, row, a[0]);
    std::memcpy(b + 1, typed, b[0]);
    // Case is ignored but accents count, so "e" does not find a name that begins with an accented
    // e.
    return EqualString(a, b, false, true) ? 0 : 1;
}

// Type-select, as desktop file dialogs have it: the letters typed move the
// selection to the first name that begins with them. False for a key that
// is not a letter of a name (it goes on to the dialog).
bool typeselect(Browser& b, UInt8 c) {
    // Control codes such as Return, Escape and the arrow keys, and the forward delete (127), are
    // left to the dialog.
    if (c < 32 || c == 127) return false;
    const UInt32 now = TickCount();
    // A tick is a sixtieth of a second, so the pause is 1.5 seconds: "m" then "o" at once looks
    // for "mo", but after a longer wait for "o". The unsigned difference stays right when the tick
    // count wraps. At 255 characters the text starts over, as a Pascal string holds no more.
    if (now - b.lasttyped > typeselectticks || b.typed.size() >= 255) b.typed.clear();
    b.typed.push_back(char(c));
    b.lasttyped = now;
    Cell found{0, 0};
    // A text that matches nothing still uses up the key and leaves the selection where it was.
    if (!LSearch(b.typed.data(), SInt16(b.typed.size()), beginswith, &found, b.list)) return true;
    Cell cell{0, 0};
    // LGetSelect moves the cell on to the next selected row, and the step past it keeps the search
    // going until none is left.
    while (LGetSelect(true, &cell, b.list)) {
        LSetSelect(false, cell, b.list);
        ++cell.v;
    }
    LSetSelect(true, found, b.list);
    LAutoScroll(b.list);
    return true;
}

// The mouse wheel over the chooser scrolls its list a row a step, as the
// player's other lists do (5 with the option key, 10 with the command key,
// 20 with both).
OSStatus browserwheel(EventHandlerCallRef, EventRef event, void* data) {
    Browser& b = *static_cast<Browser*>(data);
    const auto [axis, delta, modifiers] = velhandlers::wheelof(event, kEventMouseWheelAxisY);
    // Leaves sideways and empty wheel movements to other handlers.
    if (axis != kEventMouseWheelAxisY || delta == 0) return eventNotHandledErr;
    const bool option = modifiers & optionKey, command = modifiers & cmdKey;
    const SInt32 step = option && command ? 20 : command ? 10 : option ? 5 : 1;
    PortGuard guard(GetDialogPort(b.dialog));
    // A positive delta goes back towards the first row, hence the minus sign.
    LScroll(0, delta > 0 ? -step : step, b.list);
    return noErr;
}

// Sees each event before ModalDialog acts on it. Returning true ends the wait with *item as the
// item hit; returning false lets the dialog handle the event, as changed here.
Boolean browserfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    if (!current) return false;
    Chooser& c = *current->chooser;
    if (c.eventproc && event->what != nullEvent) {
        // The caller's event procedure sees the plain events first (it may
        // draw the windows behind on their update events).
        NavCBRec cb;
        cb.window = GetDialogWindow(dialog);
        cb.event = event;
        c.eventproc(kNavCBEvent, &cb, c.userdata);
    }
    // A save chooser's keys go to the name it asks for.
    if ((event->what == keyDown || event->what == autoKey) && !(event->modifiers & cmdKey) &&
        c.kind != Kind::putfile) {
        PortGuard guard(GetDialogPort(dialog));
        // A key that type-select took is turned into a null event, so that the dialog does not act
        // on it a second time.
        if (typeselect(*current, UInt8(event->message & 0xFF))) event->what = nullEvent;
        return false;
    }
    if (event->what != mouseDown) return false;
    Point local = event->where;
    {
        // GlobalToLocal converts for the current port, so the dialog's port has to be set while it
        // runs.
        PortGuard guard(GetDialogPort(dialog));
        GlobalToLocal(&local);
    }
    Rect view;
    GetListViewBounds(current->list, &view);
    // Clicks on the scroll bar, which lies just outside the view, must reach LClick too.
    view.right = SInt16(view.right + 16);  // the scroll bar
    if (!PtInRect(local, &view)) return false;
    PortGuard guard(GetDialogPort(dialog));
    // ModalDialog reports only the item number, so whether it was a double click is kept here for
    // runchooser's loop and for act.
    current->doubleclick = LClick(local, event->modifiers, current->list);
    *item = itemList;
    return true;
}

// The selected entry, or -1.
int selected(const Browser& b) {
    // The list allows one selected row, so the first one found is the selection.
    Cell cell{0, 0};
    return LGetSelect(true, &cell, b.list) ? int(cell.v) : -1;
}

// Tells why a name cannot be saved under, and waits for the user to read it.
void refuse(const std::string& message, const std::string& explanation) {
    AlertStdAlertParamRec p;
    p.movable = true;
    SInt16 hit = 0;
    (void)StandardAlert(kAlertStopAlert, message, explanation, &p, &hit);  // nothing to choose: it only tells
}

// Whether the typed name (Mac Roman) may be saved under in the folder: a
// name the paths of scripts cannot hold, or a folder's, is refused with the
// reason; an existing file is replaced only when the user says so (Cancel,
// the default, keeps the chooser up).
bool maysave(const Browser& b, const std::string& typed) {
    if (typed.empty()) {
        refuse("The file needs a name.", "Type the name to save it under.");
        return false;
    }
    if (typed.find_first_of("/:") != std::string::npos) {
        refuse("The name \"" + typed + "\" can't be used.", "A file's name may not contain \"/\" or \":\".");
        return false;
    }
    // The field holds Mac Roman and the file system takes UTF-8, so the name is converted before
    // it is joined to the folder.
    const fs::path target = fs::path(b.folder) / MacRomanToUtf8(typed);
    std::error_code ec;
    // Looks at the name itself without following a symbolic link, so a link whose target is gone
    // still counts as an existing file and brings up the question.
    const fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status)) return true;
    if (fs::is_directory(status)) {
        refuse("\"" + typed + "\" is a folder.", "Choose another name, or open the folder to save in it.");
        return false;
    }
    AlertStdAlertParamRec p;
    p.movable = true;
    p.defaultText = "Replace";
    p.cancelText = "Cancel";
    // Cancel is both the default and the cancel button, so Return or Escape never replaces a file.
    // The "Replace" text labels the OK button, the one compared with at the end.
    p.defaultButton = kAlertStdAlertCancelButton;
    p.cancelButton = kAlertStdAlertCancelButton;
    SInt16 hit = 0;
    // The root has no last name, so it is shown as "/".
    const std::string folder = shown(fs::path(b.folder).filename().string());
    // When the alert cannot be shown nobody has agreed to anything, and that counts as a no.
    if (StandardAlert(kAlertCautionAlert, "\"" + typed + "\" already exists. Do you want to replace it?",
                      "A file of that name is already in \"" + (folder.empty() ? std::string("/") : folder) +
                          "\". Replacing it writes over what it holds.",
                      &p, &hit) != noErr)
        return false;
    return hit == kAlertStdAlertOKButton;
}

// Acts on the selection as the action button does; true when the chooser is done.
bool act(Browser& b) {
    Chooser& c = *b.chooser;
    const int row = selected(b);
    // The row is checked against the entries before it is used as an index; no selection leaves e
    // null.
    const Entry* e = row >= 0 && std::size_t(row) < b.entries.size() ? &b.entries[std::size_t(row)] : nullptr;
    const std::string path = e ? (c.kind == Kind::choosevolume ? e->name : (fs::path(b.folder) / e->name).string()) : "";
    switch (c.kind) {
    case Kind::getfile:
        if (!e) return false;
        // Opening a folder goes into it and keeps the chooser up; only a file ends it. If answer
        // fails, the chooser also stays up.
        if (e->folder) {
            b.folder = path;
            fill(b);
            return false;
        }
        return answer(c, path);
    case Kind::choosefolder:
        // With no row selected, the folder being looked at is itself the choice.
        return answer(c, e ? path : b.folder);
    case Kind::choosevolume:
        return e && answer(c, path);
    case Kind::putfile: {
        // Only a double click goes into a folder here. The Save button with a folder merely
        // selected saves into the folder on show, under the typed name.
        if (e && e->folder && b.doubleclick) {
            b.folder = path;
            fill(b);
            return false;
        }
        const std::string typed = GetDialogItemString(b.dialog, itemName);
        if (!maysave(b, typed)) return false;
        return answer(c, (fs::path(b.folder) / MacRomanToUtf8(typed)).string());
    }
    }
    return false;
}

// The chooser's layout with a message of one line: its window's height, the
// message's box, and the view of the list of items.
constexpr SInt16 chooserheight = 376, chooserwidth = 456;
// The fields are top, left, bottom, right: the message's box is 20 high and 424 wide. The view
// ends at 406 to leave 16 for the scroll bar inside the list item's right edge at 424.
constexpr Rect messagebox{10, 16, 30, 440}, listview{86, 18, 318, 406};

// The height of the message's lines as its box wraps them in a new dialog's port.
SInt16 messageheight(const std::string& message) {
    SInt16 height = 0;
    TETextBoxLines(message.data(), SInt32(message.size()), SInt16(messagebox.right - messagebox.left), &height);
    return height;
}

// The message as the chooser shows it, whole when the screen has room for
// its lines, else with its middle cut to an ellipsis until it fits; *extra is
// what its box grows by below its one-line height.
std::string fittedmessage(const std::string& message, SInt16* extra) {
    Rect screen{};
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    // The title bar and the frame take a little more than a line's height.
    const int room = std::max(0, screen.bottom - screen.top - chooserheight - 32);
    // What a text needs beyond its box from 10 to 30: a height of 44 gives 10 + 44 - 30 = 24, and
    // up to 20 gives 0.
    auto grows = [](const std::string& text) {
        return std::max(0, messagebox.top + messageheight(text) - messagebox.bottom);
    };
    std::string shown = message;
    int grow = grows(shown);
    if (grow > room) {
        // The most characters kept, half from each end, with which it fits.
        auto cut = [&](std::size_t keep) {
            // An odd character goes to the front: keeping 5 takes the first 3 and the last 2. The
            // byte between them is the ellipsis in Mac Roman.
            return message.substr(0, keep - keep / 2) + '\xC9' + message.substr(message.size() - keep / 2);
        };
        // Halves the gap between a count taken to fit and one known not to, until they are
        // neighbours. The whole message has just failed, and 0 leaves the ellipsis alone.
        std::size_t fits = 0, fails = message.size();
        while (fails - fits > 1) {
            const std::size_t keep = fits + (fails - fits) / 2;
            (grows(cut(keep)) <= room ? fits : fails) = keep;
        }
        shown = cut(fits);
        grow = grows(shown);
    }
    *extra = SInt16(grow);
    return shown;
}

std::vector<veldialogs::ItemTemplate> chooseritems(const Chooser& c, const std::string& message, SInt16 extra) {
    // Takes left, top, right, bottom, while Rect starts with the top, and moves the item down by
    // extra.
    auto r = [extra](int left, int top, int right, int bottom) {
        return Rect{SInt16(top + extra), SInt16(left), SInt16(bottom + extra), SInt16(right)};
    };
    const bool put = c.kind == Kind::putfile;
    const char* action = put ? "Save" : c.kind == Kind::getfile ? "Open" : "Choose";
    std::vector<veldialogs::ItemTemplate> items(7);
    items[0] = {r(346, 340, 424, 360), kButtonDialogItem,
                c.options.actionButtonLabel.empty() ? action : c.options.actionButtonLabel, 0};
    items[1] = {r(256, 340, 334, 360), kButtonDialogItem,
                c.options.cancelButtonLabel.empty() ? "Cancel" : c.options.cancelButtonLabel, 0};
    items[2] = {r(16, 84, 424, 320), kUserDialogItem | kItemDisableBit, "", 0};
    // The message's box grows by extra; everything below it moves down.
    items[3] = {messagebox, kStaticTextDialogItem | kItemDisableBit, message, 0};
    items[3].bounds.bottom = SInt16(items[3].bounds.bottom + extra);
    items[4] = {r(16, 36, 72, 56), kButtonDialogItem, "Up", 0};
    items[5] = {r(84, 38, 440, 54), kStaticTextDialogItem | kItemDisableBit, "", 0};
    items[6] = {r(100, 62, 440, 78), kEditTextDialogItem, c.options.saveFileName, 0};
    // The name field is moved far to the right, out of the window, and not left out, so that the
    // item numbers stay the same for each kind. The Up button of a volume chooser is treated
    // likewise below.
    if (!put) {
        items[6].bounds.left = SInt16(items[6].bounds.left + 16384);
        items[6].bounds.right = SInt16(items[6].bounds.right + 16384);
    }
    if (c.kind == Kind::choosevolume) {
        items[4].bounds.left = SInt16(items[4].bounds.left + 16384);
        items[4].bounds.right = SInt16(items[4].bounds.right + 16384);
    }
    return items;
}

void runchooser(Chooser& c) {
    SInt16 extra = 0;
    // Comes first, because extra sets the window's height, the items' places and the list's view
    // alike.
    const std::string message = fittedmessage(c.options.message, &extra);
    Rect bounds{0, 0, SInt16(chooserheight + extra), chooserwidth};
    bounds = veldialogs::positioned(bounds, 0x300A);
    // -1 in both coordinates means the caller gave no place; otherwise the window's top left
    // corner is moved to the one given.
    if (c.options.location.h != -1 || c.options.location.v != -1)
        OffsetRect(&bounds, SInt16(c.options.location.h - bounds.left), SInt16(c.options.location.v - bounds.top));
    // Indexed by Kind, so the titles must stay in the order of its values.
    const char* titles[] = {"Open", "Choose a Folder", "Choose a Volume", "Save"};
    const std::string title = !c.options.windowTitle.empty() ? c.options.windowTitle : titles[int(c.kind)];
    Browser b;
    b.chooser = &c;
    b.dialog = veldialogs::newdialog(kMovableModalWindowClass, bounds, title, chooseritems(c, message, extra));
    if (!b.dialog) return cancel(c);
    WindowRef w = GetDialogWindow(b.dialog);
    c.window = w;
    SetDialogCancelItem(b.dialog, itemCancel);
    SetDialogItem(b.dialog, itemList, kUserDialogItem | kItemDisableBit, drawlist, nullptr);
    Rect view = listview;
    OffsetRect(&view, 0, extra);
    // No rows and one column to begin with; fill adds the rows.
    const ListBounds data{0, 0, 0, 1};
    b.list = LNew(&view, &data, Point{0, 0}, nullptr, w, true, false, false, true);
    if (!b.list) {
        DisposeDialog(b.dialog);
        return cancel(c);
    }
    SetListSelectionFlags(b.list, lOnlyOne);
    b.folder = startfolder(c);
    // The browser that was current is kept and put back at the end, so a chooser run from within
    // another's procedures does not lose the outer one.
    Browser* outer = current;
    // Must be set before fill, whose calls to the caller's filter may come back through
    // NavCustomControl and ask for the current folder.
    current = &b;
    const EventTypeSpec wheel{kEventClassMouse, kEventMouseWheelMoved};
    EventHandlerRef wheelhandler{};
    InstallWindowEventHandler(w, browserwheel, 1, &wheel, &b, &wheelhandler);
    fill(b);
    if (c.kind == Kind::putfile) SelectDialogItemText(b.dialog, itemName, 0, 32767);
    ShowWindow(w);
    SelectWindow(w);
    NavCBRec cb;
    cb.window = w;
    bool done = false;
    while (!done) {
        DialogItemIndex item = 0;
        ModalDialog(browserfilter, &item);
        switch (item) {
        case itemAction:
            done = act(b);
            break;
        case itemList:
            if (b.doubleclick) done = act(b);
            break;
        case itemUp:
            // Going up ends at the root. A path with no parent part gives an empty string, which
            // is turned into "/".
            if (b.folder != "/") {
                b.folder = fs::path(b.folder).parent_path().string();
                if (b.folder.empty()) b.folder = "/";
                fill(b);
            }
            break;
        // No item hit counts as a cancel, so the loop cannot go on forever when ModalDialog
        // returns without one.
        case 0:
        case itemCancel:
            cancel(c);
            done = true;
            break;
        default:
            break;
        }
    }
    // The browser is about to go out of scope: current and the wheel handler both point at it, so
    // they are dealt with before the list and the window are disposed of.
    current = outer;
    RemoveEventHandler(wheelhandler);
    LDispose(b.list);
    DisposeDialog(b.dialog);
    // From here NavDialogGetWindow gives no window, where it would otherwise name one that is
    // gone.
    c.window = WindowRef();
}

} // namespace

UInt32 NavLibraryVersion() { return 0x03108000; }

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions) {
    if (!outOptions) return paramErr;
    *outOptions = NavDialogCreationOptions{};
    return noErr;
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
                                NavEventUPP eventProc, NavPreviewProcPtr, NavObjectFilterUPP filterProc,
                                void* userData, NavDialogRef* outDialog) {
    OSStatus err = create(Kind::getfile, options, eventProc, filterProc, userData, outDialog);
    // The types are copied, so the list may be disposed of once the dialog exists. Without a list,
    // files of any type are offered.
    if (!err && typeList) find(*outDialog)->types = typeList->osTypes;
    return err;
}

OSStatus NavCreateChooseFolderDialog(const NavDialogCreationOptions* options, NavEventUPP eventProc,
                                     NavObjectFilterUPP filterProc, void* userData, NavDialogRef* outDialog) {
    return create(Kind::choosefolder, options, eventProc, filterProc, userData, outDialog);
}

OSStatus NavCreateChooseVolumeDialog(const NavDialogCreationOptions* options, NavEventUPP eventProc,
                                     NavObjectFilterUPP filterProc, void* userData, NavDialogRef* outDialog) {
    return create(Kind::choosevolume, options, eventProc, filterProc, userData, outDialog);
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType fileType, OSType fileCreator,
                                NavEventUPP eventProc, void* userData, NavDialogRef* outDialog) {
    OSStatus err = create(Kind::putfile, options, eventProc, nullptr, userData, outDialog);
    if (!err) {
        Chooser* c = find(*outDialog);
        c->filetype = fileType;
        c->filecreator = fileCreator;
    }
    return err;
}

// Returns noErr for a cancel too; the caller learns of it from the action or from
// NavDialogGetReply. The results of an earlier run are cleared first, so a dialog may be run
// again.
OSStatus NavDialogRun(NavDialogRef dialog) {
    Chooser* c = find(dialog);
    if (!c) return paramErr;
    c->action = kNavUserActionNone;
    c->reply = NavReplyRecord{};
    NavCBRec cb;
    cb.context = dialog;
    // Called before the starting folder is worked out, so a location the procedure sets through
    // NavCustomControl takes effect in this run.
    if (c->eventproc) c->eventproc(kNavCBStart, &cb, c->userdata);
    if (state().backend == velnav::Backend::scripted)
        runscripted(*c);
    else
        runchooser(*c);
    c = find(dialog);  // the event procedure may not dispose of it, but be sure
    if (!c) return noErr;
    cb.userAction = c->action;
    if (c->eventproc) {
        c->eventproc(kNavCBUserAction, &cb, c->userdata);
        // The procedure may have disposed of the dialog during the call before, so it is looked up
        // once more.
        if ((c = find(dialog))) c->eventproc(kNavCBTerminate, &cb, c->userdata);
    }
    return noErr;
}

NavUserAction NavDialogGetUserAction(NavDialogRef dialog) {
    Chooser* c = find(dialog);
    return c ? c->action : kNavUserActionNone;
}

OSStatus NavDialogGetReply(NavDialogRef dialog, NavReplyRecord* outReply) {
    Chooser* c = find(dialog);
    if (!c || !outReply) return paramErr;
    // A known dialog whose reply holds no choice gives userCanceledErr; an unknown one gives
    // paramErr.
    if (!c->reply.validRecord) return userCanceledErr;
    *outReply = c->reply;
    return noErr;
}

OSStatus NavDisposeReply(NavReplyRecord* reply) {
    if (!reply) return paramErr;
    *reply = NavReplyRecord{};
    return noErr;
}

// Destroys the Chooser with its reply. Copies handed out by NavDialogGetReply are not affected.
void NavDialogDispose(NavDialogRef dialog) { state().choosers.remove(dialog); }

WindowRef NavDialogGetWindow(NavDialogRef dialog) {
    Chooser* c = find(dialog);
    return c ? c->window : WindowRef();
}

OSStatus NavDialogSetSaveFileExtensionHidden(NavDialogRef dialog, Boolean hidden) {
    Chooser* c = find(dialog);
    if (!c || c->kind != Kind::putfile) return paramErr;
    // answer copies this into the reply, so a change made after the run does not reach that run's
    // reply.
    c->extensionhidden = hidden;
    return noErr;
}

Boolean NavDialogGetSaveFileExtensionHidden(NavDialogRef dialog) {
    Chooser* c = find(dialog);
    return c && c->extensionhidden;
}

OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms) {
    Chooser* c = find(dialog);
    if (!c || !parms) return paramErr;
    AEDesc* desc = static_cast<AEDesc*>(parms);
    if (selector == kNavCtlSetLocation) {
        const DescType type = desc->descriptorType;
        const Handle data = desc->dataHandle;
        Size size = 0;
        const UInt8* bytes = derefreadsize(data, &size);
        FSRef ref;
        // The size must match exactly before the bytes are copied into the structure; a null or
        // cut short handle ends in paramErr.
        if (type == typeFSRef && bytes && size == Size(sizeof(FSRef))) {
            std::memcpy(&ref, bytes, sizeof ref);
        } else if (type == typeFSS && bytes && size == Size(sizeof(FSSpec))) {
            // A folder's FSSpec (an empty name is the folder its parent ID names).
            FSSpec spec;
            std::memcpy(&spec, bytes, sizeof spec);
            if (FSpMakeFSRef(&spec, &ref) != noErr) return paramErr;
        } else {
            return paramErr;
        }
        UInt8 path[1024];
        if (FSRefMakePath(&ref, path, sizeof path) != noErr) return paramErr;
        c->options.defaultLocation = reinterpret_cast<const char*>(path);
        // When this dialog's window is up the list moves to the new folder at once; otherwise the
        // location waits for the next run.
        if (current && current->chooser == c && fs::is_directory(c->options.defaultLocation)) {
            current->folder = c->options.defaultLocation;
            fill(*current);
        }
        return noErr;
    }
    if (selector == kNavCtlGetLocation) {
        // A dialog that is not on screen answers with the folder it would start in.
        const std::string folder = current && current->chooser == c ? current->folder : startfolder(*c);
        FSRef ref;
        Handle h;
        if (!makeref(folder, ref) || PtrToHand(&ref, &h, sizeof ref) != noErr) return paramErr;
        const AEDesc out{typeFSRef, h};
        // Overwrites the caller's descriptor without reading or disposing of what it held. The new
        // handle is the caller's to dispose of.
        std::memcpy(static_cast<void*>(desc), &out, sizeof out);
        return noErr;
    }
    return paramErr;
}

// Only checks that the reply holds a choice; no file is moved, renamed or written.
OSStatus NavCompleteSave(const NavReplyRecord* reply, UInt32) {
    if (!reply || !reply->validRecord) return paramErr;
    return noErr;
}

OSStatus NavAskForFile(ConstStr255Param message, const FSRef* startFolder, NavReplyRecord* reply) {
    if (!reply) return paramErr;
    *reply = NavReplyRecord{};
    NavDialogCreationOptions options;
    // A Pascal string: the first byte is the length, and the text follows it.
    if (message) options.message.assign(reinterpret_cast<const char*>(message + 1), message[0]);
    if (startFolder) {
        UInt8 path[1024];
        if (FSRefMakePath(startFolder, path, sizeof path) == noErr)
            options.defaultLocation = reinterpret_cast<const char*>(path);
    }
    NavDialogRef d;
    if (OSStatus err = NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &d)) return err;
    NavDialogRun(d);
    // The reply is copied out before the dialog goes, and a cancel comes back as userCanceledErr.
    const OSStatus err = NavDialogGetReply(d, reply);
    NavDialogDispose(d);
    return err;
}

// Also switches to the scripted backend, so the next dialog takes the queue's first answer and
// opens no window.
void NavQueueAnswerForTesting(const std::string& posixpath) {
    state().backend = velnav::Backend::scripted;
    state().answers.push_back(posixpath);
}

std::vector<std::string> NavQuestionsAskedForTesting() {
    std::vector<std::string> messages;
    for (const velnav::Question& q : state().asked) messages.push_back(q.message);
    return messages;
}

// Leaves existing dialogs in the table; their references still work.
void NavResetForTesting() {
    State& s = state();
    s.answers.clear();
    s.asked.clear();
    s.lastfolder.clear();
    s.backend = velnav::Backend::scripted;
}

namespace velnav {

// Read at each NavDialogRun, so a change counts from the next run and not for one under way.
void setbackend(Backend b) { state().backend = b; }
Backend backend() { return state().backend; }
std::vector<Question> asked() { return state().asked; }

} // namespace velnav
