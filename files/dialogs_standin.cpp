// Stand-in: the file layer's dialogs replace this file; each answers at once as if cancelled.
#include "files/dialogframe.h"
#include "files/dialogs.h"

#include "foundation/variables.h"
#include "platform/standins.h"
#include "platform/textutils.h"



namespace askiconcommand {
// ask icon answers no icon.
SInt16 run(hier*, atom*, const UInt8*, Handle vars) {
    VELMORA_STANDIN();
    return stringtoit(reinterpret_cast<ConstStr255Param>("\0010"), vars);
}
} // namespace askiconcommand
