// The function dispatcher: the table of built-in function words and the
// refusals of restricted mode.
#include "commands/sysfun.h"

#include "commands/syscom.h"
#include "script/atom.h"
#include "script/scripterrors.h"
#include "script/textsearch.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"

#include <array>

namespace {

struct function {
    int token;
    funproc proc;
};

constexpr function functions[] = {
    {2029, funzero}, // controlKey
    {3001, funmath}, // abs
    {3002, fundual}, // annuity
    {3003, funzero}, // application
    {3004, funzero}, // applications
    {3005, funzero}, // applPath
    {3006, funmath}, // atan
    {3007, funzero}, // audioDriverVers
    {3008, funzero}, // audioPlayMode
    {3009, funzero}, // audioStatus
    {3010, funzero}, // audioTrackCount
    {3011, funsing}, // audioTrackInfo
    {3012, funlist}, // average
    {3013, funzero}, // backList
    {3014, funzero}, // backScripts
    {3015, funzero}, // canUndo
    {3016, funzero}, // canRedo
    {3017, funsing}, // charToNum
    {3018, funzero}, // clickChunk
    {3019, funzero}, // clickH
    {3020, funzero}, // clickLine
    {3021, funzero}, // clickLoc
    {3022, funzero}, // clickText
    {3023, funzero}, // clickV
    {3024, funzero}, // clipBoard
    {3025, funzero}, // cmdKey
    {3026, funcommon}, // commonProperties
    {3027, fundual}, // compound
    {3028, funmath}, // cos
    {3032, funcurr}, // currentMenu
    {3033, funcurr}, // currentWindow
    {3034, fundate}, // date
    {3035, funzero}, // dblClickTime
    {3036, funsing}, // decode
    {3037, fundescribe}, // describe
    {3038, fundialog}, // dialog
    {3039, funsing}, // digest
    {3040, fundisk}, // diskSpace
    {3041, fundoasmsg}, // doAsMessage
    {3042, fundragdata}, // dragData
    {3043, funsing}, // encode
    {3044, funzero}, // environment
    {3045, funzero}, // errorObject
    {3046, funzero}, // errorOffset
    {3047, funerrortext}, // errorText
    {3048, funexists}, // exists
    {3049, funmath}, // exp
    {3050, funmath}, // exp1
    {3051, funmath}, // exp2
    {3052, funzero}, // filePlayTime
    {3053, funzero}, // forthList
    {3054, funzero}, // foundChunk
    {3055, funzero}, // foundField
    {3056, funzero}, // foundLine
    {3057, funzero}, // foundText
    {3058, funzero}, // foundWindow
    {3059, funzero}, // frontScripts
    {3060, getselected}, // getSelected
    {3061, funlocs}, // globalLoc
    {3062, funzero}, // globals
    {3063, funhasmemory}, // hasMemory
    {3064, funzero}, // heapSpace
    {3065, funsing}, // hexToString
    {3066, funsing}, // hfsToPosix
    {3067, funquads}, // insetQuad
    {3068, funrects}, // insetRect
    {3069, funzero}, // interrupt
    {3070, fungraph}, // intersect
    {3072, funsing}, // isControl
    {3073, funsing}, // isNumber
    {3074, funsing}, // isReservedWord
    {3075, funsing}, // len
    {3076, listlevels}, // scriptHierarchy
    {3077, funoffs}, // lineOffset
    {3078, funmath}, // ln
    {3079, funmath}, // ln1
    {3080, funlocs}, // localLoc
    {3081, funmath}, // log2
    {3082, funsing}, // lower
    {3083, funzero}, // machine
    {3084, funzero}, // machineBusSpeed
    {3085, funzero}, // machineROMVersion
    {3086, funzero}, // machineSerialNumber
    {3087, funlist}, // max
    {3088, funzero}, // menus
    {3089, funsing}, // merge
    {3090, funzero}, // messageText
    {3091, funsing}, // midiNameToNum
    {3092, funsing}, // midiNumToName
    {3093, funzero}, // millisecond
    {3094, funlist}, // min
    {3095, funzero}, // mouse
    {3096, funzero}, // mouseChar
    {3097, funzero}, // mouseChunk
    {3098, funzero}, // mouseClick
    {3099, funzero}, // mouseH
    {3100, funzero}, // mouseLoc
    {3101, funzero}, // mouseObject
    {3102, funzero}, // mouseText
    {3103, funzero}, // mouseV
    {3104, funmovie}, // movie
    {3105, funsing}, // numToChar
    {3106, funoffs}, // offset
    {3107, funquads}, // offsetQuad
    {3108, funrects}, // offsetRect
    {3109, funzero}, // optionKey
    {3110, funzero}, // paperSize
    {3111, funzero}, // paperSizes
    {3112, funsing}, // param
    {3113, funzero}, // paramCount
    {3114, funzero}, // params
    {3115, funzero}, // physicalMemory
    {3116, funrects}, // pinRect
    {3117, funzero}, // platform
    {3118, funrects}, // pointIsInRect
    {3119, funquads}, // polyQuad
    {3120, funsing}, // posixToHFS
    {3121, funzero}, // printableRect
    {3122, funzero}, // printer
    {3123, funzero}, // printerDriver
    {3124, funzero}, // printerModel
    {3125, funzero}, // printers
    {3126, funzero}, // printCopies
    {3127, funzero}, // printOrientation
    {3128, funzero}, // printRange
    {3129, funzero}, // processor
    {3130, funzero}, // processorCount
    {3131, funzero}, // processorSpeed
    {3132, funzero}, // programs
    {3133, funzero}, // projects
    {3134, funsing}, // projPath
    {3135, funzero}, // projectFileType
    {3136, funzero}, // projectFileCreator
    {3137, funzero}, // projectFileExtension
    {3138, funzero}, // pushList
    {3139, funquads}, // quadRect
    {3140, funzero}, // qtFilePlayTime
    {3141, funzero}, // quickTimeVersion
    {3142, funsing}, // random
    {3143, funzero}, // recogState
    {3144, funrects}, // rectQuad
    {3145, funreplace}, // replace
    {3146, funzero}, // result
    {3147, funzero}, // rosetta
    {3148, funquads}, // rotateQuad
    {3149, funmath}, // round
    {3151, funrects}, // scaleRect
    {3153, funzero}, // scrapFlavors
    {3154, funzero}, // screenLoc
    {3155, funzero}, // screenRect
    {3156, funzero}, // seconds
    {3157, funzero}, // selectedChunk
    {3158, funzero}, // selectedField
    {3159, funzero}, // selectedGraphic
    {3160, funzero}, // selectedLine
    {3161, funzero}, // selectedLoc
    {3162, funzero}, // selectedText
    {3163, funzero}, // sharedFile
    {3164, funshell}, // shell
    {3165, funzero}, // shiftKey
    {3166, funmath}, // sin
    {3167, funquads}, // skewQuad
    {3168, funzero}, // sound
    {3169, funzero}, // soundDevices
    {3170, funzero}, // soundManagerVersion
    {3171, funzero}, // speechBusy
    {3172, funspellcheck}, // spellCheck
    {3173, funmath}, // sqrt
    {3174, funzero}, // stackSpace
    {3175, funsing}, // stringToHex
    {3176, funlist}, // sum
    {3177, funsing}, // supportsExclusiveFileAccess
    {3178, funzero}, // systemVersion
    {3179, funmath}, // tan
    {3180, funzero}, // target
    {3181, funtextheightsum}, // textHeightSum
    {3182, funtextmargins}, // textMargins
    {3183, funtextwidthmax}, // textWidthMax
    {3184, funzero}, // ticks
    {3185, funtime}, // time
    {3186, funsing}, // title
    {3187, funzero}, // topWindow
    {3188, funzero}, // traceIsOn
    {3189, funzero}, // traceIsOpen
    {3190, funmath}, // trunc
    {3191, funsing}, // upper
    {3192, funsing}, // urlDecode
    {3193, funsing}, // urlEncode
    {3194, funzero}, // userWindows
    {3195, funsing}, // value
    {3196, fundisk}, // version
    {3197, funzero}, // voices
    {3198, funzero}, // volumes
    {3199, funzero}, // wds
    {3200, fungraph}, // within
    {3203, funzero}, // xwindows
    {4060, funzero}, // carbonVersion
    {4190, funumbr}, // num
    {4239, funscript}, // script
    {9001, funcase}, // short
    {9002, funcase}, // long
    {9003, funcase}, // abbr
};

// One slot per function word from 3001 to 3203, then the words outside that
// range that name functions.
constexpr int firstword = tkfirstfunction;
constexpr int wordcount = tklastfunction - tkfirstfunction + 1;
constexpr int outside[] = {tkcontrolkey, tkcarbonversion, tknumberword, tkscript, tkshort, tklong, tkabbreviated};
constexpr int outsidecount = sizeof outside / sizeof outside[0];

constexpr int slotof(int token) {
    if (token >= firstword && token < firstword + wordcount) return token - firstword;
    for (int i = 0; i < outsidecount; ++i)
        if (outside[i] == token) return wordcount + i;
    return -1;
}

constexpr std::array<funproc, wordcount + outsidecount> maketable() {
    std::array<funproc, wordcount + outsidecount> table{};
    for (const function& f : functions) table[std::size_t(slotof(f.token))] = f.proc;
    return table;
}

constexpr auto table = maketable();

} // namespace

SInt16 sysfun(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    int token = atoms->token;
    if (token == tkthe) token = atoms[1].token;
    const int slot = slotof(token);
    funproc proc = slot >= 0 && table[std::size_t(slot)] ? table[std::size_t(slot)] : neverfunproc;
    if ((token == tkcurrentmenu || token == tkcurrentwindow || token == tkdialog) && mainglobals.curwind.plugin)
        return errrestrictedfunction;
    const SInt16 status = proc(path, atoms, text, vars, count, value);
    if (status > 0) posterror(path, atoms, text);
    return status;
}

SInt16 neverfunproc(hier*, atom*, const UInt8*, Handle, SInt32*, fred*) { return 41; }
