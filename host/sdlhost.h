// The SDL host: one real window, the size of the screen (times the scale),
// that shows the composed screen and turns SDL's input into the platform's:
// mouse, keys (with the modifier map of host.h), text, the wheel, the focus,
// dropped files and text (drops from another program over the window under
// the pointer) and closing (a quit request). The
// system pointer is hidden over the window: the screen draws the cursor. The
// clipboard is the X display's, text and other forms (host/xclipboard.h);
// without X, SDL's text clipboard.
#pragma once

#include "platform/host.h"

#include <memory>

namespace velhost {

class SdlHost : public Host {
public:
    // Opens the window; started() is false when SDL or the window failed.
    explicit SdlHost(int scale = 1);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;
    bool started() const;

    void present(std::span<const Rect> rects) override;
    bool pump(UInt32 timeoutticks) override;
    void wake() override;
    void serveothers() override;
    std::string clipboardtext() override;
    std::uint64_t clipboardchanges() override;
    void setclipboardtext(std::string_view utf8) override;
    void setclipboard(std::string_view utf8, std::vector<ClipboardForm> forms) override;
    std::vector<std::string> clipboardtypes() override;
    std::string clipboarddata(std::string_view type) override;
    bool dragoutside(const std::vector<ClipboardForm>& forms) override;
    bool enddragoutside(bool drop) override;
    void settitle(std::string_view utf8) override;
    void bringtofront() override;
    void warppointer(Point where) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace velhost
