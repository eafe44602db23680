// The card clipboard: a copied card and its background, held in their stored
// form in a file of the player's private temporary folder, and the deletion
// of the current card.
#pragma once

#include "platform/mactypes.h"

struct windloc;

// Whether a card is on the card clipboard.
bool cardonclip();
// Deletes the card clipboard's file and forgets the card.
void killcardclip();
// Copies the current card of the window to the card clipboard: 0 or an error.
[[nodiscard]] SInt16 cardcopy(const windloc* location);
// Deletes the current card of the current window: 0, an error or a status.
[[nodiscard]] SInt16 cardclear();
// Pastes the card clipboard after the current card: 0 or an error.
[[nodiscard]] SInt16 cardpaste();
