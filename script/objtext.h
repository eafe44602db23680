// The texts that name objects: the ID and name forms of every object kind,
// built from a resolved reference.
//
// Each builder appends its text to a handle the caller owns. The form is a
// name-form token: "short" (the bare ID or name), "long" (down to the
// project, which is written by its full path), "abbreviated" (the
// object's own words only); any other value reads like the long form but
// writes the project by its file name. Containers are written after " of "
// in the same form, so one call gives the whole chain. A name builder whose
// object has no name writes the ID text instead (except the short form,
// which then appends nothing). Appends that run out of memory leave the text
// cut short; nothing is reported.
#pragma once

#include "foundation/tokens.h"
#include "platform/mactypes.h"

struct objread;
struct starfile;

enum : SInt16 {
    nameshort = tkshort,
    namelong = tklong,
    nameabbrev = tkabbreviated,
};

void buildfilename(starfile* project, SInt16 form, Handle out);

void buildwindid(const objread* ref, SInt16 form, Handle out);
void buildbackid(const objread* ref, SInt16 form, Handle out);
void buildcardid(const objread* ref, SInt16 form, Handle out);
void buildspotid(const objread* ref, SInt16 form, Handle out);
void buildiotaid(const objread* ref, SInt16 form, Handle out);
void buildmenuid(const objread* ref, SInt16 form, Handle out);
void builditemid(const objread* ref, SInt16 form, Handle out);

void buildwindname(const objread* ref, SInt16 form, Handle out);
void buildbackname(const objread* ref, SInt16 form, Handle out);
void buildcardname(const objread* ref, SInt16 form, Handle out);
void buildspotname(const objread* ref, SInt16 form, Handle out);
void buildiotaname(const objread* ref, SInt16 form, Handle out);
void buildmenuname(const objread* ref, SInt16 form, Handle out);
void builditemname(const objread* ref, SInt16 form, Handle out);
