// Dialog Manager: the parameter texts of alerts and dialogs.
#include "platform/dialogs.h"

#include <cstring>

namespace {

Str255 paramtexts[4] = {};

} // namespace

void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3) {
    const ConstStr255Param in[4] = {param0, param1, param2, param3};
    for (int i = 0; i < 4; ++i)
        if (in[i]) std::memcpy(paramtexts[i], in[i], std::size_t(in[i][0]) + 1);
}

void GetParamText(StringPtr param0, StringPtr param1, StringPtr param2, StringPtr param3) {
    const StringPtr out[4] = {param0, param1, param2, param3};
    for (int i = 0; i < 4; ++i)
        if (out[i]) std::memcpy(out[i], paramtexts[i], std::size_t(paramtexts[i][0]) + 1);
}
