// Stand-in: the command families of the later command and function work replace these.
// Each command succeeds without effect until then.
#include "commands/syscom.h"

#include "platform/standins.h"

SInt16 comhelp(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comreset(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comsetwindow(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comarrow(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comenter(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comentermsg(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comwekeyinfield(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comkeystroke(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comweretin(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comreturn(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comspin(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comtab(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comclick(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comclickfieldobject(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comdblclickfieldobject(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comdrag(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comtype(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comcontextclick(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 compick(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comautosize(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 combeep(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comimport(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comlaunch(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 complay(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comsay(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comunmount(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comtrace(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comfind(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comselect(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comsort(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comconvert(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comdisplay(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comRTFmerge(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }

// The default of "mouseWheel" tells the sender to scroll the text itself.
SInt16 comousewheel(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return -1000; }
