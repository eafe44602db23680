// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "files/dialogs.h"
#include "platform/standins.h"

void PfileRTcopyrightproc() { VELMORA_STANDIN(); }
void PdialogRTdrawBox() { VELMORA_STANDIN(); }
void PdialogRTdrawDblLine() { VELMORA_STANDIN(); }
void PdialogRTdrawGrayLine() { VELMORA_STANDIN(); }
void PdialogRTdrawModalBox() { VELMORA_STANDIN(); }
void PdialogRTdrawGrayBox() { VELMORA_STANDIN(); }
void PdialogRTdrawGrayLineBox() { VELMORA_STANDIN(); }
