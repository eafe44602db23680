// The "play" command (movies, films, picture sequences and the poof go to
// their players, "step" does nothing, everything else is a sound, a sound
// file or a tune) and the words without argument of sound, speech and
// printing.
#include "commands/funzero.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "media/movies.h"
#include "media/printing.h"
#include "media/sound.h"
#include "media/speech.h"
#include "state/mainglobals.h"

SInt16 complay(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    switch (a->token) {
    case tkmovie: return playmovie(path, a, text, vars);
    case tkfilm: return playfilm(path, a, text, vars);
    case tkpics: return mainglobals.curwind.plugin ? errrestrictedcommand : playpics(path, a, text, vars);
    case tkstep: return mainglobals.curwind.plugin ? errrestrictedcommand : SInt16(0);  // stepping plays nothing here
    case tkpoof: return playpoof(path, a, text, vars);
    default: return playsound(path, a, text, vars);
    }
}

SInt16 zerosound(const zerocall& call, fred* value) {
    switch (call.word) {
    case tksound: return soundname(value);
    case tkfileplaytime:
    case tkqtfileplaytime: return getmoovfileplaytime(value);
    case tksounddevices:
    case tkvoices:
    case tkspeechbusy:
    case tkrecogstate: return zerospeech(call, value);
    default: return zeroprinting(call, value);
    }
}
