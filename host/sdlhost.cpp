#include "host/sdlhost.h"

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/textservices.h"
#include "platform/textutils.h"

#include "host/sdlcalls.h"
#include "host/xclipboard.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velhost {

namespace {

constexpr UInt32 tickms = 1000 / 60 + 1;

// Classic key codes of the SDL scan codes that are not typed characters.
UInt8 specialcode(SDL_Scancode s) {
    switch (s) {
    case SDL_SCANCODE_RETURN: return kVKReturn;
    case SDL_SCANCODE_ESCAPE: return kVKEscape;
    case SDL_SCANCODE_BACKSPACE: return kVKDelete;
    case SDL_SCANCODE_TAB: return kVKTab;
    case SDL_SCANCODE_F1: return kVKF1;
    case SDL_SCANCODE_F2: return kVKF2;
    case SDL_SCANCODE_F3: return kVKF3;
    case SDL_SCANCODE_F4: return kVKF4;
    case SDL_SCANCODE_F5: return kVKF5;
    case SDL_SCANCODE_F6: return kVKF6;
    case SDL_SCANCODE_F7: return kVKF7;
    case SDL_SCANCODE_F8: return kVKF8;
    case SDL_SCANCODE_F9: return kVKF9;
    case SDL_SCANCODE_F10: return kVKF10;
    case SDL_SCANCODE_F11: return kVKF11;
    case SDL_SCANCODE_F12: return kVKF12;
    case SDL_SCANCODE_F13: return kVKF13;
    case SDL_SCANCODE_F14: return kVKF14;
    case SDL_SCANCODE_F15: return kVKF15;
    case SDL_SCANCODE_F16: return kVKF16;
    case SDL_SCANCODE_F17: return kVKF17;
    case SDL_SCANCODE_F18: return kVKF18;
    case SDL_SCANCODE_F19: return kVKF19;
    case SDL_SCANCODE_INSERT: return kVKHelp;
    case SDL_SCANCODE_HOME: return kVKHome;
    case SDL_SCANCODE_PAGEUP: return kVKPageUp;
    case SDL_SCANCODE_DELETE: return kVKForwardDelete;
    case SDL_SCANCODE_END: return kVKEnd;
    case SDL_SCANCODE_PAGEDOWN: return kVKPageDown;
    case SDL_SCANCODE_RIGHT: return kVKRightArrow;
    case SDL_SCANCODE_LEFT: return kVKLeftArrow;
    case SDL_SCANCODE_DOWN: return kVKDownArrow;
    case SDL_SCANCODE_UP: return kVKUpArrow;
    case SDL_SCANCODE_NUMLOCKCLEAR: return kVKKeypadClear;
    case SDL_SCANCODE_KP_DIVIDE: return kVKKeypadDivide;
    case SDL_SCANCODE_KP_MULTIPLY: return kVKKeypadMultiply;
    case SDL_SCANCODE_KP_MINUS: return kVKKeypadMinus;
    case SDL_SCANCODE_KP_PLUS: return kVKKeypadPlus;
    case SDL_SCANCODE_KP_ENTER: return kVKKeypadEnter;
    case SDL_SCANCODE_KP_PERIOD: return kVKKeypadDecimal;
    case SDL_SCANCODE_KP_EQUALS: return kVKKeypadEquals;
    case SDL_SCANCODE_KP_0: return kVKKeypad0;
    default: break;
    }
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) {
        static const UInt8 digits[] = {0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5B, 0x5C};
        return digits[s - SDL_SCANCODE_KP_1];
    }
    return 0xFF;
}

// The key code of a key that types a character (US layout), or 0xFF.
UInt8 charactercode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return keyboard::keyfor(UInt8('a' + (s - SDL_SCANCODE_A))).code;
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return keyboard::keyfor(UInt8('1' + (s - SDL_SCANCODE_1))).code;
    switch (s) {
    case SDL_SCANCODE_0: return keyboard::keyfor('0').code;
    // Space types a character: it comes with its text, like a letter.
    case SDL_SCANCODE_SPACE: return kVKSpace;
    case SDL_SCANCODE_MINUS: return keyboard::keyfor('-').code;
    case SDL_SCANCODE_EQUALS: return keyboard::keyfor('=').code;
    case SDL_SCANCODE_LEFTBRACKET: return keyboard::keyfor('[').code;
    case SDL_SCANCODE_RIGHTBRACKET: return keyboard::keyfor(']').code;
    case SDL_SCANCODE_BACKSLASH: return keyboard::keyfor('\\').code;
    case SDL_SCANCODE_SEMICOLON: return keyboard::keyfor(';').code;
    case SDL_SCANCODE_APOSTROPHE: return keyboard::keyfor('\'').code;
    case SDL_SCANCODE_GRAVE: return keyboard::keyfor('`').code;
    case SDL_SCANCODE_COMMA: return keyboard::keyfor(',').code;
    case SDL_SCANCODE_PERIOD: return keyboard::keyfor('.').code;
    case SDL_SCANCODE_SLASH: return keyboard::keyfor('/').code;
    default: return 0xFF;
    }
}

// The player's modifier key of an SDL modifier key (0 when it is none).
UInt8 modifiercode(SDL_Scancode s, const ModifierMap& map) {
    auto code = [](Modifier m, bool right) -> UInt8 {
        switch (m) {
        case Modifier::command: return kKeyCommand;
        case Modifier::option: return right ? kKeyRightOption : kKeyOption;
        case Modifier::control: return right ? kKeyRightControl : kKeyControl;
        case Modifier::shift: return right ? kKeyRightShift : kKeyShift;
        case Modifier::none: return 0;
        }
        return 0;
    };
    switch (s) {
    case SDL_SCANCODE_LCTRL: return code(map.ctrl, false);
    case SDL_SCANCODE_RCTRL: return code(map.ctrl, true);
    case SDL_SCANCODE_LALT: return code(map.alt, false);
    case SDL_SCANCODE_RALT: return code(map.alt, true);
    case SDL_SCANCODE_LGUI: return code(map.super, false);
    case SDL_SCANCODE_RGUI: return code(map.super, true);
    case SDL_SCANCODE_LSHIFT: return kKeyShift;
    case SDL_SCANCODE_RSHIFT: return kKeyRightShift;
    case SDL_SCANCODE_CAPSLOCK: return kKeyCapsLock;
    default: return 0;
    }
}

} // namespace

struct SdlHost::Impl {
    int scale = 1;
    bool started = false;
    SDL_Window* window = nullptr;
    UInt32 wakeevent = 0;
    ModifierMap map = modifiermap();
    // A key that types a character waits for its text.
    UInt8 pendingcode = 0xFF;
    bool pendingrepeat = false;
    // A key pressed with command or control goes at its press; the text SDL
    // may send after it (a command-period's ".") is that same key, not a
    // second one.
    bool typedatpress = false;
    // The X display's clipboard, text and pictures; null elsewhere (SDL's
    // text clipboard then).
    std::unique_ptr<XClipboard> clipboard;
    // The drop being gathered: SDL hands on each file, and each line of a
    // text, as an event of its own, between a begin and a complete.
    struct Drop {
        std::vector<std::string> paths;
        std::vector<std::string> lines;
        bool begun = false;  // a begin came: the complete ends the drop
    } dropping;

    Point local(int x, int y) const { return Point{SInt16(y / scale), SInt16(x / scale)}; }

    // Copies rectangles of the screen's pixels onto the window and shows them.
    void show(std::span<const Rect> rects) {
        if (!started) return;
        SDL_Surface* target = SDL_GetWindowSurface(window);
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<UInt32*>(velscreen::pixels()), velscreen::width(), velscreen::height(), 32,
            velscreen::width() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!target || !source) {
            SDL_FreeSurface(source);
            return;
        }
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        std::vector<SDL_Rect> shown;
        for (const Rect& r : rects) {
            SDL_Rect from{r.left, r.top, r.right - r.left, r.bottom - r.top};
            if (from.w <= 0 || from.h <= 0) continue;
            SDL_Rect to{from.x * scale, from.y * scale, from.w * scale, from.h * scale};
            if (scale == 1)
                SDL_BlitSurface(source, &from, target, &to);
            else
                SDL_BlitScaled(source, &from, target, &to);
            shown.push_back(to);
        }
        SDL_FreeSurface(source);
        if (!shown.empty()) SDL_UpdateWindowSurfaceRects(window, shown.data(), int(shown.size()));
    }

    void showall() {
        Rect all = velscreen::bounds();
        show(std::span<const Rect>(&all, 1));
    }

    void flushpending() {
        if (pendingcode == 0xFF) return;
        bool shift = GetCurrentKeyModifiers() & shiftKey;
        velinput::key(pendingcode, keyboard::characterof(pendingcode, shift), true, pendingrepeat);
        pendingcode = 0xFF;
    }

    void keydown(const SDL_KeyboardEvent& k) {
        flushpending();
        typedatpress = false;
        SDL_Scancode s = k.keysym.scancode;
        if (UInt8 m = modifiercode(s, map)) {
            velinput::key(m, 0, true);
            return;
        }
        UInt8 code = specialcode(s);
        if (code != 0xFF) {
            velinput::key(code, keyboard::characterof(code, false), true, k.repeat);
            return;
        }
        code = charactercode(s);
        if (code == 0xFF) return;
        // With command or control held the key's own character goes at once (any
        // text SDL sends after it is dropped, typedatpress).
        UInt16 mods = GetCurrentKeyModifiers();
        if (mods & (cmdKey | controlKey)) {
            velinput::key(code, keyboard::characterof(code, mods & shiftKey), true, k.repeat);
            typedatpress = true;
            return;
        }
        pendingcode = code;
        pendingrepeat = k.repeat;
    }

    void keyup(const SDL_KeyboardEvent& k) {
        flushpending();
        typedatpress = false;
        SDL_Scancode s = k.keysym.scancode;
        if (UInt8 m = modifiercode(s, map)) {
            velinput::key(m, 0, false);
            return;
        }
        UInt8 code = specialcode(s);
        if (code == 0xFF) code = charactercode(s);
        if (code != 0xFF) velinput::key(code, 0, false);
    }

    // The input method's composition: its text and caret (in characters,
    // which are bytes in Mac Roman).
    void editing(const char* utf8, int caret) {
        std::string macroman;
        Utf8ToMacRoman(utf8, macroman, '?');
        (void)veltextservices::compose(macroman, caret);  // without an active document nothing shows it
    }

    void text(const char* utf8) {
        if (std::exchange(typedatpress, false)) return;
        std::string macroman;
        Utf8ToMacRoman(utf8, macroman, '?');
        // Text an input method composed is confirmed in place; other text is typed.
        if (veltextservices::commit(macroman)) {
            pendingcode = 0xFF;
            return;
        }
        for (char c : macroman) {
            UInt8 code = pendingcode != 0xFF ? pendingcode : keyboard::keyfor(UInt8(c)).code;
            velinput::key(code, UInt8(c), true, pendingrepeat);
            pendingcode = 0xFF;
        }
    }

    // One SDL event; true when it was input.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_MOUSEMOTION:
            flushpending();
            velinput::mousemoved(local(e.motion.x, e.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            flushpending();
            UInt16 button = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 3;
            velinput::mousemoved(local(e.button.x, e.button.y));
            velinput::mousebutton(e.type == SDL_MOUSEBUTTONDOWN, button);
            return true;
        }
        case SDL_MOUSEWHEEL:
            flushpending();
            if (e.wheel.y) velinput::wheel(1, e.wheel.y);
            if (e.wheel.x) velinput::wheel(0, -e.wheel.x);
            return true;
        case SDL_KEYDOWN: keydown(e.key); return true;
        case SDL_KEYUP: keyup(e.key); return true;
        case SDL_TEXTINPUT: text(e.text.text); return true;
        case SDL_TEXTEDITING: editing(e.edit.text, e.edit.start); return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: velinput::focus(true); return true;
            case SDL_WINDOWEVENT_FOCUS_LOST: velinput::focus(false); return true;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED: showall(); return false;
            default: return false;
            }
        case SDL_QUIT: velinput::quit(); return true;
        default: return false;
        }
    }

    // Hands on the drop gathered, as one drop of all its files and its text
    // (its lines joined again); true when there was one.
    bool enddrop() {
        Drop d = std::exchange(dropping, Drop{});
        if (d.paths.empty() && d.lines.empty()) return false;
        std::string text;
        for (std::size_t i = 0; i < d.lines.size(); ++i) text += (i ? "\n" : "") + d.lines[i];
        velinput::drop(std::move(d.paths), std::move(text));
        return true;
    }

    // One SDL event, drops gathered; true when it was input. A drop that
    // came without a begin (SDL before 2.0.5 sends none) ends at the first
    // event of another kind, or when the queue is empty (pump).
    bool take(const SDL_Event& e) {
        switch (e.type) {
        case SDL_DROPBEGIN: {
            const bool ended = enddrop();  // one whose complete never came
            dropping.begun = true;
            return ended;
        }
        case SDL_DROPFILE:
        case SDL_DROPTEXT: {
            // SDL made the name or line for us to free.
            const std::unique_ptr<char, void (*)(void*)> item(e.drop.file, SDL_free);
            if (item) (e.type == SDL_DROPFILE ? dropping.paths : dropping.lines).emplace_back(item.get());
            return false;
        }
        case SDL_DROPCOMPLETE: return enddrop();
        default: {
            const bool ended = !dropping.begun && enddrop();
            return handle(e) || ended;
        }
        }
    }
};

SdlHost::SdlHost(int scale) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.scale = std::clamp(scale, 1, 4);
    if (!sdlcalls::open()) return;
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Terminating signals are the player's (platform/termination.h), never
    // turned into a quit event that a dialog would hold up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's own pixels, copied straight: no renderer in between.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;
    // A window larger than the display would hang over its edges, the menu
    // bar and title bars with it: the scale gives way to the largest at
    // which the screen fits the display's usable area, 1 at least.
    SDL_Rect display{};
    if (m.scale > 1 && SDL_GetDisplayUsableBounds(0, &display) == 0 && display.w > 0 && display.h > 0) {
        int fits = m.scale;
        while (fits > 1 && (velscreen::width() * fits > display.w || velscreen::height() * fits > display.h)) --fits;
        if (fits != m.scale)
            std::fprintf(stderr,
                         "velmoraplayer: --scale %d does not fit the display (%dx%d); using %d "
                         "(--screen WxH sets a smaller screen)\n",
                         m.scale, display.w, display.h, fits);
        m.scale = fits;
    }
    int w = velscreen::width() * m.scale, h = velscreen::height() * m.scale;
    m.window = SDL_CreateWindow("Velmora Player", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    if (!m.window) return;
    if (!SDL_GetWindowSurface(m.window)) return;
    m.wakeevent = SDL_RegisterEvents(1);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    velclock::setmode(velclock::Mode::real);
    m.started = true;
    m.clipboard = XClipboard::open();
    // The cursor starts where the pointer is when that is over the window.
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(m.window, &wx, &wy);
    if (gx >= wx && gy >= wy && gx < wx + w && gy < wy + h) velinput::mousemoved(m.local(gx - wx, gy - wy));
    m.showall();
}

SdlHost::~SdlHost() {
    if (current() == this) install(nullptr);
    Impl& m = *impl_;
    if (!sdlcalls::open()) return;
    m.clipboard.reset();
    if (m.window) SDL_DestroyWindow(m.window);
    SDL_Quit();
}

bool SdlHost::started() const { return impl_->started; }

void SdlHost::present(std::span<const Rect> rects) { impl_->show(rects); }

void SdlHost::serveothers() {
    if (impl_->started && impl_->clipboard) impl_->clipboard->serve();
}

bool SdlHost::pump(UInt32 timeoutticks) {
    Impl& m = *impl_;
    if (!m.started) return false;
    bool input = false;
    SDL_Event e;
    if (m.clipboard) m.clipboard->serve();
    if (timeoutticks > 0 && !SDL_PollEvent(nullptr)) {
        int ms = int(std::min<UInt32>(timeoutticks, 60 * 60) * tickms);
        // While the clipboard is ours other programs may ask for it, or take
        // a text of ours in pieces: the wait is cut in slices that answer them.
        constexpr int slice = 10;
        while (m.clipboard && m.clipboard->busy() && ms > slice && !SDL_PollEvent(nullptr)) {
            (void)SDL_WaitEventTimeout(nullptr, slice);
            m.clipboard->serve();
            ms -= slice;
        }
        if (SDL_WaitEventTimeout(&e, ms)) input = m.take(e) || input;
    }
    while (SDL_PollEvent(&e)) input = m.take(e) || input;
    if (!m.dropping.begun) input = m.enddrop() || input;
    m.flushpending();
    return input;
}

void SdlHost::wake() {
    if (!impl_->started) return;
    SDL_Event e{};
    e.type = impl_->wakeevent;
    SDL_PushEvent(&e);
}

std::string SdlHost::clipboardtext() {
    if (impl_->clipboard) return impl_->clipboard->text();
    if (!impl_->started || !SDL_HasClipboardText()) return "";
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

std::uint64_t SdlHost::clipboardchanges() { return impl_->clipboard ? impl_->clipboard->changes() : 0; }

void SdlHost::setclipboardtext(std::string_view utf8) { setclipboard(utf8, {}); }

void SdlHost::setclipboard(std::string_view utf8, std::vector<ClipboardForm> forms) {
    if (impl_->clipboard) impl_->clipboard->set(utf8, std::move(forms));
    else if (impl_->started && (!utf8.empty() || forms.empty())) SDL_SetClipboardText(std::string(utf8).c_str());
}

std::vector<std::string> SdlHost::clipboardtypes() {
    return impl_->clipboard ? impl_->clipboard->types() : std::vector<std::string>();
}

std::string SdlHost::clipboarddata(std::string_view type) {
    return impl_->clipboard ? impl_->clipboard->data(type) : std::string();
}

bool SdlHost::dragoutside(const std::vector<ClipboardForm>& forms) {
    Impl& m = *impl_;
    if (!m.clipboard || !m.started) return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(m.window, &wx, &wy);
    const int w = velscreen::width() * m.scale, h = velscreen::height() * m.scale;
    const bool inside = gx >= wx && gy >= wy && gx < wx + w && gy < wy + h;
    return m.clipboard->dragover(forms, inside);
}

bool SdlHost::enddragoutside(bool drop) { return impl_->clipboard && impl_->clipboard->enddrag(drop); }

void SdlHost::settitle(std::string_view utf8) {
    if (impl_->started) SDL_SetWindowTitle(impl_->window, std::string(utf8).c_str());
}

void SdlHost::bringtofront() {
    if (impl_->started) SDL_RaiseWindow(impl_->window);
}

void SdlHost::warppointer(Point where) {
    velinput::warp(where);
    if (impl_->started) SDL_WarpMouseInWindow(impl_->window, where.h * impl_->scale, where.v * impl_->scale);
}

} // namespace velhost
