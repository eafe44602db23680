// The command dispatcher: the table of built-in command words, restricted
// mode and the emptying of "the result".
#include "commands/syscom.h"

#include "platform/memory.h"
#include "script/atom.h"
#include "script/scripterrors.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"

#include <array>

namespace {

enum : UInt8 {
    clears = 1,   // "the result" is emptied before the handler runs
    refused = 2,  // refused while the current window is restricted
    picks = 4,    // the handler is picked by the words after the command
};

struct command {
    int token;
    comproc proc;
    UInt8 flags;
};

constexpr command commands[] = {
    {2002, comarith, 0}, // add
    {2003, comalert, 0}, // alert
    {2004, comanswer, clears}, // answer
    {2005, comappleevent, 0}, // ae/appleEvent
    {2006, comarrow, 0}, // arrowKey
    {2007, comask, 0}, // ask
    {2008, comautosize, 0}, // autoSize
    {2009, combeep, 0}, // beep
    {2010, combring, 0}, // bringFront
    {2013, comchoose, 0}, // choose
    {2014, comdelete, clears}, // clear
    {2015, comclick, 0}, // click
    {2016, comclickfieldobject, 0}, // clickFieldObject
    {2019, comclone, 0}, // clone
    {2020, comclose, clears}, // close
    {2028, compact, 0}, // compact
    {2030, comconvert, clears}, // convert
    {2031, comcopy, 0}, // copy
    {2032, comcut, 0}, // cut
    {2033, comcycle, 0}, // cycle
    {2034, comdefine, clears}, // define
    {2035, comdelete, clears}, // delete
    {2044, comdial, refused}, // dial
    {2045, comenabdisab, picks}, // disable
    {2046, comdisplay, clears}, // display
    {2047, comarith, 0}, // divide
    {2048, comdo, 0}, // do
    {2049, comdomenu, 0}, // doMenu
    {2054, comdblclickfieldobject, 0}, // doubleClickFieldObject
    {2055, comdrag, 0}, // drag
    {2064, comenabdisab, picks}, // enable
    {2066, comenter, 0}, // enterInField
    {2067, comentermsg, 0}, // enterKey
    {2071, comexport, clears | refused}, // export
    {2072, comfind, clears}, // find
    {2073, comflush, 0}, // flush
    {2075, comget, 0}, // get
    {2077, comgo, clears}, // go
    {2078, comgrab, 0}, // grab/grabber
    {2079, comgroup, 0}, // group/groups
    {2080, comhelp, refused}, // help
    {2081, comhide, 0}, // hide
    {2082, comhistory, 0}, // history
    {2085, comimport, clears | refused}, // import
    {2086, cominsert, 0}, // insert
    {2088, comwekeyinfield, 0}, // keyInField
    {2089, comkeystroke, 0}, // keyStroke
    {2091, comlaunch, clears | refused}, // launch
    {2096, comlistkey, 0}, // listKey
    {2097, comtrace, clears}, // load
    {2098, comlock, 0}, // lock
    {2100, comenukey, refused}, // menuKey
    {2112, comousewheel, 0}, // mouseWheel
    {2114, comove, 0}, // move
    {2117, comarith, 0}, // multiply
    {2118, comnew, clears}, // new
    {2129, comnotify, refused}, // notify
    {2130, comopen, clears}, // open
    {2139, compaste, 0}, // paste
    {2140, complay, clears}, // play
    {2142, compop, 0}, // pop
    {2143, compopup, 0}, // popUp
    {2145, comprint, clears}, // print
    {2146, comprotect, 0}, // protect
    {2147, compush, 0}, // push
    {2148, comput, 0}, // put
    {2149, computmsg, 0}, // putMessage/putMsg
    {2150, comquit, refused}, // quit
    {2152, comread, clears | refused}, // read
    {2153, comrecord, clears | refused}, // record
    {2154, comredo, 0}, // redo
    {2157, comremove, 0}, // remove
    {2158, comreply, clears | refused}, // reply
    {2159, comrequest, clears | refused}, // request
    {2160, comreset, 0}, // reset
    {2161, comreshape, 0}, // reshape
    {2167, comweretin, 0}, // returnInField
    {2168, comreturn, 0}, // returnKey
    {2169, comrevert, 0}, // revert
    {2170, comrotate, 0}, // rotate
    {2171, comRTFmerge, clears}, // rtfMerge
    {2172, comsave, 0}, // save
    {2173, comsay, clears | refused}, // say
    {2174, comerror, 0}, // scriptError
    {2178, comselect, 0}, // select
    {2181, comsend, clears}, // send
    {2182, combring, 0}, // sendBack
    {2183, comset, clears}, // set
    {2184, comsetdialogitem, refused}, // setDialogItem
    {2185, comsetwindow, refused}, // setWindow
    {2188, comshow, clears}, // show
    {2189, comshuffle, 0}, // shuffleBack
    {2190, comshuffle, 0}, // shuffleForward
    {2191, comsort, 0}, // sort
    {2193, comspin, 0}, // spin
    {2195, comstartstop, clears | refused}, // start
    {2197, comstartstop, clears | refused}, // stop
    {2198, comarith, 0}, // subtract
    {2200, comtab, 0}, // tabKey
    {2205, comtype, 0}, // type
    {2206, comdefine, clears}, // undefine
    {2207, comundo, 0}, // undo
    {2208, comungroup, 0}, // ungroup
    {2210, comunlock, 0}, // unlock
    {2211, comunmount, 0}, // unmount
    {2212, comunprotect, 0}, // unprotect
    {2214, comvisi, 0}, // visual
    {2217, comwait, 0}, // wait
    {2220, comwrite, clears | refused}, // write
    {11055, comcontextclick, 0}, // contextClick
    {11242, compick, 0}, // pick
    {11338, comtrace, 0}, // debug/trace
};

// One row per command word from 2001 to 2223, then the three words above
// that range; rows without a handler are empty.
constexpr int firstword = tkfirstcommand;
constexpr int wordcount = tklastcommand - tkfirstcommand + 1;
constexpr int outliers = 3;

constexpr int slotof(int token) {
    if (token >= firstword && token < firstword + wordcount) return token - firstword;
    if (token == tkcontextclick) return wordcount;
    if (token == tkpick) return wordcount + 1;
    if (token == tkdebug) return wordcount + 2;
    return -1;
}

constexpr std::array<command, wordcount + outliers> maketable() {
    std::array<command, wordcount + outliers> table{};
    for (const command& c : commands) table[std::size_t(slotof(c.token))] = c;
    return table;
}

constexpr auto table = maketable();

// "enable" and "disable" go to the picture filters for *enable filter ...*,
// *enable filters ...* and *enable the filters ...*; to the menus otherwise.
comproc enableproc(const atom* atoms) {
    const int t1 = atoms[1].token;
    if (t1 == tkfilter || t1 == tkfilters || (t1 == tkthe && atoms[2].token == tkfilters)) return enablefilters;
    return comenabdisab;
}

} // namespace

SInt16 syscom(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    const int token = atoms->token;
    const int slot = slotof(token);
    const command* row = slot >= 0 && table[std::size_t(slot)].proc ? &table[std::size_t(slot)] : nullptr;
    comproc proc = comothers;
    if (row) {
        // Most rows have no flags: one test passes them.
        proc = row->proc;
        if (const UInt8 flags = row->flags) {
            if ((flags & refused) && mainglobals.curwind.plugin) return errrestrictedcommand;
            if ((flags & clears) && mainglobals.result) SetHandleSize(mainglobals.result, 0);
            if (flags & picks) proc = enableproc(atoms);
        }
    } else if (token == tkedit) {
        // "edit" has no row: scripts may not run it.
        return errrestrictedcommand;
    }
    const SInt16 status = proc(path, atoms, text, vars);
    if (status > 0) posterror(path, atoms, text);
    return status;
}

SInt16 comothers(hier*, atom* atoms, const UInt8*, Handle) {
    const int token = atoms->token;
    return token == tkendofline || (token >= tkfirstcommand && token <= tklastcommand) ? 0 : 1;
}
