// What the shell asks of the externals and inter-application layer: resident
// externals' hooks, the window classes, inter-application events and the
// set-up at start.
#pragma once

#include "platform/events.h"
#include "platform/mactypes.h"
#include "platform/windows.h"

// Calls every resident external registered for the hook code (for the window
// or any window): non-zero when one took the event.
SInt16 sendxrtnevent(WindowRef window, SInt16 code, const EventRecord* event);
// Delivers the events that resident externals posted.
void sendxrtnposted();
// Non-zero when the window is valid and its kind fits the class code (100:
// card window or message box, 101 document card window, 107 floating ...).
SInt16 windowkind(WindowRef window, SInt16 classcode);
// Hands a high-level event to the inter-application event handling.
OSErr doapplevent(const EventRecord* event);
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
    hookcollapse = 2031,
    hookproxy = 2032,
    hookafterupdate = 2035,
};

// Window classes of windowkind.
enum : SInt16 {
    classcardormessage = 100,
    classdocumentcard = 101,
    classpalettecard = 102,
    classexternal = 103,
    classdocumentlayer = 106,
    classfloating = 107,
    classforeign = 108,
    classplayer = 109,
    classmessagebox = 110,
    classbackdrop = 111,
    classtooltip = 112,
    classdisplay = 131,
};
