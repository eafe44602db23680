// Choosing from menus: MenuSelect, PopUpMenuSelect, MenuKey and MenuEvent.
#include "platform/host.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/menus/internal.h"

#include <algorithm>
#include <cctype>

namespace mm {

namespace {

long choiceof(MenuID id, MenuItemIndex item) { return long((UInt32(UInt16(id)) << 16) | item); }

// The open menus of one tracking: a pulled-down or pop-up menu and the
// submenus opened from it.
class Tracker {
public:
    explicit Tracker(bool fromthebar) : fromthebar_(fromthebar) {}
    ~Tracker() { closeall(); }

    void closeall() { truncate(0); }

    // Keeps the first n open menus; the screen lets go of the others before they go.
    void truncate(std::size_t n) {
        if (open_.size() <= n) return;
        std::vector<std::unique_ptr<Open>> gone(std::make_move_iterator(open_.begin() + std::ptrdiff_t(n)),
                                                std::make_move_iterator(open_.end()));
        open_.resize(n);
        show();
    }

    void openmenu(Menu& m, int left, int top) {
        refreshwindowmenu(m);
        open_.push_back(std::make_unique<Open>(m, left, top));
        show();
    }

    // Pulls down a menu of the bar (0: none).
    void pull(MenuRef ref) {
        closeall();
        title_ = ref;
        sethilitedtitle(ref);
        Menu* m = find(ref);
        if (!m || !m->enabled || m->items.empty()) return;
        for (const Title& t : titles())
            if (t.menu == ref) openmenu(*m, t.box.left, barheight);
    }

    // Follows the mouse: titles, items, submenus.
    void follow(Point p) {
        if (fromthebar_) {
            MenuRef t = velmenus::titleat(p);
            if (t) {
                if (t != title_) pull(t);
                else if (!open_.empty()) {
                    truncate(1);
                    open_.front()->sethot(0);
                }
                return;
            }
        }
        // The mouse on a scroll arrow, or past it, scrolls the menu every few ticks.
        for (std::size_t k = open_.size(); k-- > 0;) {
            Open& o = *open_[k];
            int direction = o.arrowat(p);
            if (!direction || (PtInRect(p, &o.bounds()) ? false : k + 1 < open_.size())) continue;
            truncate(k + 1);
            o.sethot(0);
            UInt32 now = TickCount();
            if (direction != scrolling_) {
                scrolling_ = direction;
                lastscroll_ = now;
                o.scroll(direction);
            }
            while (now - lastscroll_ >= scrollticks && o.scroll(direction)) lastscroll_ += scrollticks;
            return;
        }
        scrolling_ = 0;
        for (std::size_t k = open_.size(); k-- > 0;) {
            Open& o = *open_[k];
            if (!PtInRect(p, &o.bounds())) continue;
            MenuItemIndex item = o.itemat(p);
            bool same = item && item == o.hot();
            if (!same) truncate(k + 1);
            o.sethot(item);
            if (!item) return;
            entered_ = true;
            const Item& it = o.menu().items[item - 1];
            if (it.submenu && open_.size() == k + 1)
                if (Menu* sub = byid(it.submenu); sub && sub != &o.menu()) openmenu(*sub, o.bounds().right - 3, o.row(item)->box.top - 2);
            return;
        }
        if (!open_.empty()) open_.back()->sethot(0);
    }

    // The item under the mouse in the deepest menu that has one; an item
    // that opens a submenu is never chosen itself.
    Open* chosen() const {
        for (std::size_t k = open_.size(); k-- > 0;) {
            MenuItemIndex hot = open_[k]->hot();
            if (!hot) continue;
            return open_[k]->menu().items[hot - 1].submenu ? nullptr : open_[k].get();
        }
        return nullptr;
    }

    bool inside(Point p) const {
        if (fromthebar_ && velmenus::titleat(p)) return true;
        return std::any_of(open_.begin(), open_.end(), [&](const auto& o) { return PtInRect(p, &o->bounds()); });
    }

    MenuRef title() const { return title_; }
    bool entered() const { return entered_; }

    // Runs the tracking: the button is down, and a release over an item the
    // mouse moved to chooses it. Released where it was pressed (a quick
    // click: the mouse has not moved since the menus opened), or up already
    // when they opened (a script's pop-up after the click that ran it), the
    // menus stay open until a click: one on an item chooses it; one
    // elsewhere, a key, or the end of all input closes them with nothing
    // chosen, and the click or key goes no further. Answers the open menu and
    // item chosen. The open menus wait for the user, as a dialog does, so
    // scripted input reaches them.
    std::pair<Menu*, MenuItemIndex> run() {
        const velevents::UserWait waiting;
        Point opened;
        GetGlobalMouse(&opened);
        bool sticky = !velevents::tracking(), clickedagain = false, moved = false;
        for (;;) {
            velscreen::update();
            velevents::pump(1);
            Point p;
            GetGlobalMouse(&p);
            if (p.h != opened.h || p.v != opened.v) moved = true;
            if (sticky) {
                // No click can come without a host, or once its input has ended.
                if (velhost::Host* host = velhost::current(); !host || host->inputended()) return {nullptr, 0};
                if (velevents::waiting(keyDownMask | autoKeyMask)) {
                    // A key closes the menus and goes no further.
                    EventRecord key{};
                    (void)GetNextEvent(keyDownMask | autoKeyMask, &key);  // the key waiting: it is used up
                    return {nullptr, 0};
                }
                if (!velevents::waiting(mDownMask) && !velevents::tracking()) {
                    follow(p);
                    continue;
                }
                // A new click: it belongs to the menus.
                FlushEvents(mDownMask, 0);
                clickedagain = true;
                sticky = false;
                if (!inside(p)) {
                    while (velevents::tracking()) velevents::pump(1);
                    velevents::endtracking();
                    return {nullptr, 0};
                }
                continue;
            }
            follow(p);
            if (velevents::tracking()) continue;
            velevents::endtracking();
            const bool still = !moved && !clickedagain;
            if (!still)
                if (Open* o = chosen()) return {&o->menu(), o->hot()};
            bool ontitle = fromthebar_ ? velmenus::titleat(p) == title_ : open_.empty() || !entered_ || still;
            if (!clickedagain && (still || !entered_) && ontitle && !open_.empty()) {
                sticky = true;
                continue;
            }
            return {nullptr, 0};
        }
    }

private:
    void show() {
        std::vector<const velscreen::Layer*> layers;
        for (auto& o : open_) layers.push_back(o.get());
        velscreen::setlayers(velscreen::Band::menus, std::move(layers));
    }

    static constexpr UInt32 scrollticks = 3;
    bool fromthebar_;
    MenuRef title_ = 0;
    bool entered_ = false;
    int scrolling_ = 0;  // the way a menu scrolls while the mouse is on its arrow
    UInt32 lastscroll_ = 0;
    std::vector<std::unique_ptr<Open>> open_;
};

// Where a key is searched: the bar's menus and, through their items, their submenus.
struct KeyMatch {
    Menu* menu = nullptr;
    MenuItemIndex item = 0;
    MenuRef title = 0;
};

bool matches(const Item& it, UInt8 ch, UInt16 modifiers) {
    if (!keycommand(it.cmd) || it.separator || !it.enabled || it.submenu) return false;
    if (std::toupper(it.cmd) != std::toupper(ch)) return false;
    bool wantcmd = !(it.modifiers & kMenuNoCommandModifier);
    return bool(modifiers & cmdKey) == wantcmd && bool(modifiers & shiftKey) == bool(it.modifiers & kMenuShiftModifier) &&
           bool(modifiers & optionKey) == bool(it.modifiers & kMenuOptionModifier) &&
           bool(modifiers & controlKey) == bool(it.modifiers & kMenuControlModifier);
}

bool search(Menu& m, UInt8 ch, UInt16 modifiers, MenuRef title, KeyMatch& out, int depth) {
    if (!m.enabled || depth > 8) return false;
    for (std::size_t i = 0; i < m.items.size(); ++i) {
        const Item& it = m.items[i];
        if (matches(it, ch, modifiers)) {
            out = KeyMatch{&m, MenuItemIndex(i + 1), title};
            return true;
        }
        if (it.submenu && it.enabled)
            if (Menu* sub = byid(it.submenu); sub && sub != &m && search(*sub, ch, modifiers, title, out, depth + 1))
                return true;
    }
    return false;
}

long keychoice(UInt8 ch, UInt16 modifiers) {
    KeyMatch match;
    for (MenuRef ref : shownbar())
        if (search(*find(ref), ch, modifiers, ref, match, 0)) break;
    if (!match.menu) return 0;
    if (perform(*match.menu, match.item)) return 0;
    sethilitedtitle(match.title);
    return choiceof(match.menu->id, match.item);
}

} // namespace

} // namespace mm

using namespace mm;

long MenuSelect(Point startPt) {
    if (!IsMenuBarVisible()) return 0;
    drawbar();
    MenuRef start = velmenus::titleat(startPt);
    if (!start) return 0;
    Tracker t(true);
    t.pull(start);
    auto [menu, item] = t.run();
    MenuRef title = t.title();
    t.closeall();
    if (!menu || perform(*menu, item)) {
        sethilitedtitle(0);
        return 0;
    }
    sethilitedtitle(title);
    return choiceof(menu->id, item);
}

long PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem) {
    Menu* m = find(menu);
    if (!m || m->items.empty()) return 0;
    int offset = 2;
    for (std::size_t i = 0; i + 1 < std::size_t(std::max<short>(popUpItem, 1)) && i < m->items.size(); ++i)
        offset += rowheight(m->items[i], itemicon(m->items[i]));
    Tracker t(false);
    t.openmenu(*m, left, top - offset);
    auto [chosenmenu, item] = t.run();
    t.closeall();
    if (!chosenmenu || perform(*chosenmenu, item)) return 0;
    return choiceof(chosenmenu->id, item);
}

long MenuKey(CharParameter ch) { return keychoice(UInt8(ch), cmdKey); }

UInt32 MenuEvent(const EventRecord* inEvent) {
    if (!inEvent || (inEvent->what != keyDown && inEvent->what != autoKey)) return 0;
    return UInt32(keychoice(UInt8(inEvent->message & 0xFF), inEvent->modifiers));
}
