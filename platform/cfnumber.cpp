// Platform numbers, booleans and type identifiers.
#include "platform/cfnumber.h"

#include "platform/cfarray.h"
#include "platform/cfbundle.h"
#include "platform/cfdictionary.h"
#include "platform/cfobject.h"
#include "platform/cfurl.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The value is in real when isfloat is set and in integer otherwise. Conversions go by isfloat;
// type is kept for CFNumberGetType to report.
struct CFNumberObject : CFObjectBase {
    CFNumberType type = kCFNumberSInt32Type;
    bool isfloat = false;
    SInt64 integer = 0;
    double real = 0;
    CFNumberObject() : CFObjectBase(number) {}
};

// The immortal flag makes cfreleaseobject return before it counts down. The two instances below
// are static objects, so they must never reach its delete.
struct CFBooleanObject : CFObjectBase {
    bool value;
    explicit CFBooleanObject(bool v) : CFObjectBase(boolean), value(v) { immortal = true; }
};

namespace {

// These must differ from each other and from the identifiers the array, dictionary and bundle
// files return (19, 18 and 31), because callers tell kinds apart by comparing the result of
// CFGetTypeID.
enum : CFTypeID { stringid = 7, dataid = 20, numberid = 22, booleanid = 21 };

CFBooleanObject trueobject(true);
CFBooleanObject falseobject(false);

bool floattype(CFNumberType t) {
    return t == kCFNumberFloat32Type || t == kCFNumberFloat64Type || t == kCFNumberFloatType ||
           t == kCFNumberDoubleType;
}

// Size in bytes of an integer type; 0 for a floating or unknown type.
int integersize(CFNumberType t) {
    switch (t) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return 1;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return 2;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return 4;
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
        return 8;
    // The width of long and CFIndex depends on the platform, so the callers switch on the size in
    // bytes and not on the type.
    case kCFNumberLongType:
        return int(sizeof(long));
    case kCFNumberCFIndexType:
        return int(sizeof(CFIndex));
    default:
        return 0;
    }
}

// Stores v in a T, moved to the nearest limit when it does not fit, and tells whether it was
// stored unchanged. For SInt8, 300 is stored as 127 and -200 as -128, both with false; 100 is
// stored as it is, with true.
template <class T> bool storeint(SInt64 v, void* out) {
    T clamped = v < SInt64(std::numeric_limits<T>::min())   ? std::numeric_limits<T>::min()
                : v > SInt64(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max()
                                                            : T(v);
    std::memcpy(out, &clamped, sizeof clamped);
    return SInt64(clamped) == v;
}

} // namespace

bool cfscalarequal(const CFObjectBase* a, const CFObjectBase* b) {
    if (a->kind != CFObjectBase::number) return a == b;  // booleans and bundles: the same object
    auto* x = static_cast<const CFNumberObject*>(a);
    auto* y = static_cast<const CFNumberObject*>(b);
    double dx = x->isfloat ? x->real : double(x->integer);
    double dy = y->isfloat ? y->real : double(y->integer);
    // Two integers are compared as integers, because as doubles 9007199254740993 and
    // 9007199254740992 would be equal. A pair with a floating number in it is compared as doubles.
    if (!x->isfloat && !y->isfloat) return x->integer == y->integer;
    return dx == dy;
}

CFTypeID CFGetTypeID(CFTypeRef object) {
    if (!object) return 0;
    switch (cfbase(object)->kind) {
    case CFObjectBase::string:
        return stringid;
    case CFObjectBase::data:
        return dataid;
    case CFObjectBase::number:
        return numberid;
    case CFObjectBase::boolean:
        return booleanid;
    case CFObjectBase::bundle:
        return CFBundleGetTypeID();
    case CFObjectBase::url:
        return CFURLGetTypeID();
    case CFObjectBase::array:
        return CFArrayGetTypeID();
    case CFObjectBase::dictionary:
        return CFDictionaryGetTypeID();
    }
    return 0;
}

CFTypeID CFStringGetTypeID() {
    return stringid;
}
CFTypeID CFDataGetTypeID() {
    return dataid;
}
CFTypeID CFNumberGetTypeID() {
    return numberid;
}
CFTypeID CFBooleanGetTypeID() {
    return booleanid;
}

// The bytes at valuePtr are copied with memcpy, so the pointer need not be aligned, but it must
// have as many readable bytes as the type is wide.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr) {
    if (!valuePtr) return nullptr;
    auto* n = new CFNumberObject;
    n->type = type;
    switch (type) {
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: {
        float f;
        std::memcpy(&f, valuePtr, sizeof f);
        n->isfloat = true;
        n->real = f;
        return n;
    }
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
        std::memcpy(&n->real, valuePtr, sizeof n->real);
        n->isfloat = true;
        return n;
    default:
        break;
    }
    switch (integersize(type)) {
    case 1: {
        SInt8 v;
        std::memcpy(&v, valuePtr, 1);
        // Going through the signed type extends the sign: the byte 0xFF becomes -1.
        n->integer = v;
        return n;
    }
    case 2: {
        SInt16 v;
        std::memcpy(&v, valuePtr, 2);
        n->integer = v;
        return n;
    }
    case 4: {
        SInt32 v;
        std::memcpy(&v, valuePtr, 4);
        n->integer = v;
        return n;
    }
    case 8: {
        SInt64 v;
        std::memcpy(&v, valuePtr, 8);
        n->integer = v;
        return n;
    }
    default:
        // Size 0 is an unknown type here, as the floating ones returned above. Nobody else holds
        // the object yet, so it is deleted directly.
        delete n;
        return nullptr;
    }
}

CFNumberType CFNumberGetType(CFNumberRef number) {
    // The 0 for a null number is none of the type constants.
    return number ? number->type : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
    return number && number->isfloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr) {
    if (!number || !valuePtr) return false;
    if (floattype(type)) {
        double d = number->isfloat ? number->real : double(number->integer);
        if (type == kCFNumberFloat32Type || type == kCFNumberFloatType) {
            float f = float(d);
            std::memcpy(valuePtr, &f, sizeof f);
            // NaN never equals itself, so it is accepted separately. Otherwise the value must
            // survive the trip through float: 0.5 does, the double 0.1 does not.
            return std::isnan(d) || double(f) == d;
        }
        std::memcpy(valuePtr, &d, sizeof d);
        return number->isfloat || SInt64(d) == number->integer;
    }
    int size = integersize(type);
    if (size == 0) return false;
    SInt64 v = number->integer;
    bool exact = true;
    // The limits are tested before the cast, since casting a double outside the range of SInt64 is
    // undefined. The literal 9223372036854775807.0 rounds to 2^63, so >= catches the first value
    // that is too large, while -2^63 itself still reaches the cast.
    if (number->isfloat) {
        double d = number->real;
        if (std::isnan(d)) {
            v = 0;
            exact = false;
        } else if (d >= 9223372036854775807.0) {
            v = std::numeric_limits<SInt64>::max();
            exact = false;
        } else if (d < -9223372036854775807.0) {
            v = std::numeric_limits<SInt64>::min();
            exact = false;
        } else {
            v = SInt64(d);
            // A dropped fraction shows here: 2.5 gives v = 2, so 2 is stored and the call answers
            // false.
            exact = double(v) == d;
        }
    }
    bool fits;
    switch (size) {
    case 1:
        fits = storeint<SInt8>(v, valuePtr);
        break;
    case 2:
        fits = storeint<SInt16>(v, valuePtr);
        break;
    case 4:
        fits = storeint<SInt32>(v, valuePtr);
        break;
    default:
        fits = storeint<SInt64>(v, valuePtr);
        break;
    }
    // Both steps must be exact: 1e10 asked for as SInt16 first becomes 10000000000 without loss,
    // is then stored as 32767, and the answer is false.
    return exact && fits;
}

const CFBooleanRef kCFBooleanTrue = &trueobject;
const CFBooleanRef kCFBooleanFalse = &falseobject;

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
    return boolean && boolean->value;
}
