#include "appshell/startup.h"

#include "card/fieldclicks.h"
#include "clipboard/clipboardservices.h"
#include "commands/capabilities.h"
#include "commands/textbinding.h"
#include "commands/userwait.h"
#include "externals/aeserve.h"
#include "externals/externalservices.h"
#include "files/dialogs.h"
#include "files/filelayer.h"
#include "files/fileservices.h"
#include "foundation/callbacks.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/misc.h"
#include "foundation/numformat.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/cfprefs.h"
#include "platform/clock.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/gestalt.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/network.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/scriptmanager.h"
#include "platform/textedit.h"
#include "platform/textservices.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "render/renderservices.h"
#include "script/context.h"
#include "script/eval.h"
#include "script/hier.h"
#include "script/keywords.h"
#include "storage/resbyteorder.h"
#include "textengine/wehooks.h"
#include "script/level.h"
#include "script/path.h"
#include "script/run.h"
#include "script/scripterrors.h"
#include "state/defaults.h"
#include "appshell/eventloop.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "shell/messagebox.h"
#include "shell/offscreen.h"
#include "shell/project.h"
#include "shell/utilities.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_LEAKCHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_LEAKCHECK 1
#endif
#endif
#ifdef VELMORA_LEAKCHECK
#include <sanitizer/lsan_interface.h>
#endif

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr Size probesize = 500000;
constexpr SInt32 oldestsystem = 0x860;
constexpr SInt32 newestrefused = 0x101F;
constexpr SInt32 oldestcarbonlibrary = 0x15F;
constexpr SInt16 startupmessages = 1000;
constexpr SInt16 documentwindowproc = 1024;
// A hard stack limit of "unlimited" counts as this much, so that the soft limit
// is raised to a quarter of it (16 MB): a quarter of no limit would be no
// limit, and the main thread's stack cannot grow without bound below the
// mappings the system placed under it at exec time.
constexpr rlim_t unlimitedstack = rlim_t(64) << 20;

std::vector<std::string>* startuplog = nullptr;

void logstep(const char* name) {
    if (startuplog) startuplog->push_back(name);
}

// The handles the interpreter keeps for the run, where external code reads
// them in the record (those made so far; the others are still 0).
void showinterphandles() {
    mainglobalsrec& g = mainglobals;
    const interpcontext& c = interp();
    g.levels = c.messages.levels;
    g.errscript = c.errors.script;
    g.globals = c.variables.globals;
    g.foundline = c.find.line;
    g.foundtext = c.find.text;
    g.foundchunk = c.find.chunk;
    g.foundfield = c.find.field;
    g.foundwindow = c.find.window;
    g.switchstack = c.stacks.switchstack;
    g.repeatstack = c.stacks.repeatstack;
}

std::vector<EventHandlerRef>& installedhandlers() {
    static std::vector<EventHandlerRef> handlers;
    return handlers;
}

// The program's own file.
fs::path programpath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

fs::path programfolder() {
    fs::path p = programpath();
    return p.empty() ? fs::current_path() : p.parent_path();
}

void pstringof(std::string_view text, StringPtr out, std::size_t most) {
    std::size_t n = std::min(text.size(), most);
    out[0] = UInt8(n);
    std::memcpy(out + 1, text.data(), n);
}

// Installs an application handler taken from a slot of the callback table,
// when the slot holds one.
void installhandler(EventHandlerProcPtr procedure, std::initializer_list<EventTypeSpec> kinds) {
    if (!procedure) return;
    EventHandlerRef ref = 0;
    if (InstallApplicationEventHandler(NewEventHandlerUPP(procedure), UInt32(kinds.size()), kinds.begin(), nullptr,
                                       &ref) == noErr)
        installedhandlers().push_back(ref);
}

// The early failures: the user is told (on the terminal too, by
// domessage), the movie services are left.
int earlyfailure() {
    domessage(startupmessages, 2, 0);
    exitquicktime();
    return 0;
}

// The next depth of the offscreen buffer's fall-back: 32, 16, 8, 1; any other
// depth falls to the next lower one of these; 0 after 1.
SInt16 nextdepth(SInt16 depth) {
    if (depth > 16) return 16;
    if (depth > 8) return 8;
    if (depth > 1) return 1;
    return 0;
}

// The settings record into mainglobals.stat.
void settings() {
    Handle resource = GetResource(FOUR_CHAR_CODE("STAT"), 0);
    statrec s = readsettings(resource ? deref(resource) : nullptr, resource ? GetHandleSize(resource) : 0,
                             mainbundlevalue("IsVelmoraStandalone"));
    if (resource) ReleaseResource(resource);
    if (mainglobals.stat) DisposeHandle(mainglobals.stat);
    mainglobals.stat = NewHandleClear(sizeof(statrec));
    if (statrec* kept = derefas<statrec>(mainglobals.stat)) *kept = s;
}

// The number-parts table of the international tokenizer resource into
// mainglobals.intltables (as stored, big-endian) and its fifteenth word into
// mainglobals.intlword2618; both stay clear when the resource is missing or
// its offset leaves no whole table.
void readintltables() {
    Handle resource = GetIntlResource(kIntlTokenizer);
    if (!resource) return;
    Size size = 0;
    const UInt8* p = derefreadsize(resource, &size);
    if (p && size >= kIntlPartsOffsetAt + 4) {
        const UInt8* o = p + kIntlPartsOffsetAt;
        UInt32 offset = UInt32(o[0]) << 24 | UInt32(o[1]) << 16 | UInt32(o[2]) << 8 | o[3];
        if (offset <= UInt32(size) && UInt32(size) - offset >= UInt32(kIntlPartsSize)) {
            std::memcpy(mainglobals.intltables, p + offset, sizeof mainglobals.intltables);
            mainglobals.intlword2618 = SInt16(UInt16(p[offset + 28] << 8 | p[offset + 29]));
        }
    }
    DisposeHandle(resource);
}

// A special folder into a volume and folder pair; the fallback pair when it cannot be found.
void folder(OSType type, bool create, SInt16* volume, SInt32* dir, SInt16 fallbackvolume = 0,
            SInt32 fallbackdir = 0) {
    SInt16 v = 0;
    SInt32 d = 0;
    if (FindFolder(kUserDomain, type, create, &v, &d) == noErr) {
        *volume = v;
        *dir = d;
    } else {
        *volume = fallbackvolume;
        *dir = fallbackdir;
    }
}

// The folders of initglobs: application, temporary items, desktop and the user's folders.
void findfolders() {
    mainglobalsrec& g = mainglobals;
    SInt16 appvol = 0;
    SInt32 appdir = 0;
    (void)fsfolderid(programfolder().string(), &appvol, &appdir);  // without the folder its ids stay 0
    g.appvol = appvol;
    g.appdir = appdir;
    FSSpec app{};
    app.vRefNum = appvol;
    app.parID = appdir;
    std::string name;
    Utf8ToMacRoman(programpath().filename().string(), name, '?');
    pstringof(name, app.name, 63);
    g.appspec = app;

    SInt16 v;
    SInt32 d;
    folder(kTemporaryFolderType, true, &v, &d, appvol, appdir);
    g.tempvol = v, g.tempdir = d;
    // The desktop; without one, a folder the user owns: the documents
    // folder, else the home folder, else the player's temporary folder
    // (never the program's own folder, which other users share and which may
    // not be writable).
    folder(kDesktopFolderType, false, &v, &d);
    if (!d) folder(kDocumentsFolderType, false, &v, &d);
    if (!d && fsfolderid(userhomefolder(), &v, &d) != noErr) v = g.tempvol, d = g.tempdir;
    g.desktopvol = v, g.desktopdir = d;
    folder(kUsersFolderType, false, &v, &d);
    g.usersvol = v, g.usersdir = d;
    folder(kMovieDocumentsFolderType, false, &v, &d);
    g.moviesvol = v, g.moviesdir = d;
    folder(kMusicDocumentsFolderType, false, &v, &d);
    g.musicvol = v, g.musicdir = d;
    folder(kDocumentsFolderType, false, &v, &d);
    g.docsvol = v, g.docsdir = d;
    folder(kPictureDocumentsFolderType, false, &v, &d);
    g.picsvol = v, g.picsdir = d;
    g.defvol = g.desktopvol;
    g.defdir = g.desktopdir;
    addir(g.defvol, UInt32(g.defdir));
    SInt16 sysvol = 0;
    SInt32 root = 0;
    (void)fsfolderid("/", &sysvol, &root);  // without the folder its ids stay 0
    g.sysvol = sysvol;
}

Handle emptyhandle() { return NewHandle(0); }

void releasehandle(Handle& h) {
    if (h) DisposeHandle(h);
    h = Handle();
}

} // namespace

void setstartuplog(std::vector<std::string>* log) { startuplog = log; }

SInt16 settingsword(int word) {
    const statrec* s = derefas<statrec>(mainglobals.stat);
    return s ? s->word[word] : kStatDefaults.word[word];
}

std::optional<std::string> mainbundlevalue(const std::string& key) {
    std::ifstream info(programfolder() / "velmora.info");
    std::string line;
    while (std::getline(info, line)) {
        std::size_t equals = line.find('=');
        if (equals == std::string::npos || line.compare(0, equals, key) != 0 || equals != key.size()) continue;
        std::string value = line.substr(equals + 1);
        if (!value.empty() && value.back() == '\r') value.pop_back();
        if (value.size() > 255) value.resize(255);
        return value;
    }
    return std::nullopt;
}

statrec readsettings(const UInt8* bytes, Size size, const std::optional<std::string>& standalone) {
    statrec s = kStatDefaults;
    auto word = [&](int i) { return SInt16(UInt16(bytes[2 * i] << 8 | bytes[2 * i + 1])); };
    if (bytes && size == kStatSize) {
        for (int i = 0; i < 18; ++i) s.word[i] = word(i);
    } else if (bytes && size == kStatShortSize) {
        for (int i = 0; i < 11; ++i) s.word[i] = word(i);
    }
    if (standalone) s.word[statStandalone] = *standalone == "Yes" ? kStatStandaloneYes : 0;
    s.word[statWord15] = std::clamp(s.word[statWord15], kStatWord15Min, kStatWord15Max);
    return s;
}

SInt32 getenviron() {
    SInt32 version = 0;
    (void)Gestalt(FOUR_CHAR_CODE("sysv"), &version);  // an unknown version reads as 0
    mainglobals.colorworld = 1;
    mainglobals.sysversion = SInt16(version & 0xFFFF);
    return version;
}

// The movie services are part of the player here: present whenever the
// command layer says QuickTime is.
SInt16 initquicktime() { return hasquicktime() ? 1 : 0; }
void exitquicktime() {}

SInt16 amialone() { return settingsword(statStandalone); }

void initcolorprochack() {
    Rect far{-32100, -32100, -32000, -32000};
    WindowRef window = NewCWindow(nullptr, &far, reinterpret_cast<ConstStr255Param>(""), false, documentwindowproc,
                                  kFirstWindowOfClass, false, 0);
    if (!window) return;
    GrafPtr saved;
    GetPort(&saved);
    DisposeWindow(window);
    SetPort(saved);
}

void initparameters() {
    mainglobalsrec& g = mainglobals;
    releasehandle(g.dragobject);
    g.dragobject = emptyhandle();
    g.curdrag = 0;
    lowreset();
    initformat();
    if (!g.filetype) g.filetype = emptyhandle();
    (void)stringtohand(reinterpret_cast<ConstStr255Param>("\x08ttxtTEXT"), g.filetype);  // short at start-up: no file type
    setstartdefaults();
    g.clickloc = Point{0, 0};
    g.flag1494 = 0;
}

void initglobs() {
    mainglobalsrec& g = mainglobals;
    // 1-2: the preferences domain and the settings record.
    g.flag1660 = 1;
    g.prefsdomain = kVelmoraPreferencesDomain;
    settings();
    g.validateuserprops = 0;
    g.tabsize = 36;
    // 3: inline input: one text-services document for the run, active from
    // the start, since the inline-input handlers expect an active document
    // while a field is edited.
    if (g.hastsm) {
        g.allowtsm = settingsword(statAllowTSM);
        g.tsmflag1594 = 1;
        const OSType interfaces[] = {FOUR_CHAR_CODE("tsvc")};
        TSMDocumentID document = 0;
        if (NewTSMDocument(1, interfaces, &document, -1) == noErr) {
            g.tsmdocument = document;
            (void)ActivateTSMDocument(document);  // a made document can be activated
        }
        if (g.allowtsm) (void)WEInstallTSMHandlers();  // without them text is typed key by key
    }
    // 4: the version marker words, with every documented start value.
    initmainglobaldefaults();
    // 5-6: resources, the screen.
    g.appresfile = CurResFile();
    g.trackticks = 0;
    g.singlewindowlayer = 0;
    g.flag2428 = 1;
    g.mbarheight = GetMBarHeight();
    Rect screen = velscreen::bounds();
    screen.top = SInt16(screen.top + g.mbarheight);
    InsetRect(&screen, 4, 4);
    g.screenrect = screen;
    g.growlimit = screen;
    g.growlimit.top = 20;
    g.growlimit.left = 20;
    // 7-9: the random numbers, this process, the folders.
    setrandomseed(SInt32(TickCount()));
    ProcessSerialNumber psn{};
    GetCurrentProcess(&psn);
    g.ourpsn = psn;
    findfolders();
    // 10: reset state.
    interp().errors.offset = -1;
    g.fieldidx = g.mousespot = g.paintidx = g.graphidx = -1;
    g.windcount = g.hiercount = g.moviecount = g.speechqueue = 0;
    interp().messages.leveltop = -1;
    g.startup = 1;
    g.restoring = 0;
    g.localdelims = 1;
    g.menubar = 1;
    g.idlecontrols = 1;
    g.hasqt = 0;
    g.serialcontrol = 0x14C01;
    g.menubarshown = IsMenuBarVisible() ? 1 : 0;
    interp().find.rect = Rect{32767, 32767, -32768, -32768};
    // 11: handles.
    g.emptyscript = newscript(0);
    for (Handle* h : {&interp().errors.script, &g.films, &g.sounds, &g.clickline, &g.clicktext,
                      &g.clickchunk, &g.windlist, &g.hierlist})
        *h = emptyhandle();
    initpat(0xAA55AA55, 0xAA55AA55, &g.graypat);
    g.pageformat = 0;
    g.printsettings = 0;
    for (Handle* h : {&g.clipspots, &g.clipclut, &interp().messages.mehand, &g.result, &g.msgtext,
                      &g.numberformat, &g.filetype, &g.pushed, &g.recent, &g.forthcards,
                      &interp().find.chunk, &interp().find.line, &interp().find.text,
                      &interp().find.field, &interp().find.window, &interp().variables.globals})
        *h = emptyhandle();
    interp().messages.levelcap = 30;
    interp().messages.levels = NewHandleClear(Size(interp().messages.levelcap) * Size(sizeof(level)));
    showinterphandles();
    // 12: the number-parts table of the international tokenizer resource.
    readintltables();
    // 13: property defaults.
    initparameters();
    // 14: the keyword hash, the script hierarchies, externals, menus, clipboard, events.
    if (OSErr err = hashtokens()) startuperror(err);
    inithiers();
    initxrtns();
    initmenusets();
    inithandlers();
    registerflavorconverters();
    // 15: the application folder's path after string 1001 item 20 (not kept).
    {
        Str255 text, path;
        GetIndString(text, 1001, 20);
        getpath(path, 255, g.appvol, g.appdir);
        appendstring(path, text);
    }
    // 16: media.
    g.movies = Handle();
    g.speechchan = Handle();
    g.pictbuffers = emptyhandle();
    g.streambuffer = 8192;
    g.streamrate = 0;
    g.streammode = 0;
    g.stream1470 = g.stream1474 = g.stream1478 = 0;
    g.stream1482 = 0;
    g.hasspeech = haspeech();
    if (g.hasspeech) g.speechchan = emptyhandle();  // the say command's queue
    g.hasrecog = haspeechrecog();
    g.allowrecog = g.listening = 0;
    g.recognizer = 0;
    g.recogsystem = 0;
    g.allowlistenmodes = 1;
    g.hasfileplay = hasfileplay();
    g.modernlook = 1;
    // 17-18: appearance, drag.
    g.hasappearance = hasAppearanceMgr() ? 1 : 0;
    g.scrollingfield = 0;
    g.wysiwygshown = 0;
    g.hasdragmgr = SInt16(hasDragMgr());
    g.allowdragexport = 1;
    g.allowautoflavors = 1;
    g.osacomponents = emptyhandle();
    // 19: 'glbl' 128 learns the address of this record, for external code.
    if (Handle glbl = GetResource(FOUR_CHAR_CODE("glbl"), 128)) {
        g.glblres = glbl;
        if (GetHandleSize(glbl) >= Size(sizeof(glbldata::globals))) {
            mainglobalsrec* const address = &mainglobals;
            std::memcpy(deref(glbl) + offsetof(glbldata, globals), &address, sizeof address);
        }
    }
    // 20: cursors, resource forks.
    g.defcursor = g.objcursor = Handle();
    g.allowobjectcursors = 0;
    g.allowfavorites = 0;
    g.openresforks = settingsword(statOpenResForks) != 0;
    g.statflag1782 = settingsword(statFlag14) != 0;
    g.dontlimitwds = settingsword(statLimitWindows) == 0;
    // 21: timing and caches.
    g.bgsleep = 50;
    g.fgsleep = 2;
    g.bgscripttime = 5;
    g.fgscripttime = 90;
    g.transtep = 6;
    g.trandelay = 0;
    g.scriptcache = 31;
    g.objectcache = 40;
    g.pictcache = 20;
    g.dialingtime = 400;
    g.cacheword1628 = 2;
    g.cacheword1630 = 1;
    g.cacheword1632 = 0;
    g.donthidepalettes = 0;
    g.sbarwidth = 15;
    g.smallsbarwidth = 11;
    // 22-23: contextual menus and networking; text drawing.
    g.hascontextmenus = 1;
    g.toolbusy = 0;
    g.otcontext = velnetwork::opencontext();
#ifdef VELMORA_LEAKCHECK
    // Held at a 4-byte boundary of the packed globals like the expression
    // stack; releaseglobals closes it.
    if (g.otcontext) __lsan_ignore_object(g.otcontext);
#endif
    (void)QDSwapTextFlags(kQDAllTextFlags);
    g.quartzpicts = 0;
    g.quartztext = 1;  // the text-flags call is there
    // 24: the services handlers.
    installhandler(procof<callbacks::servicetypes>(), {{kEventClassService, 3}});
    installhandler(procof<callbacks::servicecopy>(), {{kEventClassService, 1}});
    installhandler(procof<callbacks::servicepaste>(), {{kEventClassService, 2}});
    // 25.
    g.translucentdraglimit = 0x100000;
    g.translucentdragopacity = 1;
    g.allowlaunchargs = 1;
    g.flag3170 = 1;
    g.hasaltivec = IsAltiVecAvailable() ? 1 : 0;
    // 26.
    if (OSErr err = buildvolumelist()) startuperror(err);
    interp().stacks.repeatstack = NewHandle(Size(repeatstep) * Size(sizeof(repeatrec)));
    interp().stacks.switchstack = NewHandle(Size(switchstep) * Size(sizeof(atom*)));
    showinterphandles();
    initxcmdinfo();
    g.cocoaglue = NewHandleClear(Size(sizeof(cocoagluerecord)));
    initcolorprochack();
    {
        IconRef icon{};
        g.docicon = GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericDocumentIcon, &icon) == noErr ? icon
                                                                                                         : IconRef{};
    }
    g.rtfscale = 1.0f;
}

void prepareglobals(int argc, char** argv) {
    std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
    resetinterp();
    logstep("clear");

    // The stack budget: the soft limit raised to a quarter of the hard one,
    // and to the least stack the budget's floor needs, as far as the hard
    // limit goes.
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) == 0) {
        rlim_t hard = limit.rlim_max == RLIM_INFINITY ? unlimitedstack : limit.rlim_max;
        rlim_t wanted = std::min(std::max(hard / 4, rlim_t(leaststacklimit())), hard);
        if (limit.rlim_cur != RLIM_INFINITY && wanted > limit.rlim_cur) {
            limit.rlim_cur = wanted;
            setrlimit(RLIMIT_STACK, &limit);
            getrlimit(RLIMIT_STACK, &limit);
        }
        mainglobals.stacklimit = stackbudget(limit.rlim_cur);
    } else {
        mainglobals.stacklimit = stackbudget();
    }
    logstep("stack");

    mainglobals.mainbundle = nullptr;
    interp().stacks.exprstack = NewPtrClear(Size(exprstackentries) * Size(sizeof(exprentry)));
    mainglobals.exprstack = interp().stacks.exprstack;
    logstep("exprstack");
    mainglobals.hastsmte = mainglobals.hastsm = 0;
    mainglobals.tsmdocument = 0;
    SInt32 answer = 0;
    if (Gestalt(FOUR_CHAR_CODE("tsmv"), &answer) == noErr && answer > 0) {
        mainglobals.hastsm = 1;
        if (Gestalt(FOUR_CHAR_CODE("tmTE"), &answer) == noErr) mainglobals.hastsmte = SInt16(answer & 1);
    }
    // 6: Roman fonts are not forced to the system script while the player runs.
    mainglobals.savedfontforce = SInt16(GetScriptManagerVariable(smFontForce));
    (void)SetScriptManagerVariable(smFontForce, 0);  // the one script keeps it
    mainglobals.pluginhost = 0;
    mainglobals.creator = kPlayerCreator;
    FlushEvents(everyEvent, 0);
    // A script's loop on the user's hand, once no user can come, ends the run.
    velevents::setnouser(endifnousercomes);
    showthemecursor(kThemeArrowCursor);
    getenviron();
    logstep("environ");
    initcarbonprocs();
    installfieldobjectsender();
    logstep("initcarbonprocs");
    initglobs();
    logstep("initglobs");
    // The program's name and the statements to run; the whole command line,
    // options and project files too, is velprocess::arguments.
    mainglobals.argc = argc;
    mainglobals.argv = argv;
    if (OSErr err = initface()) startuperror(err);
    logstep("initface");
}

int startplayer(int argc, char** argv) {
    prepareglobals(argc, argv);
    mainglobalsrec& g = mainglobals;

    // Systems the player refuses.
    SInt32 version = getenviron();
    if (version < oldestsystem || (version >= 0x1000 && version <= newestrefused)) {
        domessage(startupmessages, 1, 0);
        std::quick_exit(0);
    }
    if (version < 0x1000) {
        SInt32 carbon = 0;
        if (Gestalt(FOUR_CHAR_CODE("cbon"), &carbon) != noErr || carbon <= oldestcarbonlibrary) {
            domessage(startupmessages, 22, 0);
            std::quick_exit(0);
        }
    }
    logstep("version");

    initmes();
    logstep("initmes");
    // The clipboard another program holds is taken in at the first paste or
    // look at it (a seed no scrap has), not read at start.
    g.scrapseed = 0;
    loadscrap();
    logstep("scrap");
    if (initquicktime()) {
        g.hasqt = 1;
        g.hasqtvr = hasqtvr();
        g.movies = emptyhandle();
    }
    logstep("quicktime");
    g.multieffect = 0;

    Handle probe = NewHandle(probesize);
    if (!probe) return earlyfailure();
    logstep("probe");

    g.buffermode = getdepth();
    if (SInt16 depth = settingsword(statBufferDepth)) g.buffermode = depth;
    Rect bounds = velscreen::bounds();
    if (SInt16 width = settingsword(statBufferWidth)) {
        bounds.right = SInt16(bounds.left + width);
        g.growlimit.right = width;
    }
    if (SInt16 height = settingsword(statBufferHeight)) {
        bounds.bottom = SInt16(bounds.top + height);
        g.growlimit.bottom = height;
    }
    SetOffScreenBounds(&bounds);
    SInt16 depth = g.buffermode;
    while (!CreateOffScreen(depth)) {
        depth = nextdepth(depth);
        if (depth == 0) {
            DisposeHandle(probe);
            return earlyfailure();
        }
    }
    logstep("offscreen");
    DisposeHandle(probe);

    installhandler(procof<callbacks::dockmenu>(), {{kEventClassCommand, kEventCommandProcess}});
    installhandler(
        procof<callbacks::expandcollapse>(),
        {{kEventClassWindow, kEventWindowCollapsed}, {kEventClassWindow, kEventWindowExpanded}});
    installhandler(procof<callbacks::mousewheel>(), {{kEventClassMouse, kEventMouseWheelMoved}});
    installhandler(procof<callbacks::diskevent>(), {{kEventClassVolume, kEventVolumeMounted},
                                                    {kEventClassVolume, kEventVolumeUnmounted}});
    // The clipboard flavors of the text engine need no byte-order flippers:
    // the clipboard never leaves this system.
    installhandler(procof<callbacks::highfkey>(), {{kEventClassKeyboard, kEventRawKeyDown}});
    logstep("handlers");

    checkfront();
    // The menu bar is up from the start, as a system's is; its menus come
    // before the statements given on the command line run (runlaunchargs),
    // and at the event loop's first pass, which clears lockMenus.
    if (g.menubarshown) DrawMenuBar();
    logstep("front");
    finderfile();
    logstep("finderfile");
    return 1;
}

void waitforfirstwindow() {
    mainglobalsrec& g = mainglobals;
    if (g.windcount <= 0) {
        // The requests already waiting (files to open) come first; with no
        // window after them the user is asked where a project is.
        EventRecord event{};
        while (g.windcount <= 0 && WaitNextEvent(highLevelEventMask, &event, 1, RgnHandle())) {
            if (event.what != kHighLevelEvent) continue;
            g.event = event;
            (void)doapplevent(&event);  // the event's sender hears its status
        }
        if (g.windcount <= 0) {
            if (SInt16 err = openfile(); err > 0) startuperror(err);
        }
    }
    while (g.windcount <= 0 || g.gotopen) {
        g.inloop = 0;
        if (g.gotopen) {
            g.gotopen = 0;
            checkfront();
            resumesuspended();
        }
        sendxrtnposted();
        EventMask mask = g.inloop ? EventMask(highLevelEventMask | osMask) : EventMask(highLevelEventMask);
        // Sleeping until an event comes keeps the wait from spinning; a
        // posted event ends the sleep at once.
        UInt32 sleep = (g.suspended ? UInt32(g.bgsleep) : UInt32(g.fgsleep)) & 0xFFFF;
        EventRecord event{};
        if (!WaitNextEvent(mask, &event, sleep, RgnHandle())) continue;
        if (event.what == kHighLevelEvent) {
            g.event = event;
            (void)doapplevent(&event);  // the event's sender hears its status
        } else if (event.what == osEvt && (event.message >> 24) == suspendResumeMessage) {
            mfswitch(SInt16(event.message & resumeFlag));
        }
    }
}

namespace {
// The launch argument i as the statement it runs, or null when it is
// skipped: an empty one, and a process serial number in first place.
const char* launchstatement(SInt32 i) {
    const char* argument = mainglobals.argv[i];
    if (!argument || !*argument) return nullptr;
    if (i == 1 && std::strncmp(argument, "-psn_", 5) == 0) return nullptr;
    return argument;
}

// Whether the command line may hold statements to run at all.
bool launchargsallowed() {
    const mainglobalsrec& g = mainglobals;
    return g.argc >= 2 && g.allowlaunchargs && g.argv;
}
} // namespace

bool launchargswaiting() {
    const mainglobalsrec& g = mainglobals;
    if (!launchargsallowed()) return false;
    for (SInt32 i = 1; i < g.argc; ++i)
        if (launchstatement(i)) return true;
    return false;
}

OSErr runlaunchargs() {
    mainglobalsrec& g = mainglobals;
    if (!launchargsallowed()) return 0;
    Handle statement = NewHandle(0);
    if (!statement) return errnomemory;
    HandleGuard guard(statement);
    // The statements run before the event loop's first pass, while the menus
    // are locked: the bar is built from the menu set before them and drawn
    // whole, so that a dialog or alert of a statement shows it.
    readymenubar();
    DrawMenuBar();
    for (SInt32 i = 1; i < g.argc; ++i) {
        const char* argument = launchstatement(i);
        if (!argument) continue;
        std::string text;
        Utf8ToMacRoman(argument, text, '?');
        SetHandleSize(statement, Size(text.size()));
        if (MemError() != noErr) return errnomemory;
        std::memcpy(deref(statement), text.data(), text.size());
        // The first statement that does not end normally stops the rest. Its
        // send is the outermost one: it has reported its error already
        // (scriptError, the alert), so it is not reported twice; an error that
        // report keeps quiet (a cancel), and a handler that exits to the top
        // (a negative status, no error), are still said on standard error,
        // the one place a headless run says why it stopped.
        const SInt32 told = terminalreports();
        const OSErr err = cardsendlong(statement, 2, g.curwind.window);
        if (err > 0) {
            if (interp().messages.sending != 0) doerror(err);
            tellunsaid(err, told);
            return err;
        }
        if (err < 0) {
            std::fprintf(stderr, "velmoraplayer: the statement \"%s\" ended all handlers; the statements after it were not run.\n",
                         argument);
            std::fflush(stderr);
            return err;
        }
    }
    return 0;
}

void finderfile() {
    if (!amialone()) return;
    mainglobals.allowinterrupts = 0;
    mainglobals.editscripts = 0;
    SInt16 volume = 0;
    SInt32 dir = 0;
    if (fsfolderid((programfolder() / "resources").string(), &volume, &dir) != noErr) startuperror(4);
    static const UInt8 startproject[] = "\x09main.vl45";
    OSErr err = lowopen(startproject, volume, dir, 1);
    if (err == -991 && mainglobals.windcount > 0) err = noErr;
    if (err > 0) startuperror(err);
}

int playermain(int argc, char** argv) {
    if (!startplayer(argc, argv)) return 0;
    waitforfirstwindow();
    (void)runlaunchargs();  // its errors were shown where they happened
    eventloop();
}

void releaseglobals() {
    mainglobalsrec& g = mainglobals;
    // The run's quit status goes with the rest of its state.
    setquitstatus(0);
    for (EventHandlerRef ref : installedhandlers()) RemoveEventHandler(ref);
    installedhandlers().clear();
    while (FetchEventFromInternalQueue(nullptr)) {}
    DisposeOffScreen();
    if (g.msgwind && IsValidWindowPtr(g.msgwind)) DisposeWindow(g.msgwind);
    g.msgwind = 0;
    if (interp().variables.globals) {
        int n = int(GetHandleSize(interp().variables.globals) / Size(sizeof(varentry)));
        for (int i = 0; i < n; ++i) {
            varentry e = derefas<varentry>(interp().variables.globals)[i];
            if (e.name) DisposeHandle(e.name);
            killfred(e.value);
        }
    }
    while (cleanhier()) {}
    for (SInt16 i = 0; i < g.hiercount; ++i) {
        hier* h = hierentry(i);
        DisposeHandle(h->script);
        DisposeHandle(h->atoms);
        DisposeHandle(h->name);
    }
    TEDispose(g.msgte);
    g.msgte = TEHandle();
    for (Handle* h : {&interp().variables.globals,
                      &g.result,
                      &g.msgtext,
                      &g.emptyscript,
                      &g.numberformat,
                      &interp().messages.levels,
                      &interp().stacks.repeatstack,
                      &interp().stacks.switchstack,
                      &g.tokenhash,
                      &interp().errors.script,
                      &g.hierlist,
                      &g.stat,
                      &g.films,
                      &g.sounds,
                      &g.clickline,
                      &g.clicktext,
                      &g.clickchunk,
                      &g.clipspots,
                      &g.clipclut,
                      &interp().messages.mehand,
                      &g.filetype,
                      &g.pushed,
                      &g.recent,
                      &g.forthcards,
                      &interp().find.chunk,
                      &interp().find.line,
                      &interp().find.text,
                      &interp().find.field,
                      &interp().find.window,
                      &g.dragobject,
                      &g.pictbuffers,
                      &g.osacomponents,
                      &g.movies,
                      &g.speechchan,
                      &g.windlist,
                      &g.cocoaglue,
                      &g.volumelist,
                      &g.palette,
                      &g.dirqueue,
                      &interp().paths.targhand,
                      &emptyhier.script,
                      &emptyhier.atoms,
                      &emptyhier.name})
        releasehandle(*h);
    if (g.smallpalette) DisposeHandle(g.smallpalette);
    g.smallpalette = PaletteHandle();
    emptyhier = hier{};
    if (g.glblres) ReleaseResource(g.glblres);
    if (g.docicon) ReleaseIconRef(g.docicon);
    velnetwork::closecontext(static_cast<velnetwork::Context*>(g.otcontext));
    if (interp().stacks.exprstack) DisposePtr(interp().stacks.exprstack);
    std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
    resetinterp();
}
