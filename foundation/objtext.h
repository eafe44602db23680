// Stand-in: the object reference texts replace this file; only the builders the message path uses are here.
#pragma once

#include "platform/mactypes.h"

struct objread;
struct starfile;

// Each builder appends the reference's text in the name form (9001 short,
// 9002 long, 9003 abbreviated) to the handle.
void buildfilename(starfile* project, SInt16 form, Handle out);
void buildwindid(const objread* ref, SInt16 form, Handle out);
void buildbackid(const objread* ref, SInt16 form, Handle out);
void buildcardid(const objread* ref, SInt16 form, Handle out);
void buildspotid(const objread* ref, SInt16 form, Handle out);
void buildmenuid(const objread* ref, SInt16 form, Handle out);
void builditemid(const objread* ref, SInt16 form, Handle out);
