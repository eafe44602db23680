// Navigation Services of the desktop layer: the file choosers (get file,
// choose folder, choose volume, put file) and their reply; version 3.1.
//
// Two backends answer the questions: our own chooser window (a dialog with
// the folder's items in a list, buttons and a name field), and for tests a
// scripted one that answers from a queue (a path, or a cancel) and records
// what it was asked.
#pragma once

#include "platform/appleevents.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/mactypes.h"
#include "platform/refs.h"
#include "platform/windows.h"

#include <string>
#include <vector>

struct NavDialogKind;
// A chooser, named by a 32-bit id (0 = none; ids from 0x6C001 upward, stale once disposed).
using NavDialogRef = SlotId<NavDialogKind>;

enum : UInt32 {
    kNavDefaultNavDlogOptions = 0x000000E4,
    kNavNoTypePopup = 0x00000001,
    kNavDontAutoTranslate = 0x00000002,
    kNavDontAddTranslateItems = 0x00000004,
    kNavAllFilesInPopup = 0x00000010,
    kNavAllowStationery = 0x00000020,
    kNavAllowPreviews = 0x00000040,
    kNavAllowMultipleFiles = 0x00000080,
    kNavAllowInvisibleFiles = 0x00000100,
    kNavSupportPackages = 0x00001000,
    kNavPreserveSaveFileExtension = 0x00400000,
};

using NavUserAction = UInt32;
enum : NavUserAction {
    kNavUserActionNone = 0,
    kNavUserActionCancel = 1,
    kNavUserActionOpen = 2,
    kNavUserActionSaveAs = 3,
    kNavUserActionChoose = 4,
};

using NavEventCallbackMessage = SInt32;
enum : NavEventCallbackMessage {
    kNavCBEvent = 0,
    kNavCBStart = 2,
    kNavCBTerminate = 3,
    kNavCBNewLocation = 5,
    kNavCBUserAction = 13,
};

struct NavDialogCreationOptions {
    UInt16 version = 0;
    UInt32 optionFlags = kNavDefaultNavDlogOptions;
    Point location{-1, -1};       // -1, -1: the chooser's own place
    std::string clientName;       // texts Mac Roman
    std::string windowTitle;
    std::string actionButtonLabel;
    std::string cancelButtonLabel;
    std::string saveFileName;
    std::string message;
    UInt32 preferenceKey = 0;
    WindowModality modality = kWindowModalityAppModal;
    WindowRef parentWindow;
    // Where the chooser opens (POSIX, UTF-8); empty: the last folder, else the home folder.
    std::string defaultLocation;
};

// The file types offered (none: every file).
struct NavTypeList {
    OSType componentSignature = 0;
    std::vector<OSType> osTypes;
};
using NavTypeListHandle = const NavTypeList*;

struct NavCBRec {
    NavDialogRef context;
    WindowRef window;
    NavUserAction userAction = kNavUserActionNone;
    EventRecord* event = nullptr;
};
using NavEventProcPtr = void (*)(NavEventCallbackMessage selector, NavCBRec* params, void* userData);
using NavEventUPP = NavEventProcPtr;
// What an object filter is told of an item.
struct NavFileOrFolderInfo {
    UInt16 version = 0;
    Boolean isFolder = false;
    Boolean visible = true;
};
// Where the item to filter would show: our chooser asks for the items of its
// list only (kNavFilteringBrowserList).
using NavFilterModes = SInt16;
enum : NavFilterModes {
    kNavFilteringBrowserList = 0,
    kNavFilteringFavorites = 1,
    kNavFilteringRecents = 2,
    kNavFilteringShortCutVolumes = 3,
    kNavFilteringLocationPopup = 4,
};
// The descriptor type of an item: its FSRef's 80 bytes.
constexpr DescType typeFSRef = FOUR_CHAR_CODE("fsrf");
// The descriptor type of an item's FSSpec.
constexpr DescType typeFSS = FOUR_CHAR_CODE("fss ");
// Whether an item is shown: true shows it.
using NavObjectFilterProcPtr = Boolean (*)(const AEDesc* item, const NavFileOrFolderInfo* info, void* userData,
                                           NavFilterModes filterMode);
using NavObjectFilterUPP = NavObjectFilterProcPtr;
using NavPreviewProcPtr = Boolean (*)(void* params, void* userData);

// The answer of a chooser: whether something was chosen, and what. For put
// file the selection is the folder and saveFileName the name (UTF-8).
struct NavReplyRecord {
    UInt16 version = 0;
    Boolean validRecord = false;
    Boolean replacing = false;
    Boolean isStationery = false;
    Boolean translationNeeded = false;
    FSRef selection{};               // the first item chosen
    std::vector<FSRef> selections;   // every item chosen
    std::string saveFileName;
    Boolean saveFileExtensionHidden = false;
};

// 3.1 in the form of a version number (major, minor and bug fix, stage, release).
UInt32 NavLibraryVersion();
OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);
[[nodiscard]] OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
                                NavEventUPP eventProc, NavPreviewProcPtr previewProc, NavObjectFilterUPP filterProc,
                                void* userData, NavDialogRef* outDialog);
[[nodiscard]] OSStatus NavCreateChooseFolderDialog(const NavDialogCreationOptions* options, NavEventUPP eventProc,
                                     NavObjectFilterUPP filterProc, void* userData, NavDialogRef* outDialog);
[[nodiscard]] OSStatus NavCreateChooseVolumeDialog(const NavDialogCreationOptions* options, NavEventUPP eventProc,
                                     NavObjectFilterUPP filterProc, void* userData, NavDialogRef* outDialog);
[[nodiscard]] OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType fileType, OSType fileCreator,
                                NavEventUPP eventProc, void* userData, NavDialogRef* outDialog);
// Asks the question: the chooser runs until the user chooses or cancels.
OSStatus NavDialogRun(NavDialogRef dialog);
NavUserAction NavDialogGetUserAction(NavDialogRef dialog);
// The reply of the last run; validRecord false after a cancel.
[[nodiscard]] OSStatus NavDialogGetReply(NavDialogRef dialog, NavReplyRecord* outReply);
OSStatus NavDisposeReply(NavReplyRecord* reply);
void NavDialogDispose(NavDialogRef dialog);
WindowRef NavDialogGetWindow(NavDialogRef dialog);
OSStatus NavDialogSetSaveFileExtensionHidden(NavDialogRef dialog, Boolean hidden);
Boolean NavDialogGetSaveFileExtensionHidden(NavDialogRef dialog);
// Custom control messages: the folder a chooser shows, as a descriptor of
// typeFSRef (kNavCtlSetLocation takes a typeFSS one too).
using NavCustomControlMessage = SInt32;
enum : NavCustomControlMessage { kNavCtlGetLocation = 7, kNavCtlSetLocation = 8 };
// kNavCtlSetLocation (parms: const AEDesc*) moves the chooser to that folder
// (before or while it runs); kNavCtlGetLocation (parms: AEDesc*, a new handle
// the caller disposes of) answers it. paramErr for anything else.
[[nodiscard]] OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms);
// Completes a save of a put-file reply (nothing to translate here).
OSStatus NavCompleteSave(const NavReplyRecord* reply, UInt32 howToTranslate);

// A get-file question with a message (Mac Roman), opening at the folder
// given (or the last one): every file is offered. userCanceledErr when the
// user cancels.
[[nodiscard]] OSStatus NavAskForFile(ConstStr255Param message, const FSRef* startFolder, NavReplyRecord* reply);

// For tests: the next questions are answered with these POSIX paths in turn
// (an empty path cancels; with none queued the question is cancelled), and
// the messages of the questions asked are kept. Queuing an answer or
// resetting puts the scripted backend in charge.
void NavQueueAnswerForTesting(const std::string& posixpath);
std::vector<std::string> NavQuestionsAskedForTesting();
void NavResetForTesting();

namespace velnav {

// The scripted backend is in charge until the host chooses (velhost::choose:
// our chooser when input can come, a window or a script of input).
enum class Backend { chooser, scripted };
void setbackend(Backend backend);
Backend backend();

// A question as the scripted backend saw it.
struct Question {
    std::string kind;  // "getfile", "choosefolder", "choosevolume", "putfile"
    std::string message;
    std::string location;
    std::vector<OSType> types;
    std::string savename;
};
std::vector<Question> asked();

} // namespace velnav
