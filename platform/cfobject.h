// The common head of every platform object (strings, data, numbers,
// booleans, arrays, dictionaries): its kind and retain count. Only the modules that make such
// objects include this; everyone else sees opaque references.
//
// An object carries its own release routine (the virtual destructor), so an
// object made by a plug-in may be released by the player and the other way
// round: strings, data and arrays are laid out here for both sides.
#pragma once

#include "platform/cfstring.h"

#include <string>
#include <utility>
#include <vector>

struct CFObjectBase {
    enum Kind { string, data, number, boolean, bundle, url, array, dictionary } kind;
    CFIndex retaincount = 1;
    bool immortal = false; // shared constants (the two booleans) are never freed
    explicit CFObjectBase(Kind k) : kind(k) {}
    virtual ~CFObjectBase() = default;
};

inline CFObjectBase* cfbase(CFTypeRef object) {
    return const_cast<CFObjectBase*>(static_cast<const CFObjectBase*>(object));
}

// Retain and release by the one rule of CFRetain and CFRelease, for code that
// has only this header (the plug-ins).
inline void cfretainobject(const CFObjectBase* object) {
    if (object) ++const_cast<CFObjectBase*>(object)->retaincount;
}
inline void cfreleaseobject(const CFObjectBase* object) {
    if (!object) return;
    CFObjectBase* b = const_cast<CFObjectBase*>(object);
    if (b->immortal || --b->retaincount > 0) return;
    delete b;
}

struct CFStringObject : CFObjectBase {
    std::u16string text;
    CFIndex maxlength = 0; // 0: no limit
    CFStringObject() : CFObjectBase(string) {}
};

struct CFDataObject : CFObjectBase {
    std::vector<UInt8> bytes;
    CFDataObject() : CFObjectBase(data) {}
};

// An array holds a retain on each of its values and releases them when freed.
struct CFArrayObject : CFObjectBase {
    std::vector<const CFObjectBase*> values;
    CFArrayObject() : CFObjectBase(array) {}
    ~CFArrayObject() override {
        for (const CFObjectBase* v : values) cfreleaseobject(v);
    }
    CFArrayObject(const CFArrayObject&) = delete;
    CFArrayObject& operator=(const CFArrayObject&) = delete;
};

// A dictionary holds a retain on each key and value, in the order they came;
// keys are told apart by CFEqual (strings by their text).
struct CFDictionaryObject : CFObjectBase {
    std::vector<std::pair<const CFObjectBase*, const CFObjectBase*>> entries;
    CFDictionaryObject() : CFObjectBase(dictionary) {}
    ~CFDictionaryObject() override {
        for (const auto& [key, value] : entries) {
            cfreleaseobject(key);
            cfreleaseobject(value);
        }
    }
    CFDictionaryObject(const CFDictionaryObject&) = delete;
    CFDictionaryObject& operator=(const CFDictionaryObject&) = delete;
};

// Equality of two numbers or two booleans (platform/cfnumber.cpp).
bool cfscalarequal(const CFObjectBase* a, const CFObjectBase* b);
