// The media commands that other command families hand over to.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

#include <cstdint>

#include <string>

struct atom;
struct hier;

// "close file", "close movie", "close sound", "close film", "close pics" and
// "close print job" (a batch print job open): the statement from its command
// word; 0 or an error.
[[nodiscard]] SInt16 closemedia(hier* path, atom* atoms, const UInt8* text, Handle vars);
// Shows (1) or hides (0) the controllers of the open movies.
void showhidecontrollers(SInt16 show);
// "start listening" and "stop listening": the statement from its command word.
[[nodiscard]] SInt16 comlisten(hier* path, atom* atoms, const UInt8* text, Handle vars);

// The forms of "open" that the media layer takes: "open film", "open movie",
// "open sound", "open file" and "open pics", each from the atom after
// "open"; 0 or an error.
[[nodiscard]] SInt16 openfilm(hier* path, atom* atoms, const UInt8* text, Handle vars);
[[nodiscard]] SInt16 openmovie(hier* path, atom* atoms, const UInt8* text, Handle vars);
[[nodiscard]] SInt16 opensound(hier* path, atom* atoms, const UInt8* text, Handle vars);
[[nodiscard]] SInt16 openfilex(hier* path, atom* atoms, const UInt8* text, Handle vars);
[[nodiscard]] SInt16 openpics(hier* path, atom* atoms, const UInt8* text, Handle vars);
// The page-setup dialog and the printing dialog that opens a print job
// (mainglobals.printstate: 1 without the print dialog, 2 without the page
// setup); 62 when cancelled.
[[nodiscard]] SInt16 pagesetup();
[[nodiscard]] SInt16 pagefile();
// Opens a batch print job to the printer (1), a file (2, named by the path)
// or a preview (4), named by mainglobals.printname, with the options of
// mainglobals.printstate and mainglobals.printflags1906; 62 when cancelled.
[[nodiscard]] SInt16 openbatchprintsession(SInt16 kind, Handle path);
// Closes every file a script opened (and a picture sequence or movie being
// recorded): before the script-error alert, and at the end of the program.
void closealluserfiles();
// Disposes of every movie shown in the window; redraws it when redraw is set
// (the multimedia layer's own, declared here for the commands that remove
// movies).
void dumpmoovs(WindowRef window, SInt16 redraw);
// Copies the text at the cursor up to the next return or NUL (at most 8192
// bytes; a longer line sets *truncated when given) into a new handle; the
// cursor is left on the character that ended the line. 1 when that is a
// return, 0 at the end of the text.
SInt16 collectoreturnlong(const UInt8** cursor, Handle* line, SInt16* truncated);

// --- printing ----------------------------------------------------------------
// The printing state the print command shares with the printing dialogs and
// batch jobs (the multimedia layer's own, declared here for the commands).
struct fred;
struct printingjob {
    UInt32 firstpage = 1, lastpage = 32000;  // the pages chosen (1 .. 32000)
    UInt32 pagecount = 0;                    // pages counted so far in the job
    UInt32 copies = 1;
    UInt16 batchstate = 0;                   // mainglobals.printstate when the batch job opened
};
printingjob& printing();
// Bits of mainglobals.printflags1906 (the print command's options) and of
// mainglobals.printflags (a batch job).
enum : UInt32 {
    printscale = 0x1,
    printframe = 0x2,
    printlabelled = 0x8,
    printjobnamed = 0x100,
    printcenter = 0x200,
    printtofilebit = 0x1000,
    printpreview = 0x8000,
    printnoprogress = 0x10000,
    printrasterized = 0x20000,
    printbatchopen = 0x10000000,
};
// Session and print settings made and validated: 0, 217 or 135.
[[nodiscard]] SInt16 printpreamble();
// A print system error as a command error (62 cancelled, 217 no printer,
// else other), with result text 109 and the number in the result; 0 for none.
[[nodiscard]] SInt16 printerror(OSStatus error, SInt16 other);
void printresultitem(SInt16 item);
// The page rectangle at the origin and the orientation; false without one.
bool printablearea(Rect* r, UInt16* orientation);
// A page format from the current one, with the page-setup dialog unless
// nodialog or the dialog state says it was answered; accepted: it is current.
[[nodiscard]] OSStatus printpageformat(Boolean* accepted, bool nodialog);
// The print dialog unless the settings were accepted; then the page range.
[[nodiscard]] OSStatus printdialog(Boolean* accepted);
// The document goes to a PDF file named as the script gave it.
[[nodiscard]] SInt16 printtofile(ConstStr255Param name, OSStatus* status);
// Ends a batch print job when one is open.
void closebatchprintsession();
// set printer, printCopies, printOrientation, printRange, paperSize.
[[nodiscard]] SInt16 setprinting(SInt16 word, fred* value);
// Releases the shared page format, print settings and session.
void resetprinting();
// The current card of the current window printed with the print dialogs,
// as the print-documents event asks: 37 when memory is short; painting, text
// graphics and the open field are put away first. 0 or an error number.
[[nodiscard]] SInt16 printcurrentwindow();
