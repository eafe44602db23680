// The common head of every platform object (strings, data, numbers,
// booleans): its kind and retain count. Only the modules that make such
// objects include this; everyone else sees opaque references.
#pragma once

#include "platform/cfstring.h"

struct CFObjectBase {
    enum Kind { string, data, number, boolean, bundle, url } kind;
    CFIndex retaincount = 1;
    bool immortal = false; // shared constants (the two booleans) are never freed
    explicit CFObjectBase(Kind k) : kind(k) {}
    virtual ~CFObjectBase() = default;
};

inline CFObjectBase* cfbase(CFTypeRef object) {
    return const_cast<CFObjectBase*>(static_cast<const CFObjectBase*>(object));
}

// Equality of two numbers or two booleans (platform/cfnumber.cpp).
bool cfscalarequal(const CFObjectBase* a, const CFObjectBase* b);
