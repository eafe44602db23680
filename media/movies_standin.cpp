// Stand-in: films, picture sequences and the poof animation replace these; each play and close form does nothing.
#include "media/movies.h"

#include "platform/standins.h"

SInt16 playfilm(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 playpics(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 playpoof(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 closeanimation(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
