/*
 * Holds the last noted error with its place, until overwritten or cleared.
 */
#include "storage/records.h"

namespace {
damagecheck last;
} // namespace

void notedamage(OSErr err, const codeplace& where) { last = {err, where}; }

const damagecheck& lastdamage() { return last; }

void forgetdamage() { last = {}; }
