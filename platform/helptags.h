// Help tags of the desktop layer: whether tags are shown and after what
// delay, the content callbacks of controls, which answer the tag's texts
// and its hot rectangle for a mouse position, and the tag window itself:
// when the pointer rests over a control with content for the delay, a small
// window under the hot rectangle shows the short text, and it goes when the
// pointer leaves the hot rectangle.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

enum : SInt32 { kMacHelpVersion = 3 };
// Requests to a content callback.
enum : SInt16 { kHMSupplyContent = 0, kHMDisposeContent = 1 };
// What a callback answers in *provided.
enum : SInt16 { kHMContentProvided = 0, kHMContentNotProvided = 1 };
// Content kinds: no content, or an item of a string list resource.
enum : OSType { kHMNoContent = FOUR_CHAR_CODE("none"), kHMStringResContent = FOUR_CHAR_CODE("str#") };
// Which side of the hot rectangle the tag stands on.
enum : UInt16 { kHMDefaultSide = 0, kHMOutsideBottomCenterAligned = 10 };
enum : OSStatus { errHMIllegalContentForMinimumState = -850 };

struct HMHelpContent {
    OSType contentType = kHMNoContent;
    SInt16 resourceID = 0;  // kHMStringResContent: the string list
    SInt16 index = 0;       // and its item
};
// The content of a tag: its minimum (short) and maximum (extended) texts.
enum : int { kHMMinimumContentIndex = 0, kHMMaximumContentIndex = 1 };
struct HMHelpContentRec {
    SInt32 version = kMacHelpVersion;
    Rect absHotRect{};  // global
    UInt16 tagSide = kHMDefaultSide;
    HMHelpContent content[2];
};

using HMControlContentProcPtr = OSStatus (*)(ControlRef control, Point globalMouse, SInt16 request,
                                             SInt16* provided, HMHelpContentRec* content);

// The control's content callback (null removes it); kept with the control.
OSStatus HMInstallControlContentCallback(ControlRef control, HMControlContentProcPtr proc);
OSStatus HMGetControlContentCallback(ControlRef control, HMControlContentProcPtr* proc);
OSStatus HMSetHelpTagsDisplayed(Boolean displayTags);
Boolean HMAreHelpTagsDisplayed();
// The delay before a tag shows, in milliseconds.
[[nodiscard]] OSStatus HMSetTagDelay(SInt32 milliseconds);
OSStatus HMGetTagDelay(SInt32* milliseconds);

#include <string>

namespace velhelp {
// The event layer's idle step: shows or hides the tag for where the pointer is.
void idle();
// The tick at which idle next has something to do (the pointer will have
// rested for the delay); false while nothing waits for time.
bool nextdue(UInt32* tick);
// The tag window shown (null when none) and its text (Mac Roman).
WindowRef tagwindow();
std::string tagtext();
// Hides a shown tag and forgets where the pointer rested.
void reset();
} // namespace velhelp
