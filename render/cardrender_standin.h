// Stand-in: native controls (their parking and saving), list fields, the
// picture cache, theme brushes of windows and visual effects replace this
// header and its .cpp. Card windows call these around every card change and
// drawing; until then there are no controls, lists, pictures or effects, and
// an effect run only shows the new card.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "render/renderservices.h"
#include "shell/windloc.h"

struct starfile;

// Parks the live native controls of the window's parts: none are live yet.
void SquashControls(const windloc* location);
// Brings back the window's live default buttons: none yet.
void UnsquashDefaults(const windloc* location, SInt16 invalidate);
// Saves the values of the list's live controls into the parts and disposes
// them: none are live yet.
void putdowncontrols(Handle parts);
// Switches the idling of the list's animated controls: none yet.
void setcontrolidle(Handle parts, SInt16 on);
// Scrolls the live lists of the current window's list fields back to the top: none are live yet.
void cleanlist();
// Frees every unused cached record of the project.
void purgeold(starfile* project);
// The theme brush of the window's background: the theme word of the window
// record (a non-zero high byte is the brush; 1 to 8 name a background), else
// the style's brush; 1 without a window record.
SInt16 getheme(const windloc* location);
// Shows the current window's card after a change: with full, the whole card
// area (and the scroll bars) is drawn and validated, else the region's part.
void draweffect(SInt16 full, RgnHandle region);
