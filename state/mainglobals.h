// The player's one global state record, mainglobals: the current event, the
// window list and a working copy of the current window's record, the message
// box, the open field and the paint session, the properties that scripts set
// and read, the script engine's counters and stacks, the platform capabilities
// found at start, the offscreen buffer and the handles of the caches and lists.
// Every subsystem reads and writes it directly, on the main thread only
// (platform event handlers write carbonevent and interrupted, nothing else).
//
// Layout. The record is exported to external code, so its fields keep the
// classic order and widths: 3800 bytes with 32-bit addresses, packed to 2
// bytes, fields at fixed offsets with no gaps but the reserved stretches. The
// number in front of each field's comment is that classic offset; a value in
// brackets at its end is the start value when it is not 0 ("every pass": the
// event loop resets the field before each event). On 64-bit Linux we keep the
// order and every width except one: fields that hold an address (and the
// address fields inside curwind, dockline and metalprocs) are host pointers of
// 8 bytes. Handles, windows, controls, ports, worlds, menus, drags and the
// other platform references are 32-bit ids, so they keep their widths. Each
// pointer slot thus moves everything after it by 4 bytes, and the record is
// 3800 + 4 * kMainGlobalsPointerSlots bytes. mainglobals.cpp checks the offset
// of every field against the classic table.
//
// Packing leaves 32-bit numbers and pointers at unaligned addresses. Read and
// assign them by name (the compiler handles the alignment); never pass the
// address of such a field, nor bind a reference to it: copy it into a local,
// hand that on and store the result back. Handles and the embedded records
// (windloc, menuline, Rect, Point, EventRecord, Str255 ...) have an alignment
// of 2 and may be passed by address or reference.
//
// What only the interpreter keeps between statements (the find state ...) is
// its context (script/context.h), not this record. The places those fields
// had here keep their widths and hold what external code reads of them: the
// handles and blocks the interpreter keeps for the whole run, and the start
// values of its counters and the find's frame (the tops and the error offset
// set again at every pass of the event loop); a field nothing outside reads
// by place leaves a reserved stretch.
//
// Defaults: the record starts cleared; initmainglobaldefaults() sets every
// documented start value that does not depend on the running system; start-up
// (initglobs) sets the rest and allocates the handles; lowreset sets the paint
// and default-text properties; the event loop resets the per-pass fields.
#pragma once

#include <cstddef>

#include "platform/appleevents.h" // AEDesc
#include "platform/drag.h"        // DragRef
#include "platform/events.h"      // EventRecord
#include "platform/files.h"       // FSSpec
#include "platform/icons.h"       // IconRef
#include "platform/mactypes.h"
#include "platform/movies.h"      // ComponentInstance
#include "platform/printing.h"    // PMPrintSession ...
#include "platform/process.h"     // ProcessSerialNumber
#include "platform/refs.h"        // ports, windows, menus, controls, handles
#include "platform/speechrefs.h"  // SpeechChannel ...
#include "state/menuline.h"
#include "state/windloc.h"
#include "state/werec.h"

struct starfile;           // an open project (storage/)
struct hier;               // a cached script and its handler index (script/)
struct InternalQueueEntry; // a node of the internal event queue (foundation/)

// The platform event being handled (mainglobals.carbonevent): the handler call
// reference and the event reference (32-bit ids) and the handler's user data
// (an address: a pointer slot, classic offset 2906).
#pragma pack(push, 2)
struct carboneventrec {
    EventHandlerCallRef callref;
    EventRef event;
    void* userdata;
};
#pragma pack(pop)
static_assert(sizeof(carboneventrec) == 16);

#pragma pack(push, 2)
struct mainglobalsrec {
    // 0: menu bar wanted while the program is in front (set by initglobs and showmenu, cleared by
    // hidemenu; mfswitch copies it into the menu-bar-visible word at offset 14 and restores the bar
    // from it on resume) [1]
    SInt16 menubar;
    // 2: quick-relaunch restore: set by the inter-application event handling at start when the
    // saved hand-over time (preference trantime) is at most 5 seconds old, so that the saved
    // project, window and card (tranfile, tranwind, trancard) are reopened; quit, shutdown and the
    // error dialog test it
    SInt16 restoring;
    // 4: current menu set 0..15 (menuSet property; the menu bar is built from that set)
    UInt16 menuset;
    // 6: start-up state: 1 from initglobs; openwindow sets 2 and sends "shareInit" to the shared
    // project (when there is one and the state is not 2 yet), then sets 0 and sends "startUp" to
    // the card; the open command sets 2 [1]
    UInt16 startup;
    // 8: never written; the statement executor reads it (reads 0)
    SInt16 word8;
    // 10: the application's resource file reference (current resource file at start, initglobs)
    // [current resource file]
    SInt16 appresfile;
    // 12: resource file of the shared project whose fonts are active; dumpglobs deactivates the
    // fonts and closes it
    SInt16 shareresfile;
    // 14: whether the menu bar is visible (refreshed by main, checkfront, initglobs; set from
    // mainglobals.menubar by mfswitch) [menu bar visible]
    SInt16 menubarshown;
    // 16: colour drawing available (set 1 by main; colorWorld property); when 0 drawing uses 1-bit
    // patterns and colour tables are not loaded [1]
    SInt16 colorworld;
    // 18: number of entries in the script-cache list hierlist
    SInt16 hiercount;
    // 20: number of open windows = entries in windlist
    SInt16 windcount;
    // 22: the whole program runs hosted as a plug-in (cleared by main and never set in this
    // program): when set there is no menu bar and no message box, idle goes to the top window only,
    // backColor is available and plugin reads true
    SInt16 pluginhost;
    // 24: 16-bit value whose address the show, grab, clear, new and print commands pass to routines
    // they call
    SInt16 word24;
    // 26: creator code given to new project files ('ZIZi', set by main; comnew and the save dialog
    // use it) ['ZIZi']
    OSType creator;
    UInt8 reserved30[2];
    // 32: menu bar height taken at start (initglobs; resetproc offsets the card area by it) [menu
    // bar height]
    SInt16 mbarheight;
    // 34: top of the repeat stack as external code sees it between events: the interpreter keeps
    // its own (stacks.repeattop of its context); the event loop sets this one to -1, empty [-1,
    // every pass]
    SInt16 repeattop;
    // 36: depth of the expression stack as external code sees it between events (the interpreter's
    // is stacks.exprdepth of its context) [-1, every pass]
    SInt16 exprdepth;
    // 38: screen bounds below the menu bar inset by 4 (initglobs) [screen less menu bar, inset 4]
    Rect screenrect;
    // 46: size limits for growing windows: top,left = minimum height,width (20,20 from initglobs),
    // bottom,right = maximum height,width (screen size, or the windowLimit property / STAT
    // override) [20, 20, screen size]
    Rect growlimit;
    UInt8 reserved54[4];
    // 58: 1 while another process is in front (set/cleared by mfswitch and checkfront; the
    // foreGround property reads the inverse) [front-process state]
    SInt16 suspended;
    // 60: head of the chain of open projects (openvir pushes, closevir unlinks; each project record
    // holds the link to the next)
    starfile* projlist;
    // 64: the shared project opened beside the others (its head record is sharehead; "shareInit" is
    // sent to it first; searched for effects, icons, colour tables and scripts after the current
    // project)
    starfile* shareproj;
    // 68: script cache: handle of 48-byte hier records (makehier adds, cleanhier evicts beyond
    // scriptcache) [empty handle]
    Handle hierlist;
    // 72: window list: handle of windloc records, one per open window
    // (getwind/putwind/addwind/dumpwind) [empty handle]
    Handle windlist;
    // 76: curhiers, now the interpreter context's messages.curhiers
    UInt8 reserved76[8];
    // 80: printing state kept by the page-format and print routines
    void* printvar80;
    // 84: head record (record 0) of the shared project, fetched with getvir when shareproj is
    // opened; its script is the shared script level
    Handle sharehead;
    // 88: an empty script handle used for script levels that have none (newscript(0) at start)
    // [newscript(0)]
    Handle emptyscript;
    UInt8 reserved92[4];
    // 96: the event being handled (16 bytes: what u16 at 96, message u32 at 98, when u32 at 102,
    // where Point at 106 (v 106, h 108), modifiers u16 at 110); script commands click, drag and
    // type write into it to simulate input
    EventRecord event;
    UInt8 reserved112[4];
    // 116: low 16 bits of the system version (system version query), set by main and getenviron
    // [system version]
    SInt16 sysversion;
    UInt8 reserved118[10];
    // 128: the project's brush shapes (32 bytes each: a 16-by-16 one-bit image, numbered from 0),
    // copied from the project's head record before a drawing or paint tool runs
    Handle brushlist;
    // 132: the project's pattern list (16-bit count, then 8-byte patterns numbered from 0), copied
    // from the project's head record before a drawing or paint tool runs
    Handle patlist;
    // 136: colour table used by the drawing in progress (set to the card's, background's,
    // clipboard's or paint session's colour table before drawing)
    Handle curclut;
    // 140: volume reference number of the system file's volume (GetVRefNum of the system resource
    // map; printing and unmount use it) [system volume]
    SInt16 sysvol;
    // 142: volume of the folder that holds the application (from the process bundle location);
    // appdir is its directory id [application folder]
    SInt16 appvol;
    // 144: volume of the folder against which file names without a full path are resolved (the
    // desktop folder, found at start; file, picture, sound, movie and answer/ask code use it);
    // defdir is its directory id [desktop folder]
    SInt16 defvol;
    UInt8 reserved146[324];
    // 470: palette of the message-box window and colour cycling (created by initmes; the cycle
    // command reads its entries; released by dumpglobs) [256-entry palette]
    Handle palette;
    // 474: two-entry palette made by initmes and released by dumpglobs; nothing else uses it
    // [2-entry palette]
    PaletteHandle smallpalette;
    // 478: allowPalettes property [1]
    SInt16 allowpalettes;
    // 480: script tracing is on: set by the abort test (isabort) when the option key is held with
    // the abort keys; the traceIsOn and traceIsOpen functions read it
    SInt16 tracing;
    // 482: counter kept by the user-cancel test
    SInt16 abortcount;
    // 484: grid property of the paint tools [0 (lowreset)]
    SInt16 grid;
    // 486: brush property (paint brush shape number) [0 (lowreset)]
    SInt16 brush;
    // 488: penPat property (pattern number for lines) [11 (lowreset)]
    SInt16 penpat;
    // 490: fillPat property (pattern number for fills) [11 (lowreset)]
    SInt16 fillpat;
    // 492: penFore property (colour index) [255 (lowreset)]
    SInt16 penfore;
    // 494: penBack property (colour index) [0 (lowreset)]
    SInt16 penback;
    // 496: showPen property [1 (lowreset)]
    SInt16 showpen;
    // 498: filled property [1 (lowreset)]
    SInt16 filled;
    // 500: fillFore property (colour index) [0 (lowreset)]
    SInt16 fillfore;
    // 502: fillBack property (colour index) [255 (lowreset)]
    SInt16 fillback;
    // 504: multiple property (draw multiple images) [0 (lowreset)]
    SInt16 multiple;
    // 506: centered property (draw from centre) [0 (lowreset)]
    SInt16 centered;
    // 508: penWidth property (lineSize sets both penwidth and penheight) [1 (lowreset)]
    SInt16 penwidth;
    // 510: penHeight property [1 (lowreset)]
    SInt16 penheight;
    // 512: polySides property [4 (lowreset)]
    SInt16 polysides;
    // 514: multiSpace property [1 (lowreset)]
    SInt16 multispace;
    // 516: powerKeys property
    SInt16 powerkeys;
    // 518: userLevel property (5 by default) [5]
    SInt16 userlevel;
    // 520: dragSpeed property (0 = immediate; used when scripts drag or select parts); reset to 0
    // by main at every pass of the event loop [0, every pass]
    SInt16 dragspeed;
    // 522: editMenus property [1]
    SInt16 editmenus;
    // 524: lockMenus property: while set the menu bar is not rebuilt or redrawn; main clears it
    // before it rebuilds and redraws the bar [1]
    SInt16 lockmenus;
    // 526: textArrows property
    SInt16 textarrows;
    // 528: lockRecent property: while set, visited cards are not added to the recent list; reset to
    // 0 by main at every pass of the event loop [0, every pass]
    SInt16 lockrecent;
    // 530: lockCursor property (checkcursor leaves the cursor alone while set)
    SInt16 lockcursor;
    // 532: tick count at which the next "idle" message is due (runedit; set from idleticks)
    UInt32 nextidle;
    // 536: idleTicks property: interval of "idle" messages in ticks (0 = every pass)
    UInt32 idleticks;
    // 540: remapColor property; reset to 1 by main at every pass of the event loop [1, every pass]
    SInt16 remapcolor;
    // 542: createPaint property [1]
    SInt16 createpaint;
    // 544: blindTyping property
    SInt16 blindtyping;
    // 546: editScripts property [1 (0 standalone)]
    SInt16 editscripts;
    // 548: lockMessages property: while set, system messages are not sent (cardsend in its normal
    // mode returns at once); reset to 0 by main at every pass of the event loop [0, every pass]
    SInt16 lockmessages;
    // 550: allowInterrupts property (the abort test honours it) [1 (0 standalone)]
    SInt16 allowinterrupts;
    // 552: allowKeyInField property (keyInField messages wanted)
    SInt16 allowkeyinfield;
    // 554: allowFieldRedraw property
    SInt16 allowfieldredraw;
    // 556: the message levels as external code finds them: the handle the interpreter keeps
    // (messages.levels of its context) [made at start]
    Handle levels;
    // 560: the level capacity external code reads (the interpreter keeps its own, which grows) [30]
    SInt16 levelcap;
    // 562: textSize property: size of the default text style for new fields, text graphics and
    // paint text (12) [12 (lowreset)]
    SInt16 textsize;
    // 564: textFont property: font of the default text style [settings word 6 (lowreset)]
    SInt16 textfont;
    // 566: textAlign property: alignment of the default text style (-2 left by default) [-2
    // (lowreset)]
    SInt16 textalign;
    // 568: textStyle property: style bits of the default text style [0 (lowreset)]
    SInt16 textstyle;
    // 570: textHeight property: line height of the default text style (-1 = from the font) [-1
    // (lowreset)]
    SInt16 textheight;
    // 572: use-stamp clock: incremented and copied into a record whenever it is used (cached
    // scripts, cached records, picture buffers, window/card changes); eviction picks the smallest
    // stamp
    UInt32 usestamp;
    // 576: raised whenever a card, background or window is created or given a new name; the find
    // command compares it with the value it saved to restart its search
    SInt16 newserial;
    // 578: raised whenever parts are reordered, cut, cleared or a window is opened, closed or
    // re-layered; tool tracking and commands that sent a message compare it with a saved copy to
    // notice that their part indexes are stale
    UInt16 layerserial;
    // 580: serial lowered by one each time the user-property handler evaluates a property
    // expression (never raised); do-as-message and the externals' callback save it before running
    // script text and compare it after
    UInt16 upropserial;
    // 582: set by the styled-text line drawing; text-link tracking and embedded-object drawing read
    // it
    SInt16 linkflag582;
    // 584: sending, now the interpreter context's messages.sending
    UInt8 reserved584[2];
    // 586: itemDelimiter character (',' by default); when localdelims is set each message level
    // keeps its own delimiters (sendmes saves and restores the three) [44]
    UInt16 itemdel;
    // 588: wordDelimiter character (' ' by default) [32]
    UInt16 worddel;
    // 590: lineDelimiter character (return by default) [13]
    UInt16 linedel;
    // 592: top of the level stack as external code sees it between events (the interpreter's is
    // messages.leveltop of its context) [-1, every pass]
    SInt16 leveltop;
    // 594: working copy of the current window's windloc
    windloc curwind;
    // 700: never written; a global property reports it (reads 0)
    SInt16 word700;
    // 702: where the last click was (v at 702, h at 704)
    Point clickloc;
    // 706: the script text of the run's first error, the handle the interpreter keeps
    // (errors.script of its context) [made at start]
    Handle errscript;
    // 710: the scripts' global variables, the table the interpreter keeps (variables.globals of
    // its context) [made at start]
    Handle globals;
    // 714: numberFormat property text [empty handle]
    Handle numberformat;
    // 718: fileType property text (type of files written by the open file / write commands)
    // ["ttxtTEXT"]
    Handle filetype;
    // 722-734: what the last find found, the handles the interpreter keeps (find.line, text,
    // chunk and field of its context) [made at start]
    Handle foundline;
    Handle foundtext;
    Handle foundchunk;
    Handle foundfield;
    // 738: mehand, now the interpreter context's messages.mehand
    UInt8 reserved738[4];
    // 742: the result: text handle set by commands (stringtohand(resultstr(n), result)) and emptied
    // before about 35 commands [empty handle]
    Handle result;
    // 746: card stack of the push and pop commands [empty handle]
    Handle pushed;
    // 750: recently visited cards (recent card list; back/forth and the recent dialog use it)
    // [empty handle]
    Handle recent;
    // 754: cards to return to with go forth, filled as go back walks the recent list (forthList
    // function) [empty handle]
    Handle forthcards;
    // 758: the frame of a find as external code sees it: the interpreter keeps its own (find.rect
    // of its context) [top 32767, left 32767, bottom -32768, right -32768: empty]
    Rect foundrect;
    // 766: findwind, now the interpreter context's find.wind
    UInt8 reserved766[4];
    // 770: index of the part the mouse is in for mouseEnter/mouseWithin/mouseLeave, -1 none (776 is
    // its window) [-1]
    SInt16 mousespot;
    // 772: part list holding the part tracked for mouseEnter/mouseWithin/mouseLeave (mousespot is
    // its index, mousewind its window)
    Handle mouselist;
    // 776: window of mousespot
    WindowRef mousewind;
    // 780: set when a paint session starts
    SInt16 paintword780;
    // 782: kind of selection a paste of a picture into the bitmap being painted makes: 312
    // rectangular (set by the paste), 303 lasso (set by the picture-comment callback when the
    // picture carries comment 12345)
    SInt16 pastekind;
    // 784: byte size of the pixel buffer of the bitmap being painted (and of its selection and
    // scratch copies)
    UInt32 paintsize;
    // 788: baseline start of the paint text being typed: 8 pixels below the click of the paint text
    // tool, at its horizontal position
    Point textpoint;
    // 792: current marching-ants pattern of paint selections (one of the 8 shifts of the diagonal
    // stripe, advanced every step)
    Pattern antspat;
    // 800: the paint selection's pixels are still part of the bitmap (not yet lifted by a drag);
    // cleared when the selection is first dragged or pasted
    SInt16 selinplace;
    // 802: the bitmap being painted has 8-bit indexed pixels (else 1-bit)
    SInt16 paintcolor;
    // 804: rectangle of the paint selection (rectangular or the bounds of the lasso selection),
    // card coordinates
    Rect selrect;
    // 812: bounds of the bitmap being painted (its part rectangle), card coordinates; bounds of
    // every paint port and world
    Rect paintbounds;
    UInt8 reserved820[108];
    // 928: pixel buffer of the bitmap being painted (the part's contents handle)
    Handle paintbits;
    // 932: pixel buffer of the paint selection, same size and layout as the bitmap
    Handle selbits;
    UInt8 reserved936[4];
    // 940: scratch pixel buffer of the bitmap's size (rubber bands, hit tests, marching ants)
    Handle scratchbits;
    // 944: text record of the paint text being typed (created off-screen when painting starts)
    TEHandle painttext;
    // 948: print state word kept by the print commands (0 none, 1 or 2, bit 0 or-ed in once print
    // settings were accepted); open printing and close printing reset it to 0
    UInt16 printstate;
    // 950: version marker word: 10 [10]
    SInt16 marker950;
    // 952: the expression evaluator's stack, the block the interpreter keeps (stacks.exprstack of
    // its context) [made at start]
    Ptr exprstack;
    // 956: the last click was a double click (dclick); cleared each loop pass [0, every pass]
    SInt16 dblclicked;
    // 958: drawing goes to an off-screen capture (printing, picture export, movie recording): each
    // part is drawn through a temporary world and composited, within mainglobals.capturerect
    SInt16 capturing;
    // 960: index of the graphic part whose text or points are being edited, -1 none [-1]
    SInt16 graphidx;
    // 962: text engine record of the text graphic being edited
    WEReference graphte;
    // 966: part list holding the graphic being edited
    Handle graphspots;
    // 970: window of the graphic being edited
    WindowRef graphwind;
    // 974: set by the high-function-key event handler; the interrupt function returns it (flushing
    // pending events when set) and clears it; idle clears it
    SInt16 interrupted;
    // 976: backDrop window (backDrop property; refused in plug-in mode)
    WindowRef backdrop;
    // 980: allowModal property [1]
    SInt16 allowmodal;
    // 982: set and read by the history command
    SInt16 historyflag;
    // 984: allowToolTips property
    SInt16 allowtooltips;
    // 986: contents of the message box (putting into the message box writes here) [empty handle]
    Handle msgtext;
    // 990: allowEmptyPaint property
    SInt16 allowemptypaint;
    // 992: allowDoubleClick property
    SInt16 allowdoubleclick;
    // 994: serialControl property: serial port settings bit field (0x14C01 by default) [0x14C01]
    UInt32 serialcontrol;
    // 998: select the whole message box text when it is next activated [1]
    SInt16 msgselect;
    // 1000: text record of the message box [text-edit record]
    TEHandle msgte;
    // 1004: the message box window [message box window]
    WindowRef msgwind;
    // 1008: the message box's status line (length-prefixed text, drawn at 15,33 in 9-point type)
    // [empty]
    Str255 msgstatus;
    UInt8 reserved1264[6];
    // 1270: the open field's text was changed since it was opened (set after typing, deleting,
    // dropping or pasting into it)
    SInt16 fieldchanged;
    // 1272: index of the open (active, being edited) field part in fieldspots, -1 when no field is
    // open [-1]
    SInt16 fieldidx;
    // 1274: record id marked changed when the open field's text changed (the window's current card
    // record when the text tool opens a field)
    SInt32 fieldrec;
    // 1278: set to 1 when the field being opened has lockText, cleared when a field is opened
    // otherwise, closed, or opened quietly by the text tool; key, click, paste and cursor code test
    // it (a browse click on an open locked field is then handled as a part click)
    SInt16 fieldflag1278;
    // 1280: project (open project record) of the open field, for marking its record changed
    starfile* fieldproj;
    // 1284: text-engine record of the open field
    WEReference fieldwe;
    // 1288: part list that holds the open field
    Handle fieldspots;
    // 1292: window of the open field
    WindowRef fieldwind;
    // 1296: colour table in force for the open field
    Handle fieldclut;
    // 1300: a lasso selection exists in the paint session
    SInt16 lassosel;
    // 1302: paint text is being typed into the bitmap being painted (keys go to it)
    SInt16 painttexton;
    // 1304: the bitmap was changed during this paint session (its owner record is marked changed on
    // close)
    SInt16 paintchanged;
    // 1306: index of the paint (bitmap) part being painted, -1 none [-1]
    SInt16 paintidx;
    // 1308: record id of the card or background that owns the bitmap being painted
    SInt32 paintrec;
    // 1312: a rectangular selection exists in the paint session (select, select all)
    SInt16 rectsel;
    // 1314: project of the paint session
    starfile* paintproj;
    // 1318: part list holding the bitmap being painted
    Handle paintspots;
    // 1322: window of the paint session
    WindowRef paintwind;
    // 1326: colour table of the card or background that owns the bitmap being painted
    Handle paintclut;
    // 1330: kind of the object clipboard contents, set by copy and cut and read by paste
    SInt16 clipkind;
    // 1332: internal object clipboard: part list of copied parts [empty handle]
    Handle clipspots;
    // 1336: colour table of the parts on the internal clipboard [empty handle]
    Handle clipclut;
    // 1340: version marker word: 15 [15]
    SInt16 marker1340;
    // 1342: 8-byte gray pattern (0xAA55AA55 0xAA55AA55) used for dimmed drawing [0xAA55AA55,
    // 0xAA55AA55]
    Pattern graypat;
    UInt8 reserved1350[4];
    // 1354: lockErrorDialogs property: script errors send "scriptError" only and show no alert
    SInt16 lockerrordialogs;
    // 1356: the window of the last find, the handle the interpreter keeps (find.window of its
    // context) [made at start]
    Handle foundwindow;
    // 1360: never written; the user-cancel test reads it (reads 0)
    SInt16 word1360;
    // 1362: version marker word: 16 [16]
    SInt16 marker1362;
    // 1364: the movie services are present (set by main at start) [movie services started]
    SInt16 hasqt;
    // 1366: list of open movie records [empty handle with movie services]
    Handle movies;
    // 1370: number of open movies (drawmovies and the idle loop walk movies when > 0)
    SInt16 moviecount;
    // 1372: top of the switch stack as external code sees it between events (the interpreter's
    // is stacks.switchtop of its context) [-1, every pass]
    SInt16 switchtop;
    // 1374: movieIdle property
    SInt16 movieidle;
    // 1376: never written by the player; handed to external code on request
    UInt32 long1376;
    // 1380: text-to-speech is available (speech query) [speech present]
    SInt16 hasspeech;
    // 1382: the queued speech requests of the say command, in order [empty handle with speech]
    Handle speechchan;
    // 1386: number of queued speech requests (checkspeech removes finished ones; sendmes runs
    // checkspeech while it is non-zero)
    SInt16 speechqueue;
    // 1388: open animation (film/PICS) records of the play-film commands [empty handle]
    Handle films;
    // 1392: open sound channel records (open sound, play, close sound) [empty handle]
    Handle sounds;
    UInt8 reserved1396[8];
    // 1404: line description of the last click in a field (clickLine) [empty handle]
    Handle clickline;
    // 1408: text clicked in a field (clickText) [empty handle]
    Handle clicktext;
    // 1412: chunk description of the last click in a field (clickChunk) [empty handle]
    Handle clickchunk;
    // 1416: showGroups property (grouped text is underlined by the text engine drawing)
    SInt16 showgroups;
    // 1418: explicitVariables property (undeclared variables are an error)
    SInt16 explicitvars;
    // 1420: internationalCompare property (text comparison through the system's script-aware
    // compare)
    SInt16 intlcompare;
    // 1422: sound file playing is available (checked at start; play tests it) [file playing
    // present]
    SInt16 hasfileplay;
    // 1424: version marker word: 17 [17]
    SInt16 marker1424;
    // 1426: handle of the statrec settings record (36 bytes = 18 words, from resource 'STAT' 0 or
    // built-in defaults); several property getters and start-up code read its words [settings
    // record]
    Handle stat;
    // 1430: version of the sound manager noted by hasfileplay; its major version is the top byte
    UInt32 soundversion;
    // 1434: bufferMode property: pixel depth of the off-screen drawing buffer (main sets it from
    // the screen; resyncoffscreen updates it) [screen depth or settings word 8]
    SInt16 buffermode;
    // 1436: multiEffect property
    SInt16 multieffect;
    // 1438: cache of decoded pictures (picture buffers; purged by age and size against pictcache)
    // [empty handle]
    Handle pictbuffers;
    // 1442: version marker word: 25 [25]
    SInt16 marker1442;
    UInt8 reserved1444[16];
    // 1460: streamBuffer property (8192 by default) [8192]
    UInt32 streambuffer;
    // 1464: streamRate property
    UInt32 streamrate;
    // 1468: streamMode property
    SInt16 streammode;
    // 1470: stream setting, cleared at start
    UInt32 stream1470;
    // 1474: stream setting, cleared at start
    UInt32 stream1474;
    // 1478: stream setting, cleared at start
    UInt32 stream1478;
    // 1482: stream setting, cleared at start
    SInt16 stream1482;
    // 1484: never written; picture import reads it (reads 0)
    SInt16 word1484;
    // 1486: version marker word: 30 [30]
    SInt16 marker1486;
    // 1488: allowDragAndDrop property (the drag manager handlers are installed and removed with it)
    SInt16 allowdnd;
    // 1490: allowMouseWithin property [1]
    SInt16 allowmousewithin;
    // 1492: allowMouseMessages property (mouse messages and mouseWithin handling) [1]
    SInt16 allowmousemessages;
    // 1494: cleared by initglobs/initparameters among the property defaults
    SInt16 flag1494;
    // 1496: modernLook property [1]
    SInt16 modernlook;
    // 1498: address of the menu-set table, set by initmenusets
    menusetrec* menusetsptr;
    // 1502: pointer to the font menu record (static fontmenu of the menus module), 0 when there is
    // none
    MenuRef* fontmenu;
    // 1506: the font menu currently shows each font in its own face (set by the WYSIWYG font menu
    // builder, cleared when the font menu is reloaded or fonts change)
    SInt16 wysiwygshown;
    // 1508: the object being dragged out of a card by drag-and-drop (dragObject property) [empty
    // handle]
    Handle dragobject;
    // 1512: the drag being tracked or received, 0 when none (set by the drag tracking/receive
    // handlers; cleared by clearDragVars and by main; the dragFlavors property lists its flavors)
    DragRef curdrag;
    // 1516: drag manager available [drag manager present]
    SInt16 hasdragmgr;
    // 1518: appearance manager available (modernLook can only be set with it) [appearance present]
    SInt16 hasappearance;
    // 1520: list of open scripting components [empty handle]
    Handle osacomponents;
    // 1524: wysiwygFontMenu property
    SInt16 wysiwygfontmenu;
    // 1526: appleEventTimeout property in ticks (-1 default timeout, -2 no timeout) [-1]
    SInt32 aetimeout;
    // 1530: showFocusRects property [1]
    SInt16 showfocusrects;
    // 1532: set when a drop was received in a card window; part selection tests and clears it
    SInt16 dropped;
    // 1534: set while the scroll bar of a field is being clicked (tool tracking sets it around the
    // scroll click); field and card drawing test it
    SInt16 scrollingfield;
    // 1536: speech recognition system
    SRRecognitionSystem recogsystem;
    // 1540: speech recognizer
    SRRecognizer recognizer;
    // 1544: allowRecognition property (recogPhrases sets it too)
    SInt16 allowrecog;
    // 1546: speech recognition is listening (listen command)
    SInt16 listening;
    // 1548: panorama support is available [panorama support present]
    SInt16 hasqtvr;
    // 1550: speech recognition is available [recognition present]
    SInt16 hasrecog;
    UInt8 reserved1552[2];
    // 1554: trydepth, now the interpreter context's stacks.trydepth
    UInt8 reserved1554[2];
    // 1556: allowDragExport property [1]
    SInt16 allowdragexport;
    // 1558: the program's 'glbl' resource 128, read at start (list drawing uses it) ['glbl' 128 or
    // 0]
    Handle glblres;
    // 1562: version marker word: 35 [35]
    SInt16 marker1562;
    UInt8 reserved1564[4];
    // 1568: current default cursor (findefaultcurs). Both cursors: a handle of a cursor in its
    // 68-byte resource form (cursors::toresource) that belongs to this field, 0xFFFFFFFF the
    // arrow, 0 none
    Handle defcursor;
    // 1572: cursor of the object under the mouse (objectcursor)
    Handle objcursor;
    // 1576: allowObjectCursors property
    SInt16 allowobjectcursors;
    UInt8 reserved1578[4];
    // 1582: allowTextServices property (new text-engine records register with the text services
    // manager) [settings word 11]
    SInt16 allowtsm;
    // 1584: allowListeningModes property [1]
    SInt16 allowlistenmodes;
    // 1586: dontLimitWindows property (windows may extend beyond the screen) [settings word 12 = 0]
    SInt16 dontlimitwds;
    // 1588: allowFavoriteFlavors property
    SInt16 allowfavorites;
    // 1590: text services manager available [text services present]
    SInt16 hastsm;
    // 1592: TSM-aware text editing available [inline input present]
    SInt16 hastsmte;
    // 1594: set to 1 by initglobs when the text services are present; a global property reads and
    // sets it [1 with text services]
    SInt16 tsmflag1594;
    // 1596: script system font-force setting (variable 8) saved by main and restored by quitfile
    // [saved setting]
    SInt16 savedfontforce;
    // 1598: text-services document created by initglobs, deleted by quitfile [new document]
    TSMDocumentID tsmdocument;
    // 1602: version marker word: 36 [36]
    SInt16 marker1602;
    // 1604: backgroundSleepTime: the event wait sleep in ticks while in the background (50) [50]
    UInt32 bgsleep;
    // 1608: foregroundSleepTime: the event wait sleep in ticks while in front (2) [2]
    UInt32 fgsleep;
    // 1612: set while rich text is being read
    SInt16 parsingrtf;
    // 1614: never written; the reading of old embedded objects tests it (reads 0)
    SInt16 word1614;
    // 1616: scriptCache property: maximum number of cached scripts (31) [31]
    SInt32 scriptcache;
    // 1620: objectCache property: maximum number of cached project records (40) [40]
    SInt32 objectcache;
    // 1624: pictCache property: picture buffer cache limit (20) [20]
    SInt32 pictcache;
    // 1628: set to 2 by initglobs beside the cache sizes [2]
    SInt16 cacheword1628;
    // 1630: set to 1 by initglobs beside the cache sizes [1]
    SInt16 cacheword1630;
    // 1632: set to 0 by initglobs beside the cache sizes
    SInt16 cacheword1632;
    // 1634: version marker word: 361 [361]
    SInt16 marker1634;
    // 1636: dontHidePalettes property (palettes stay visible when the program is in the background)
    SInt16 donthidepalettes;
    // 1638: version marker word: 362 [362]
    SInt16 marker1638;
    // 1640: set when a window was updated or the program was switched; tool tracking reads and
    // resets it, sendmes tests it
    SInt16 redrawn;
    // 1642: hash table of the keyword table built by hashtokens [keyword hash]
    Handle tokenhash;
    UInt8 reserved1646[12];
    // 1658: version marker word: 363 [363]
    SInt16 marker1658;
    // 1660: set to 1 at start and never changed; zoom, folder-queue and file-search code test it
    // [1]
    SInt16 flag1660;
    // 1662: never written; the printing code reads it (reads 0)
    UInt32 long1662;
    // 1666: directory id of the folder that holds the application (see appvol) [application folder]
    SInt32 appdir;
    // 1670: directory id of the folder against which file names without a full path are resolved
    // (see defvol) [desktop folder]
    SInt32 defdir;
    // 1674: never written; picture import reads it (reads 0)
    UInt32 long1674;
    // 1678: print session of the printing in progress
    PMPrintSession printsession;
    // 1682: page format of the printing in progress (page setup)
    PMPageFormat pageformat;
    // 1686: print settings of the printing in progress
    PMPrintSettings printsettings;
    // 1690: list of remembered folders (addir adds, killdir removes; file lookup walks it)
    Handle dirqueue;
    // 1694: scrap seed saved when the program last read or wrote the clipboard (compared to notice
    // outside changes)
    UInt32 scrapseed;
    // 1698: transtep property: step factor of visual effects (6) [6]
    SInt32 transtep;
    // 1702: trandelay property: extra delay per effect frame (0)
    SInt32 trandelay;
    // 1706: width of a scroll bar in pixels (15) [15]
    SInt16 sbarwidth;
    // 1708: width of a small scroll bar in pixels (11) [11]
    SInt16 smallsbarwidth;
    // 1710: pointer read by drop and scrolling code; never set, so it stays 0
    void* ptr1710;
    // 1714: pointer read by the clipboard services and the quit inter-application event; never set,
    // so it stays 0
    void* ptr1714;
    UInt8 reserved1718[4];
    // 1722: control being tracked in a dialog, ruler or scroll click (tracking code sets it; the
    // control squash/unsquash code tests it)
    ControlRef trackctl;
    // 1726: part list of the part being drawn (set before drawing so that the dimming tests and the
    // native-control callbacks can find the part; -1 index in mainglobals.drawnidx when none)
    Handle drawnspot;
    // 1730: index in mainglobals.drawnspot of the part being drawn, -1 when none
    SInt16 drawnidx;
    // 1732: set while draweffect runs the effect queue; docontrolup, UnsquashDefaults and
    // docontroldown give default push buttons no special treatment while it is set
    SInt16 effectrunning;
    // 1734: tick count at which the next browse-mode mouse-tracking pass of runedit (code 5) is
    // due; set to now + trackticks
    UInt32 nexttrack;
    // 1738: interval in ticks between the event loop's browse-mode mouse tracking passes (cursor,
    // mouseWithin); 0 (the default) = every pass; the next due time is kept at offset 1734
    SInt16 trackticks;
    // 1740: allowTransitions property (window show/hide transitions)
    SInt16 allowtransitions;
    // 1742: transitionLoc property, vertical coordinate
    SInt16 tranlocv;
    // 1744: transitionLoc property, horizontal coordinate
    SInt16 tranloch;
    // 1746: start of the timer task record of the animated cursor (link, type); the task record
    // runs on through cursorhand to the end of the reserved words after it
    UInt8 cursorrec[6];
    // 1752: procedure word of the animated cursor's timer task: non-zero while the task is
    // installed; resume re-primes the task for 500 ms when it is set
    void* cursorhand;
    // 1756: rest of the animated cursor's timer task record (count, wake-up, reserved)
    UInt8 cursortask[12];
    // 1768: kept by the statement executor across statements
    UInt32 runblock1768;
    // 1772: items were added to the system Help menu (set by InsertHelpMenu, buildmenubar,
    // lowinsert); HandleEvent then looks up command keys in the Help menu
    SInt16 helpitems;
    // 1774: a high-level event arrived while a file dialog was up (the dialog's event filter sets
    // it; the wildcard inter-application handler then suspends its event into
    // mainglobals.suspendedevent); main clears it and resumes the event
    SInt16 gotopen;
    // 1776: set while a window is closed and opened again in a new style or with new flags: closing
    // then keeps the platform window, sends no "closeProject" and does not quit; window layering
    // and the card window style code test it
    SInt16 windstyled;
    // 1778: singleWindowLayer property
    SInt16 singlewindowlayer;
    // 1780: openResourceForks property (openvir opens a project's resource fork) [settings word 13
    // != 0]
    SInt16 openresforks;
    // 1782: settings word 14 non-zero (initglobs); nothing in the player reads it [settings word 14
    // != 0]
    SInt16 statflag1782;
    // 1784: set by the composition of a card's parts, read by drawhand
    SInt16 drawinggroup;
    // 1786: set by the activate dispatch when the current window is neither an external's window
    // nor the display window; cleared when a card is drawn; the restoring of native default buttons
    // tests it
    SInt16 flag1786;
    // 1788: the native control of the part being tracked was to be disposed during tracking
    // (dumpspotcontrol re-shows it and sets the flag instead); the browse click (contutil) disposes
    // and redraws after tracking and clears the flag
    SInt16 deferreddispose;
    // 1790: status of a message sent by the control action procedure PtoolRTtrackbtn during
    // TrackControl; cleared before tracking by contutil
    SInt16 trackstatus;
    // 1792: address of carbonproctable [callback table]
    void* procs;
    // 1796: graphics port drawing into the bitmap's pixel buffer
    GrafPtr paintport;
    // 1800: graphics port drawing into the selection's pixel buffer
    GrafPtr selport;
    // 1804: one-bit world over the bitmap bounds holding the selection mask (lasso region, selected
    // rectangle, seed-fill region)
    GWorldPtr maskworld;
    // 1808: graphics port drawing into the scratch pixel buffer
    GrafPtr scratchport;
    UInt8 reserved1812[8];
    // 1820: networking client context opened by initglobs (0 when that failed) [networking context]
    void* otcontext;
    // 1824: set by tool tracking (handletools), cleared by the event loop
    SInt16 toolbusy;
    // 1826: allowAutomaticFlavors property [1]
    SInt16 allowautoflavors;
    // 1828: the window that stood in front of a window being rebuilt by a style or flags change (-1
    // when none); setprocid places the new window behind it
    UInt32 newattrs;
    UInt8 reserved1832[4];
    // 1836: never written; the window layering reads it (reads 0)
    UInt32 long1836;
    UInt8 reserved1840[8];
    // 1848: generic document icon (creator 'macs', type 'docu') used as a placeholder by native
    // buttons [system document icon]
    IconRef docicon;
    // 1852: constant 72 written by initglobs among the version marker words; nothing in the player
    // reads it [72]
    SInt16 marker72;
    UInt8 reserved1854[2];
    // 1856: pastePictureData property (1860 holds its scrap seed)
    SInt16 pastepicturedata;
    UInt8 reserved1858[2];
    // 1860: scrap seed saved with pastePictureData
    UInt32 pastepictseed;
    // 1864: drag-and-drop tracking state
    UInt32 dragvar1864;
    // 1868: drag-and-drop tracking state: the drag highlight
    UInt32 dragvar1868;
    // 1872: drag-and-drop tracking state
    UInt32 dragvar1872;
    // 1876: drag-hilite state of the drag in progress (the tracking handler stores the tracking
    // message; 3 = hilite shown)
    SInt16 dragstate;
    // 1878: drag-and-drop tracking state, cleared when a drag ends
    SInt16 dragvar1878;
    // 1880: set when the drag tracking and receive handlers are installed
    UInt32 draghandlers;
    // 1884: progressTicks property [3]
    SInt32 progressticks;
    UInt8 reserved1888[4];
    // 1892: printing state: paper sizes and printable rectangle
    UInt32 printvar1892;
    UInt8 reserved1896[10];
    // 1906: printing options set by the open and print commands; its bytes are tested one by one
    UInt32 printflags1906;
    // 1910: document name for printing (comopen empties it; the print commands pass it)
    Str255 printname;
    // 2166: printLabel property text (printed on each page)
    Handle printlabel;
    // 2170: the animated busy cursor is running (the cursor property and the statement runner stop
    // it and clear the flag)
    SInt16 busycursor;
    // 2172: set while a scripting-component script is compiled or run from a field or text; cleared
    // when done; the inter-application event handler tests it
    SInt16 osacompiling;
    // 2174: set while a compiled scripting-component script runs; cleared when done
    SInt16 osarunning;
    // 2176: localDelimiters property: each message level keeps its own line, item and word
    // delimiters (1 by default) [1]
    SInt16 localdelims;
    // 2178: quartzText property (text drawing through the anti-aliasing renderer; the styled-text
    // drawing and selection code read it); at start non-zero when the system offers the text-flag
    // call [text-flag call present]
    UInt32 quartztext;
    // 2182: the application's file (volume, folder, name) from the process information (initglobs)
    // [application file]
    FSSpec appspec;
    // 2252: font container of the shared project's resource file (dumpglobs deactivates its fonts
    // and clears it)
    FSSpec sharefontspec;
    UInt8 reserved2322[70];
    // 2392: pointer to the windows menu record (static windowsmenu of the menus module); menu-bar
    // enabling uses it
    MenuRef* windowsmenu;
    UInt8 reserved2396[4];
    // 2400: never written; read by the clean-up at fatal signals (reads 0)
    UInt32 long2400;
    // 2404: validateUserProps property
    SInt16 validateuserprops;
    // 2406: set by the inter-application event dispatcher; on its next pass the main loop clears it
    // and, when flushpending is set, flushes the buffered window ports
    SInt16 flushnext;
    // 2408: inter-application event suspended by the wildcard handler while a file dialog was up;
    // main resumes it
    AEDesc suspendedevent;
    UInt8 reserved2416[4];
    // 2420: defaultFolder property: folder where file dialogs open (8 bytes: descriptor type at
    // 2420, data handle at 2424; empty when unset)
    AEDesc defaultfolder;
    // 2428: set to 1 at start and never changed; the text engine's paste tests it [1]
    SInt16 flag2428;
    UInt8 reserved2430[6];
    // 2436: changed-since-saved flag kept by setdirtyflag and getdirtyflag
    SInt16 drawdirty;
    UInt8 reserved2438[22];
    // 2460: set while a card is drawn into an off-screen world for export (list drawing tests it)
    SInt16 exporting;
    // 2462: version marker word: 40 [40]
    SInt16 marker2462;
    // 2464: never written; the file dialogs' type filters read it (reads 0)
    UInt32 long2464;
    // 2468: this process's serial number (initglobs) [this process]
    ProcessSerialNumber ourpsn;
    UInt8 reserved2476[2];
    // 2478: argument of the quit inter-application event, kept for the quick-relaunch restore (the
    // transition-location reader tests it)
    SInt16 quitmode;
    // 2480: the main event loop is running (cleared in main's wait for the first window, set on
    // every loop pass); menu-bar clicks and getnextevent's mask test it [0, then 1 every pass]
    SInt16 inloop;
    // 2482: volume of the temporary-items folder (FindFolder at start; application folder when not
    // found); tempdir at 2496 [folder found at start]
    SInt16 tempvol;
    // 2484: volume of the users folder (initglobs) [folder found at start]
    SInt16 usersvol;
    // 2486: volume of the desktop folder; desktopdir at 2504 [folder found at start]
    SInt16 desktopvol;
    // 2488: volume of the documents folder; docsdir at 2508 [folder found at start]
    SInt16 docsvol;
    // 2490: volume of the music folder; musicdir at 2512 [folder found at start]
    SInt16 musicvol;
    // 2492: volume of the pictures folder; picsdir at 2516 [folder found at start]
    SInt16 picsvol;
    // 2494: volume of the movies folder; moviesdir at 2520 [folder found at start]
    SInt16 moviesvol;
    // 2496: directory id of the temporary-items folder (card copies to the clipboard are written
    // there) [folder found at start]
    SInt32 tempdir;
    // 2500: directory id of the users folder (initglobs) [folder found at start]
    SInt32 usersdir;
    // 2504: directory id of the desktop folder [folder found at start]
    SInt32 desktopdir;
    // 2508: directory id of the documents folder [folder found at start]
    SInt32 docsdir;
    // 2512: directory id of the music folder [folder found at start]
    SInt32 musicdir;
    // 2516: directory id of the pictures folder [folder found at start]
    SInt32 picsdir;
    // 2520: directory id of the movies folder [folder found at start]
    SInt32 moviesdir;
    // 2524: address of the callback table handed to external code (carbonprocs), stored when xinit
    // first fills that table
    void* xinit2524;
    // 2528: never written; handed to external code on request (reads 0)
    UInt32 long2528;
    // 2532: tested by update and drop code; never set, so it reads 0
    SInt16 flag2532;
    // 2534: pixel depth of the off-screen world (CreateOffScreen)
    SInt16 offdepth;
    // 2536: row-bytes word of the offscreen world's pixel map (CreateOffScreen)
    UInt16 offrowbytes;
    // 2538: lock nesting count of the offscreen world's pixels
    UInt16 offlocks;
    // 2540: bounds of the offscreen world (SetOffScreenBounds, SetOffScreenSize)
    Rect offbounds;
    // 2548: the offscreen graphics world (CreateOffScreen)
    GWorldPtr offworld;
    // 2552: the offscreen world's pixel map while locked
    PixMapHandle offpixmap;
    // 2556: base address of the offscreen pixels while locked
    Ptr offbase;
    // 2560: the offscreen pixels are locked
    SInt16 offlocked;
    // 2562: version marker word: 41 [41]
    SInt16 marker2562;
    UInt8 reserved2564[4];
    // 2568: the dock menu while one is set (setdockmenuline and removedockmenu write it; the dock
    // handler requires it)
    MenuRef dockmenu;
    // 2572: copy of the 40-byte menu-line entry of the menu used as the dock menu (its first word
    // is compared by isdockmenuline; the menu's ID in it is what the dockMenu property returns)
    menuline dockline;
    UInt8 reserved2612[6];
    // 2618: fifteenth word of intltables copied here by initglobs [from the tokenizer resource]
    SInt16 intlword2618;
    // 2620: copy of the international tokenizer resource's table (initglobs) [from the tokenizer
    // resource]
    UInt8 intltables[172];
    UInt8 reserved2792[90];
    // 2882: while 0 the rectangle procedure of callback slot 353 draws nothing; while set it passes
    // every drawing verb to the standard routine; cleared by button tracking
    SInt16 noeraserect;
    // 2884: while 0 the region procedure of callback slot 354 draws nothing; while set it passes
    // every drawing verb to the standard routine; cleared by button tracking
    SInt16 noeraseregion;
    // 2886: contextual menus are available and initialised (initglobs) [contextual menus present]
    SInt16 hascontextmenus;
    // 2888: the current mouse-down is a contextual click (set by the event loop and the
    // contextual-click command)
    SInt16 contextclick;
    // 2890: offset of the run's first error as external code sees it between events (the
    // interpreter's is errors.offset of its context) [-1, every pass]
    SInt32 erroroffset;
    // 2894: tabSize property: default tab width of text fields in pixels (36) [36]
    SInt16 tabsize;
    // 2896: an answer, ask, alert or list dialog is up (set when it opens, cleared when it closes)
    SInt16 dialogup;
    // 2898: the platform event being handled: handler call reference, event reference and user
    // data, each 32 bits; set by enterCarbonEvent and the platform handlers, cleared by
    // exitCarbonEvent; nothing in the player reads it
    carboneventrec carbonevent;
    // 2910: 1-based index of the embedded object under the last click in a locked field (0 none)
    UInt32 clickobject;
    // 2914: result of the message sent for a click on an embedded field object
    SInt16 objclickresult;
    // 2916: clicks asked for by the clickFieldObject (sets 0) and dblClickFieldObject (adds 1)
    // commands; the field click code reads it
    SInt16 objclickcount;
    // 2918: dialingTime property (400) [400]
    SInt32 dialingtime;
    // 2922: modem dialing in progress (checked by the main loop each pass)
    UInt32 dialing;
    // 2926: time kept by the modem dialing in progress
    UInt32 dialtick;
    // 2930: flags of the printing in progress; bit 0x10000000 = a batch print session is open (open
    // printing ... close printing); tested as bit 0x10 of byte 2933
    UInt32 printflags;
    // 2934: printing state of the print command and batch printing
    SInt16 printword2934;
    // 2936: data handed to the embedded-object creation handlers of the text engine (picture or
    // file being inserted)
    Handle newobjdata;
    // 2940: kind word handed with newobjdata
    SInt16 newobjkind;
    // 2942: second value handed with newobjdata
    UInt32 newobjextra;
    UInt8 reserved2946[4];
    // 2950: the inter-application event being handled by the wildcard handler
    AEDesc* curappleevent;
    // 2954: paletteOpacity property
    SInt16 paletteopacity;
    // 2956: backgroundScriptTime property (5) [5]
    SInt32 bgscripttime;
    // 2960: foregroundScriptTime property (90) [90]
    SInt32 fgscripttime;
    UInt8 reserved2964[25];
    // 2989: byte written by the card clipping routines
    UInt8 clipbyte2989;
    UInt8 reserved2990[6];
    // 2996: never written; the loading of the text-services bundles reads it (reads 0)
    SInt16 word2996;
    UInt8 reserved2998[2];
    // 3000: handle of the text-services glue record [cleared 216-byte handle]
    Handle cocoaglue;
    // 3004: scale factor applied to font sizes of imported rich text (1.0; 1.3333334 when set for
    // 72/96 conversion) [1.0]
    float rtfscale;
    UInt8 reserved3008[72];
    // 3080: the player's preferences domain, set by initglobs; nothing in the player reads it
    // [preferences domain]
    const void* prefsdomain;
    // 3084: fieldScrollStep property (10) [10]
    SInt16 fieldscrollstep;
    // 3086: cardScrollStep property (20) [20]
    SInt16 cardscrollstep;
    // 3088: note allocator opened for tunes (sing/play tune)
    ComponentInstance tunealloc;
    // 3092: tune player component
    ComponentInstance tuneplayer;
    // 3096: tune value read by the tune and sound players
    UInt32 tune3096;
    // 3100: tune value read by the sound player
    UInt32 tune3100;
    // 3104: third tune value read by the tune header builder
    UInt32 tune3104;
    // 3108: set and tested by the window property setter
    SInt16 setwindflag;
    // 3110: buffered window ports need flushing (EconomyFlush sets it; checkflush flushes and
    // clears it)
    SInt16 flushpending;
    // 3112: proportionalScrolling property [1]
    SInt16 proportionalscrolling;
    // 3114: version marker word: 45 [45]
    SInt16 marker3114;
    // 3116: idleControls property (native controls get idle time) [1]
    SInt16 idlecontrols;
    // 3118: set around a paste into a field so that the tab-size hooks keep the pasted tabs
    SInt16 pasting;
    // 3120: set while parts are rendered into the clipboard picture (writedesk); control drawing
    // and list drawing test it
    SInt16 scrapdrawing;
    // 3122: set by content clicks on native controls, read by the metal window control drawing
    UInt32 metalcontrol;
    // 3126: a drop into a card window is being received (the statement runner tests it)
    SInt16 dropping;
    // 3128: cleared by the drop handlers; set and tested by the statement runner
    SInt16 dropflag3128;
    // 3130: time of the last click seen by dclick (comreset clears it)
    UInt32 lastclicktime;
    // 3134: quartzPictures property
    SInt16 quartzpicts;
    // 3136: the processor's vector unit is present (initglobs) [vector unit present]
    SInt16 hasaltivec;
    // 3138: version marker word: 45 [45]
    SInt16 marker3138;
    // 3140: translucentDragLimit property: largest drag image area drawn translucent (0x100000)
    // [0x100000]
    SInt32 translucentdraglimit;
    // 3144: translucentDragOpacity property [1]
    SInt16 translucentdragopacity;
    // 3146: version marker word: 451 [451]
    SInt16 marker3146;
    // 3148: the no-cancel flag: set by "without cancel" of answer, ask and alert; the dialog then
    // has no cancel item and ignores Command-period; cleared when each dialog ends [0]
    SInt16 withoutcancel;
    UInt8 reserved3150[18];
    // 3168: save-extension request of ask file (0 none, 1 show the extension, 2 hide it); the
    // save dialog reads and clears it, every ask statement clears it [0]
    SInt16 saveextension;
    // 3170: set to 1 at start and never changed; gotosecond and openwindow test it [1]
    SInt16 flag3170;
    // 3172: version marker word: 452 [452]
    SInt16 marker3172;
    UInt8 reserved3174[4];
    // 3178: number of command-line arguments (from main) [argc]
    SInt32 argc;
    // 3182: command-line arguments (from main) [argv]
    char** argv;
    // 3186: allowLaunchArguments property: main sends each launch argument as a message [1]
    SInt16 allowlaunchargs;
    // 3188: set while a field is drawn (LowDrawField, WEUpdate); the erase proc tests it
    SInt16 drawingfield;
    // 3190: bottleneck procedure record (colour procedures) of metal windows, filled by
    // setmetaleraseprocs
    void* metalprocs[20];
    // 3270: list of mounted volumes [volume list]
    Handle volumelist;
    // 3274: first entry of the internal event queue
    InternalQueueEntry* queuehead;
    // 3278: last entry of the internal event queue
    InternalQueueEntry* queuetail;
    // 3282: screen-update lock depth (lockscreen raises and disables screen updates, unlockscreen
    // lowers and enables them at 0)
    SInt32 lockdepth;
    // 3286: the main bundle, set by main and finderfile [main bundle]
    void* mainbundle;
    // 3290: a click or drag simulated by the click/drag commands is in progress
    SInt16 fakeclick;
    // 3292: version marker word: 46 [46]
    SInt16 marker3292;
    // 3294: kept by the machine-profile query
    UInt32 profile3294;
    // 3298: kept by the machine-profile query
    UInt32 profile3298;
    // 3302: allowDeleteCardMessages property
    SInt16 allowdeletecardmessages;
    // 3304: version marker word: 462 [462]
    SInt16 marker3304;
    // 3306: set while a field is printed; field drawing then does not grey text
    SInt16 printingfield;
    // 3308: the signal catchers of the pointer-validity probe are installed
    SInt16 sigcatchers;
    // 3310: refreshInsertedScripts property
    SInt16 refreshinsertedscripts;
    UInt8 reserved3312[2];
    // 3314, 3318: the switch and repeat stacks, the handles the interpreter keeps
    // (stacks.switchstack and repeatstack of its context) [made at start]
    Handle switchstack;
    Handle repeatstack;
    // 3322: stack budget of the script interpreter in bytes: the stack size limit with its top bit
    // cleared, less 65536, at least 262144; myStackSpace measures the stack used so far against it
    // [stack budget]
    UInt32 stacklimit;
    // 3326: information block for external code, set by initxcmdinfo [information block]
    void* xcmdinfo;
    // 3330: ignoredKeys property: characters the open field ignores
    Handle ignoredkeys;
    // 3334: set while a card is drawn into an export world; the picture copy proc tests it
    SInt16 exportbits;
    // 3336: version marker word: 463 [463]
    SInt16 marker3336;
    // 3338: externals waiting to be unloaded (condemnaway adds; killcondemnedaways frees at idle)
    Handle condemned;
    // 3342: second handle of items waiting to be unloaded (killcondemnedaways and xdump empty and
    // release it); checkidle tests it
    Handle condemned2;
    // 3346: the rectangle being captured while mainglobals.capturing is set (printing, picture
    // export, movie recording): drawing skips parts whose bounds do not meet it and clips to it;
    // emptied when the capture ends [empty]
    Rect capturerect;
    // 3354: set while an external routine runs
    SInt16 inexternal;
    // 3356: version marker word: 464 [464]
    SInt16 marker3356;
    // 3358: never written; the file dialogs' type filters read it (reads 0)
    UInt32 long3358;
    // 3362: version marker word: 47 [47]
    SInt16 marker3362;
    UInt8 reserved3364[2];
    // 3366: version marker word: 471 [471]
    SInt16 marker3366;
    UInt8 reserved3368[2];
    // 3370: version marker word: 48 [48]
    SInt16 marker3370;
    // 3372: comdefined, now the interpreter context's messages.comdefined
    UInt8 reserved3372[223];
    // 3595: fundefined, now the interpreter context's messages.fundefined
    UInt8 reserved3595[203];
    UInt8 reserved3798[2];
};
#pragma pack(pop)

// The data of the program's 'glbl' resource 128 (glblres): the address of
// mainglobals, a host pointer as the record's own address fields are, then
// the id of the list field and of its list while a list draws or takes a
// click, 0 otherwise.
#pragma pack(push, 2)
struct glbldata {
    mainglobalsrec* globals;
    UInt32 part;
    UInt32 list;
};
#pragma pack(pop)
static_assert(sizeof(glbldata) == 16);

// Classic size of the record, and the number of address slots that are host
// pointers here: 25 pointer fields, the project of curwind, the two projects
// of dockline and the 20 procedure slots of metalprocs.
inline constexpr std::size_t kMainGlobalsClassicSize = 3800;
inline constexpr std::size_t kMainGlobalsPointerSlots = 48;
static_assert(sizeof(void*) == 8, "the layout is defined for 64-bit hosts");
static_assert(sizeof(mainglobalsrec) == kMainGlobalsClassicSize + 4 * kMainGlobalsPointerSlots);
static_assert(offsetof(mainglobalsrec, menubar) == 0);
static_assert(offsetof(mainglobalsrec, restoring) == 2);
static_assert(offsetof(mainglobalsrec, menuset) == 4);
static_assert(offsetof(mainglobalsrec, startup) == 6);
static_assert(offsetof(mainglobalsrec, appresfile) == 10);
static_assert(offsetof(mainglobalsrec, menubarshown) == 14);
static_assert(offsetof(mainglobalsrec, windcount) == 20);
static_assert(offsetof(mainglobalsrec, creator) == 26);
static_assert(offsetof(mainglobalsrec, mbarheight) == 32);
static_assert(offsetof(mainglobalsrec, repeattop) == 34);
static_assert(offsetof(mainglobalsrec, exprdepth) == 36);
static_assert(offsetof(mainglobalsrec, screenrect) == 38);
static_assert(offsetof(mainglobalsrec, growlimit) == 46);
static_assert(offsetof(mainglobalsrec, suspended) == 58);
static_assert(offsetof(mainglobalsrec, projlist) == 60);

alignas(16) extern mainglobalsrec mainglobals;

// Creator code of the player's project files.
inline constexpr OSType kPlayerCreator = FOUR_CHAR_CODE("ZIZi");

// Sets every documented start value of mainglobals that does not depend on the
// running system (version marker words, property defaults, sizes, serial and
// index sentinels). Expects a cleared record; allocates nothing.
void initmainglobaldefaults();
