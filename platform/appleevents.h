// Inter-application events of the desktop layer: typed descriptors, lists,
// records and events with their attributes and parameters, the coercions
// between the simple types, and the flattened form in which an event
// travels between programs.
//
// (typeWildCard, typeChar, typeSInt16, typeSInt32 and typeBoolean are those of
// the event handlers.)
//
// The data of a list, a record or an event is kept in its handle in the
// flattened form itself (big-endian): a list or record is "VLAL" or "VLAR",
// a count and its items; an event is "VLAE", its attributes as a record and
// its parameters as a record. An item is its keyword (0 in a list), its
// type, its length and its bytes; a nested list, record or event item holds
// its own flattened form. Every reader checks every length against the bytes
// that remain, so damaged or hostile data is refused, never read past.
#pragma once

#include "platform/eventhandlers.h"
#include "platform/mactypes.h"

#include <string>
#include <vector>

using DescType = FourCharCode;
using AEKeyword = FourCharCode;
using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;

// A typed descriptor: its type code and the handle of its data (8 bytes).
#pragma pack(push, 2)
struct AEDesc {
    DescType descriptorType;
    Handle dataHandle;
};
#pragma pack(pop)
static_assert(sizeof(AEDesc) == 8);

using AEDescList = AEDesc;
using AERecord = AEDesc;
using AEAddressDesc = AEDesc;
// An event: a descriptor of typeAppleEvent whose data hold its attributes and parameters.
using AppleEvent = AEDesc;

constexpr DescType typeAppleEvent = FOUR_CHAR_CODE("aevt");
constexpr DescType typeNull = FOUR_CHAR_CODE("null");
constexpr DescType typeAEList = FOUR_CHAR_CODE("list");
constexpr DescType typeAERecord = FOUR_CHAR_CODE("reco");
constexpr DescType typeUTF8Text = FOUR_CHAR_CODE("utf8");
constexpr DescType typeIEEE64BitFloatingPoint = FOUR_CHAR_CODE("doub");
constexpr DescType typeTrue = FOUR_CHAR_CODE("true");
constexpr DescType typeFalse = FOUR_CHAR_CODE("fals");
constexpr DescType typeType = FOUR_CHAR_CODE("type");
constexpr DescType typeEnumerated = FOUR_CHAR_CODE("enum");
constexpr DescType typeProcessSerialNumber = FOUR_CHAR_CODE("psn ");
constexpr DescType typeApplicationURL = FOUR_CHAR_CODE("aprl");
constexpr DescType typeAnyType = FOUR_CHAR_CODE("****");

constexpr AEKeyword keyDirectObject = FOUR_CHAR_CODE("----");
constexpr AEKeyword keyErrorNumber = FOUR_CHAR_CODE("errn");
constexpr AEKeyword keyErrorString = FOUR_CHAR_CODE("errs");
constexpr AEKeyword keyEventClassAttr = FOUR_CHAR_CODE("evcl");
constexpr AEKeyword keyEventIDAttr = FOUR_CHAR_CODE("evid");
constexpr AEKeyword keyAddressAttr = FOUR_CHAR_CODE("addr");
constexpr AEKeyword keyReturnIDAttr = FOUR_CHAR_CODE("rtid");
constexpr AEKeyword keyTransactionIDAttr = FOUR_CHAR_CODE("tran");
constexpr AEKeyword keyEventSourceAttr = FOUR_CHAR_CODE("esrc");
constexpr AEKeyword keyOriginalAddressAttr = FOUR_CHAR_CODE("from");

// What the source attribute 'esrc' says of an event's sender.
enum : SInt16 {
    kAEUnknownSource = 0,
    kAEDirectCall = 1,
    kAESameProcess = 2,
    kAELocalProcess = 3,
    kAERemoteProcess = 4,
};

enum : OSErr {
    errAECoercionFail = -1700,
    errAEDescNotFound = -1701,
    errAECorruptData = -1702,
    errAEWrongDataType = -1703,
    errAENotAEDesc = -1704,
    errAEBadListItem = -1705,
    errAEEventNotHandled = -1708,
    errAETimeout = -1712,
    errAEHandlerNotFound = -1717,
    procNotFoundErr = -600,
};

// --- descriptors -------------------------------------------------------------------
// A new descriptor holding a copy of the bytes (a list, record or event with
// no bytes is an empty one).
[[nodiscard]] OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result);
// Disposes of the descriptor's data and makes it a null descriptor.
OSErr AEDisposeDesc(AEDesc* desc);
[[nodiscard]] OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result);
// A new empty list, or record when isRecord.
[[nodiscard]] OSErr AECreateList(const void* factoring, Size factoredSize, Boolean isRecord, AEDescList* result);
// The return id that asks AECreateAppleEvent to make one.
constexpr SInt16 kAutoGenerateReturnID = -1;
// A new event with its class, id, target address and ids as attributes.
[[nodiscard]] OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, SInt16 returnID,
                         SInt32 transactionID, AppleEvent* result);

// --- lists and records ---------------------------------------------------------------
[[nodiscard]] OSErr AECountItems(const AEDescList* list, SInt32* count);
// Puts a copy at 1-based index (0 or count + 1 appends) of a list.
[[nodiscard]] OSErr AEPutDesc(AEDescList* list, SInt32 index, const AEDesc* desc);
[[nodiscard]] OSErr AEPutPtr(AEDescList* list, SInt32 index, DescType type, const void* data, Size size);
// A copy of item index (1-based) converted to desiredType (typeAnyType: as it is).
[[nodiscard]] OSErr AEGetNthDesc(const AEDescList* list, SInt32 index, DescType desiredType, AEKeyword* keyword, AEDesc* result);
[[nodiscard]] OSErr AEGetNthPtr(const AEDescList* list, SInt32 index, DescType desiredType, AEKeyword* keyword, DescType* type,
                  void* data, Size maxSize, Size* actualSize);
// A record's item (and an event's parameter) by keyword; a new one replaces one there.
[[nodiscard]] OSErr AEPutKeyDesc(AERecord* record, AEKeyword keyword, const AEDesc* desc);
[[nodiscard]] OSErr AEGetKeyDesc(const AERecord* record, AEKeyword keyword, DescType desiredType, AEDesc* result);

// --- events ----------------------------------------------------------------------------
[[nodiscard]] OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc);
[[nodiscard]] OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size);
// A copy of the event's parameter of that keyword, converted to the type asked
// for (typeWildCard: as it is); errAEDescNotFound without one,
// errAECoercionFail when it cannot be converted.
[[nodiscard]] OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result);
[[nodiscard]] OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* type, void* data,
                    Size maxSize, Size* actualSize);
[[nodiscard]] OSErr AEDeleteParam(AppleEvent* event, AEKeyword keyword);
[[nodiscard]] OSErr AEPutAttributePtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size);
[[nodiscard]] OSErr AEPutAttributeDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc);
[[nodiscard]] OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* type, void* data,
                        Size maxSize, Size* actualSize);
[[nodiscard]] OSErr AEGetAttributeDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result);

// --- handlers -----------------------------------------------------------------------------
// An event handler answers noErr when it handled the event, else an error
// (errAEEventNotHandled to decline). A coercion handler makes result from the
// descriptor, or answers errAECoercionFail.
using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
using AECoercionHandlerProcPtr = OSErr (*)(const AEDesc* from, DescType toType, SRefCon refcon, AEDesc* result);
// One handler per class and id (either may be typeWildCard); installing
// again replaces it. System handlers are the same table here.
[[nodiscard]] OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerProcPtr handler, SRefCon refcon,
                            Boolean isSysHandler);
[[nodiscard]] OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerProcPtr handler,
                           Boolean isSysHandler);
// One coercion per pair of types, consulted by AECoerceDesc before the
// built-in ones (which still apply when it answers errAECoercionFail).
[[nodiscard]] OSErr AEInstallCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerProcPtr handler, SRefCon refcon,
                               Boolean fromTypeIsDesc, Boolean isSysHandler);
// Hands the event to the handler of its class and id: an exact match, else
// the class with any id, any class with the id, then any class and id.
// errAEEventNotHandled when no handler is installed for it.
[[nodiscard]] OSErr AEDispatchEvent(const AppleEvent* event, AppleEvent* reply);
// Brings the player to the front so that it may interact with the user:
// noErr, or procNotFound when it cannot come forward.
[[nodiscard]] OSErr AEInteractWithUser(SInt32 timeOutInTicks, void* notification, void* idleProc);

// --- coercion and the flattened form -----------------------------------------------------
// Converts between text and the number, boolean and type codes (text the
// Mac Roman digits and four-character codes), between 'TEXT' and 'utf8', a
// path ('TEXT' or 'utf8') or a file URL ('furl') to the 'fsrf' of that
// existing file, and a list of one item to that item's type.
// errAECoercionFail otherwise.
[[nodiscard]] OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result);
// The bytes that carry a descriptor between programs, and back: errAECorruptData
// for damaged bytes, with nothing made.
std::vector<UInt8> AEFlatten(const AEDesc& desc);
[[nodiscard]] OSErr AEUnflatten(const UInt8* data, std::size_t size, AEDesc* result);
// True when the bytes are a well-formed descriptor of the given type's data
// (lists, records and events checked to every nested item).
bool aevalid(DescType type, const UInt8* data, std::size_t size);
