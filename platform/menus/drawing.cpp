// The menu bar and open menus on the screen, in our own look.
#include "platform/host.h"
#include "platform/fonts.h"
#include "platform/iconimages.h"
#include "platform/menus/internal.h"
#include "platform/resources.h"

#include <algorithm>

namespace mm {

namespace {

// Pixel colours here are 32-bit values with the opaque FF in the top byte and go to fill and
// drawicon, while the RGBColor constants have 16 bits a channel and go to text through
// RGBForeColor.
constexpr UInt32 barface = 0xFFF6F6F6;
constexpr UInt32 menuface = 0xFFFFFFFF;
constexpr UInt32 black = 0xFF000000;
constexpr UInt32 highlight = 0xFF3366CC;
constexpr RGBColor blacktext{0, 0, 0};
constexpr RGBColor whitetext{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor greytext{0x9999, 0x9999, 0x9999};
constexpr int itemheight = 18;
constexpr int separatorheight = 9;
constexpr int titlepadding = 10;
constexpr int logowidth = 26;
constexpr int markcolumn = 18;
constexpr int arrowheight = 14;
constexpr int icongap = 4;

// Row bytes become row pixels by dividing by 4, which holds because the worlds drawn on here are
// made 32 bits deep. The canvas starts at 0, 0 whatever the world's bounds are, so callers
// subtract the bounds' left and top themselves.
velscreen::Canvas canvasof(GWorldPtr world) {
    PixMapHandle pm = GetGWorldPixMap(world);
    return velscreen::Canvas{reinterpret_cast<UInt32*>(GetPixBaseAddr(pm)), GetPixRowBytes(pm) / 4};
}

// Takes r in the world's own coordinates, cuts it to the world's bounds, and only then shifts it
// to the canvas's origin: in a world whose left is 100, column 101 is pixel 1. The cut comes first
// so that nothing is written outside the pixels.
void fill(GWorldPtr world, const Rect& r, UInt32 color) {
    velscreen::Canvas c = canvasof(world);
    Rect bounds;
    GetPortBounds(world, &bounds);
    Rect part = qd::sectrect(r, bounds);
    OffsetRect(&part, SInt16(-bounds.left), SInt16(-bounds.top));
    if (!qd::emptyrect(part)) velscreen::fillpixels(c, part, color);
}

// Draws in the current port, so a PortGuard for the target world must be in force. Only the first
// 255 bytes are drawn, the same cut width makes.
void text(const std::string& s, int h, int baseline, const RGBColor& color, SInt16 font = systemFont, Style face = 0) {
    TextFont(font);
    TextSize(12);
    TextFace(face);
    TextMode(srcOr);
    RGBForeColor(&color);
    MoveTo(SInt16(h), SInt16(baseline));
    DrawText(s.data(), 0, SInt16(std::min<std::size_t>(s.size(), 255)));
}

// Sets the same font, size and face as text before measuring, or the widths would not fit what is
// drawn. The settings stay in the current port afterwards.
int width(const std::string& s, SInt16 font = systemFont, Style face = 0) {
    TextFont(font);
    TextSize(12);
    TextFace(face);
    return TextWidth(s.data(), 0, SInt16(std::min<std::size_t>(s.size(), 255)));
}

// Our logo: a diamond, where the 0x14 title stands.
void drawlogo(GWorldPtr world, const Rect& box, UInt32 color) {
    int ch = (box.left + box.right) / 2, cv = (box.top + box.bottom) / 2;
    // Thirteen rows around the centre: one pixel wide at d = -6 and d = 6, thirteen wide at d = 0.
    for (int d = -6; d <= 6; ++d) {
        int half = 6 - std::abs(d);
        fill(world, qd::makerect(cv + d, ch - half, cv + d + 1, ch + half + 1), color);
    }
}

// An icon at (h, v) global: one-bit icons in the colour given.
void drawicon(GWorldPtr world, const images::PixelBuffer& icon, int h, int v, UInt32 ink) {
    velscreen::Canvas c = canvasof(world);
    Rect bounds;
    GetPortBounds(world, &bounds);
    // An icon counts as one-bit when each pixel is either 0 or opaque black. One with any other
    // pixel keeps its own colours.
    bool mono = std::all_of(icon.pixels.begin(), icon.pixels.end(), [](UInt32 p) { return p == 0 || p == 0xFF000000u; });
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            UInt32 p = icon.at(x, y);
            Point at{SInt16(v + y), SInt16(h + x)};
            // Pixels with no alpha are left out and the rest replace what is there, without
            // blending. The bounds test keeps an icon that sticks out of the world from writing
            // outside its pixels.
            if (!(p >> 24) || !PtInRect(at, &bounds)) continue;
            c.at(at.h - bounds.left, at.v - bounds.top) = mono ? ink : p;
        }
}

// The shortcut of an item as the Linux keyboard types it.
std::string shortcut(const Item& it) {
    if (!keycommand(it.cmd) || it.submenu) return "";
    velhost::ModifierMap map = velhost::modifiermap();
    // Gives the name of the host key that plays a given modifier. Ctrl is tried first, then Alt,
    // then Super, and a modifier on no key adds nothing to the text.
    auto name = [&](velhost::Modifier m) -> std::string {
        if (map.ctrl == m) return "Ctrl+";
        if (map.alt == m) return "Alt+";
        if (map.super == m) return "Super+";
        return "";
    };
    std::string s;
    // The command key is implied unless the item opts out. With command on the Ctrl key, an item
    // with key s and the shift modifier reads "Ctrl+Shift+S".
    if (!(it.modifiers & kMenuNoCommandModifier)) s += name(velhost::Modifier::command);
    if (it.modifiers & kMenuControlModifier) s += name(velhost::Modifier::control);
    if (it.modifiers & kMenuOptionModifier) s += name(velhost::Modifier::option);
    if (it.modifiers & kMenuShiftModifier) s += "Shift+";
    s += char(std::toupper(it.cmd));
    return s;
}

struct Bar final : velscreen::Layer {
    GWorldPtr world;
    SInt16 width = 0;
    std::vector<Title> titles;
    // The bar's world begins at the screen's top left corner, so the source offset is 0, 0 and
    // area serves for both sides of the copy.
    void paint(const Rect& area, velscreen::Canvas& out) const override {
        velscreen::Canvas c = canvasof(world);
        velscreen::copypixels(out, area, c.pixels, c.rowpixels, 0, 0);
    }
    // The strip it covers while it is in the screen's band, so that taking it
    // out (a hidden bar) repaints that strip with what lies under it.
    Rect extent() const override { return Rect{0, 0, barheight, width}; }
    ~Bar() override {
        if (world) DisposeGWorld(world);
    }
};

Bar& bar() {
    (void)MemError();  // the handle table outlives the bar's world
    static Bar b;
    // The world is as wide as the screen, so it is made anew when that width changes. The starting
    // width of 0 makes the first call create it.
    if (b.width != velscreen::width()) {
        if (b.world) DisposeGWorld(b.world);
        b.width = velscreen::width();
        Rect r{0, 0, barheight, b.width};
        (void)NewGWorld(&b.world, 32, &r, 0, 0, 0);  // without memory the bar has no world and draws nothing
    }
    return b;
}

} // namespace

// These are the boxes noted by the last drawbar; calling this does not lay the titles out again.
const std::vector<Title>& titles() { return bar().titles; }

void drawbar() {
    Bar& b = bar();
    // Cleared before the visibility test, so a hidden bar leaves no title boxes behind for hit
    // tests.
    b.titles.clear();
    if (!IsMenuBarVisible()) {
        velscreen::setlayers(velscreen::Band::menubar, {});
        return;
    }
    PortGuard guard(b.world);
    fill(b.world, Rect{0, 0, barheight - 1, b.width}, barface);
    fill(b.world, Rect{barheight - 1, 0, barheight, b.width}, black);
    int x = 8;
    for (MenuRef ref : shownbar()) {
        const Menu* m = find(ref);
        bool logo = m->title == "\x14";
        Style face = m->kind == Kind::application ? Style(bold) : Style(0);
        // A title 40 pixels wide gets a box of 60. As the first in the bar it runs from 8 to 68,
        // its text starts at 18, and the next box starts at 68.
        int w = logo ? logowidth : width(m->title, systemFont, face) + 2 * titlepadding;
        Rect box = qd::makerect(0, x, barheight - 1, x + w);
        b.titles.push_back(Title{ref, box});
        bool lit = hilitedtitle() == ref;
        if (lit) fill(b.world, box, highlight);
        const RGBColor& color = lit ? whitetext : m->enabled ? blacktext : greytext;
        if (logo)
            drawlogo(b.world, box, lit ? 0xFFFFFFFF : black);
        else
            text(m->title, x + titlepadding, 14, color, systemFont, face);
        x += w;
    }
    velscreen::setlayers(velscreen::Band::menubar, {&b});
}

// Answers an empty image (width 0) for an icon number outside 1 to 255 or when no resource can be
// decoded; callers take width 0 to mean no icon. A small icon has no fallback to the other
// resource types.
images::PixelBuffer itemicon(const Item& it) {
    images::PixelBuffer image;
    if (it.icon <= 0 || it.icon > 255) return image;
    SInt16 id = SInt16(256 + it.icon);
    // The span borrows the block's address, so it may be used only until the block is resized or
    // disposed; each decoder gets it straight away.
    auto bytes = [](Handle h) { return std::span<const UInt8>(deref(h), std::size_t(GetHandleSize(h))); };
    if (it.cmd == kMenuSmallIconCmd) {
        if (Handle h = GetResource(FOUR_CHAR_CODE("SICN"), id)) iconimages::smallicon(bytes(h), 0, image);
        return image;
    }
    Handle colour = GetResource(FOUR_CHAR_CODE("cicn"), id);
    if (!colour || !iconimages::coloricon(bytes(colour), image)) {
        // Starts the fallback from an empty image, whatever a failed colour decode put in it.
        image = images::PixelBuffer{};
        if (Handle h = GetResource(FOUR_CHAR_CODE("ICON"), id)) iconimages::icon(bytes(h), image);
    }
    if (it.cmd == kMenuReducedIconCmd && image.width > 0) image = iconimages::halved(image);
    return image;
}

// A 32-pixel icon gives a row of 36, a halved one of 16 gives 20, and no icon gives 18. A
// separator ignores its icon.
int rowheight(const Item& it, const images::PixelBuffer& icon) {
    if (it.separator) return separatorheight;
    return std::max(itemheight, icon.height + 4);
}

Open::Open(Menu& menu, int left, int top) : menu_(menu) {
    // The total starts at 4 for the two pixels layout leaves free at the top and at the bottom.
    int textw = 0, keyw = 0, total = 4;
    bool submenus = false;
    {
        GWorldPtr scratch;
        Rect one{0, 0, 1, 1};
        (void)NewGWorld(&scratch, 32, &one, 0, 0, 0);  // without memory the scratch port measures nothing
        PortGuard guard(scratch);
        for (const Item& it : menu.items) {
            // icons_ and heights_ are filled in step with the items, one entry each, separators
            // too, because layout and draw index them by item position.
            icons_.push_back(itemicon(it));
            heights_.push_back(rowheight(it, icons_.back()));
            total += heights_.back();
            int iconw = icons_.back().width ? icons_.back().width + icongap : 0;
            textw = std::max(textw, iconw + width(it.text, it.font ? it.font : SInt16(systemFont), it.style));
            keyw = std::max(keyw, width(shortcut(it)));
            submenus = submenus || it.submenu;
        }
        DisposeGWorld(scratch);
    }
    // With text 100 wide, keys 40 wide and no submenus this is 18 + 100 + 64 + 14 = 196.
    int w = std::max(80, markcolumn + textw + (keyw ? 24 + keyw : 0) + (submenus ? 20 : 0) + 14);
    Rect screen = velscreen::bounds();
    // A menu taller than the screen shows the items that fit and scrolls.
    int h = std::min(total, screen.bottom - GetMBarHeight() - 2);
    // Two pixels stay free for the shadow: on a screen 640 wide, a menu of 196 goes no further
    // right than 442. The inner max keeps the upper limit from falling below the lower one, which
    // std::clamp requires.
    left = std::clamp(left, 0, std::max(0, screen.right - w - 2));
    top = std::clamp(top, int(GetMBarHeight()), std::max(int(GetMBarHeight()), screen.bottom - h - 2));
    bounds_ = qd::makerect(top, left, top + h, left + w);
    shadowed_ = qd::makerect(top, left, top + h + 2, left + w + 2);
    // Needs bounds_ and heights_, and draw needs the rows it makes, so this order matters.
    layout();
    (void)NewGWorld(&world_, 32, &bounds_, 0, 0, 0);  // without memory the menu has no world and draws nothing
    draw();
}

Open::~Open() {
    if (world_) DisposeGWorld(world_);
}

// Places whole rows from first_ on. With bounds from 22 to 122, ten rows of 18 and first_ at 0,
// five rows fit, ending at 114. As more items follow, the bottom arrow takes the space from 106
// down, the fifth row goes, and four remain.
void Open::layout() {
    rows_.clear();
    up_ = first_ > 0;
    int top = bounds_.top + 2 + (up_ ? arrowheight : 0), bottom = bounds_.bottom - 2;
    int v = top;
    std::size_t i = first_;
    for (; i < menu_.items.size() && v + heights_[i] <= bottom; ++i) {
        rows_.push_back(Row{MenuItemIndex(i + 1), qd::makerect(v, bounds_.left + 1, v + heights_[i], bounds_.right - 1)});
        v += heights_[i];
    }
    down_ = i < menu_.items.size();
    // Room for the bottom arrow: the rows it would cover go.
    if (down_)
        while (!rows_.empty() && rows_.back().box.bottom > bottom - arrowheight) rows_.pop_back();
}

// Answers -1 or 1, the direction scroll takes, and 0 for no arrow. Points above the top arrow or
// below the bottom one count too, as long as they are within the menu's width.
int Open::arrowat(Point where) const {
    if (where.h < bounds_.left || where.h >= bounds_.right) return 0;
    if (up_ && where.v < bounds_.top + 2 + arrowheight) return -1;
    if (down_ && where.v >= bounds_.bottom - 2 - arrowheight) return 1;
    return 0;
}

bool Open::scroll(int direction) {
    // Refusing when there is no arrow that way keeps first_ within the items. A direction of 0
    // counts as down, so callers pass on only a nonzero answer of arrowat.
    if (direction < 0 ? !up_ : !down_) return false;
    first_ = direction < 0 ? first_ - 1 : first_ + 1;
    // The rows move under the mouse, so the old highlight no longer fits; the caller sets it again
    // from itemat.
    hot_ = 0;
    layout();
    draw();
    return true;
}

void Open::draw() {
    PortGuard guard(world_);
    fill(world_, bounds_, menuface);
    fill(world_, qd::makerect(bounds_.top, bounds_.left, bounds_.top + 1, bounds_.right), black);
    fill(world_, qd::makerect(bounds_.bottom - 1, bounds_.left, bounds_.bottom, bounds_.right), black);
    fill(world_, qd::makerect(bounds_.top, bounds_.left, bounds_.bottom, bounds_.left + 1), black);
    fill(world_, qd::makerect(bounds_.top, bounds_.right - 1, bounds_.bottom, bounds_.right), black);
    // Scroll arrows: triangles pointing the way there is more.
    int mid = (bounds_.left + bounds_.right) / 2;
    // Five lines each, centred in the 14-pixel arrow strip: the upper triangle widens from 1 to 9
    // pixels, the lower one narrows from 9 to 1.
    for (int d = 0; d < 5; ++d) {
        if (up_) {
            int v = bounds_.top + 2 + (arrowheight - 5) / 2 + d;
            fill(world_, qd::makerect(v, mid - d, v + 1, mid + d + 1), black);
        }
        if (down_) {
            int v = bounds_.bottom - 2 - arrowheight + (arrowheight - 5) / 2 + d;
            fill(world_, qd::makerect(v, mid - 4 + d, v + 1, mid + 5 - d), black);
        }
    }
    for (const Row& r : rows_) {
        const Item& it = menu_.items[r.item - 1];
        if (it.separator) {
            int middle = (r.box.top + r.box.bottom) / 2;
            fill(world_, qd::makerect(middle, r.box.left, middle + 1, r.box.right), 0xFFB0B0B0);
            continue;
        }
        // Items count from 1, so a hot_ of 0 lights no row.
        bool lit = hot_ == r.item;
        bool enabled = it.enabled && menu_.enabled;
        if (lit) fill(world_, r.box, highlight);
        const RGBColor& color = lit ? whitetext : enabled ? blacktext : greytext;
        // The baseline lies 13 below the top of a plain 18-pixel row; in a row of 36 it lies 9 +
        // 13 = 22 below, which centres the text beside the icon.
        int baseline = r.box.top + (r.box.bottom - r.box.top - itemheight) / 2 + 13;
        if (it.mark) {
            std::string mark(1, it.mark == checkMark ? char(0xC3) : char(it.mark));  // the check shows as a root sign
            text(mark, r.box.left + 4, baseline, color);
        }
        int x = r.box.left + markcolumn;
        if (const images::PixelBuffer& icon = icons_[r.item - 1]; icon.width > 0) {
            // Keeps the high byte of each 16-bit channel, so grey 0x9999 becomes 0xFF999999 and a
            // one-bit icon matches its text.
            UInt32 ink = 0xFF000000u | (UInt32(color.red >> 8) << 16) | (UInt32(color.green >> 8) << 8) | (color.blue >> 8);
            drawicon(world_, icon, x, r.box.top + (r.box.bottom - r.box.top - icon.height) / 2, ink);
            x += icon.width + icongap;
        }
        text(it.text, x, baseline, color, it.font ? it.font : SInt16(systemFont), it.style);
        if (it.submenu) {
            UInt32 arrow = lit ? 0xFFFFFFFF : enabled ? black : 0xFF999999;
            int ah = r.box.right - 12, av = (r.box.top + r.box.bottom) / 2 - 4;
            // Columns of 8, 6, 4 and 2 pixels make a triangle pointing right. It stands where the
            // shortcut would, and an item with a submenu has none.
            for (int d = 0; d < 4; ++d) fill(world_, qd::makerect(av + d, ah + d, av + 8 - d, ah + d + 1), arrow);
        } else if (std::string key = shortcut(it); !key.empty()) {
            text(key, r.box.right - 8 - width(key), baseline, color);
        }
    }
    // The larger rectangle is used because paint also darkens the shadow strip outside bounds_.
    velscreen::invalidate(shadowed_);
}

void Open::paint(const Rect& area, velscreen::Canvas& out) const {
    velscreen::Canvas c = canvasof(world_);
    Rect menupart = qd::sectrect(area, bounds_);
    if (!qd::emptyrect(menupart))
        velscreen::copypixels(out, menupart, c.pixels, c.rowpixels, bounds_.left, bounds_.top);
    // A soft shadow right of and below the menu.
    qd::Region shadow = qd::diff(qd::Region(qd::makerect(bounds_.top + 2, bounds_.left + 2, shadowed_.bottom, shadowed_.right)),
                                 qd::Region(bounds_));
    shadow = qd::sect(shadow, qd::Region(area));
    shadow.forbands([&](int top, int bottom, std::span<const SInt16> xs) {
        // The edges in xs come in pairs, left then right. Each channel is halved; the mask drops
        // the bit shifted in from the channel above, so 0xFFF6F6F6 becomes 0xFF7B7B7B. What lies
        // beneath must already be in out, since the shadow is made from it.
        for (int v = top; v < bottom; ++v)
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int h = xs[i]; h < xs[i + 1]; ++h) out.at(h, v) = ((out.at(h, v) >> 1) & 0x7F7F7F) | 0xFF000000;
    });
}

MenuItemIndex Open::itemat(Point where) const {
    for (const Row& r : rows_) {
        if (!PtInRect(where, &r.box)) continue;
        const Item& it = menu_.items[r.item - 1];
        // A separator or disabled item answers 0, the same as a point on no row.
        return it.separator || !it.enabled || !menu_.enabled ? 0 : r.item;
    }
    return 0;
}

// Null for an item scrolled out of view. The pointer leads into rows_, so it holds only until the
// next layout, which scroll runs.
const Row* Open::row(MenuItemIndex item) const {
    for (const Row& r : rows_)
        if (r.item == item) return &r;
    return nullptr;
}

void Open::sethot(MenuItemIndex item) {
    // Moving the mouse within one row costs no redraw, as draw repaints the whole menu.
    if (item == hot_) return;
    hot_ = item;
    draw();
}

} // namespace mm
