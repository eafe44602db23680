// What the other subsystems ask of the externals and inter-application layer:
// the project's external modules, resident externals' hooks (sendxrtnevent),
// inter-application events and the set-up at start. The window classes
// (windowkind) are the shell's (shell/windowclasses.h).
#pragma once

#include "platform/events.h"
#include "platform/mactypes.h"
#include "platform/windows.h"
#include "shell/windowclasses.h"

struct starfile;

// Builds the project's list of external modules from its resources when it is
// opened; xdump releases them when it closes.
void xinit(starfile* project);
void xdump(starfile* project);
// Offers the event code to every resident external registered for it: the
// result of the one that took it, else 0.
SInt32 sendxrtnevent(WindowRef window, SInt16 code, void* data);
// Asks the system to bring the player to the front before a modal alert.
void notify(SInt32 ticks);

// Writes the hand-over preferences for the editor application: the time,
// with keepplace the current window's number and card position (else 0 and
// 0), and an alias record of the current project's file.
void setuptran(SInt16 keepplace);

// Delivers the events that resident externals posted.
void sendxrtnposted();
// Hands a high-level event to the inter-application event handling.
[[nodiscard]] OSErr doapplevent(const EventRecord* event);
// Unloads the externals whose unloading was deferred.
void killcondemnedaways();
// Start-up: the resident externals' callback table and event registry, the
// inter-application handlers, the information block for external code.
void initxrtns();
void inithandlers();
void initxcmdinfo();

// Hook codes offered to resident externals.
enum : SInt16 {
    hookclick = 2000,
    hookidle = 2001,
    hookdrag = 2002,
    hookgrow = 2003,
    hookclose = 2004,
    hookzoomstandard = 2005,
    hookzoomother = 2006,
    hookactivate = 2007,
    hookupdate = 2008,
    hookhighlevel = 2009,
    hookdisk = 2010,
    hookresume = 2011,
    hooksuspend = 2012,
    hookkeydown = 2013,
    hookautokey = 2014,
    hookanyevent = 2015,
    hookcursor = 2016,
    hookquit = 2017,         // the player is quitting; nothing is asked back
    hookmenubarbuilt = 2024,
    hookshowmenubar = 2025,  // with the current event: an answer keeps the bar hidden
    hookcollapse = 2031,
    hookproxy = 2032,
    hooklistclick = 2033,    // a click in a list field, with the current event: an answer takes it
    hookafterupdate = 2035,
    hookfirstwindow = 2036,  // the first window of a project opened
    hooklastwindow = 2037,   // the last window of a project is closing
};
