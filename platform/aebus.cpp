// Inter-application events over the D-Bus session bus.
#include "platform/aebus.h"

#include "platform/lazylibs.h"
#include "platform/process.h"
#include "platform/wakeups.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace velaebus {

namespace {

constexpr const char* objectpath = "/org/velmora/Player";
constexpr const char* interfacename = "org.velmora.Player";
constexpr const char* methodname = "Event";
constexpr const char* namemethod = "Name";
constexpr OSErr timedout = -1712, notfound = -600, refused = -1708, cancelled = -128;

} // namespace

struct connection::state {
    DBusConnection* bus = nullptr;
    std::string name;
    std::string program;
    handler serve;
    int watched = -1;  // the connection's socket, watched for calls that come while the loop sleeps
    // What the bus handed over while it was read: the events received and the
    // replies of queued sends, in the order they came. They are served after
    // the reading (pump, and the wait for a reply), never inside it: what they
    // run may itself wait on the bus, and the bus is not read twice at once.
    // Name is answered as it comes, so a player waiting for another's name
    // answers its own meanwhile.
    std::deque<std::function<void()>> held;
};

namespace {

// A number the bus daemon keeps of a peer (its Unix user or process id);
// -1 when it cannot be had.
long peerfact(DBusConnection* bus, const char* method, const char* sender) {
    DBusMessage* m = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method);
    if (!m) return -1;
    dbus_message_append_args(m, DBUS_TYPE_STRING, &sender, DBUS_TYPE_INVALID);
    DBusError e;
    dbus_error_init(&e);
    DBusMessage* r = dbus_connection_send_with_reply_and_block(bus, m, 5000, &e);
    dbus_message_unref(m);
    long value = -1;
    if (r) {
        dbus_uint32_t u = 0;
        if (dbus_message_get_args(r, &e, DBUS_TYPE_UINT32, &u, DBUS_TYPE_INVALID)) value = long(u);
        dbus_message_unref(r);
    }
    dbus_error_free(&e);
    return value;
}

long peeruser(DBusConnection* bus, const char* sender) { return peerfact(bus, "GetConnectionUnixUser", sender); }

// Answers a call of Event or Name.
void answer(DBusConnection* bus, DBusMessage* m, connection::state* s) {
    const bool isname = dbus_message_is_method_call(m, interfacename, namemethod);
    const char* sender = dbus_message_get_sender(m);
    DBusMessage* reply = nullptr;
    const UInt8* bytes = nullptr;
    int count = 0;
    DBusError e;
    dbus_error_init(&e);
    if (!sender || peeruser(bus, sender) != long(getuid())) {
        reply = dbus_message_new_error(m, DBUS_ERROR_ACCESS_DENIED, "events of another user are refused");
    } else if (isname) {
        const std::string own = s->program.empty() ? velprocess::name() : s->program;
        const char* text = own.c_str();
        reply = dbus_message_new_method_return(m);
        if (reply) dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    } else if (!dbus_message_get_args(m, &e, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE, &bytes, &count, DBUS_TYPE_INVALID)) {
        reply = dbus_message_new_error(m, DBUS_ERROR_INVALID_ARGS, "an event is an array of bytes");
    } else {
        const std::vector<UInt8> event(bytes, bytes + count);
        const long pid = peerfact(bus, "GetConnectionUnixProcessID", sender);
        const std::vector<UInt8> answer = s->serve ? s->serve(event, sender, pid) : std::vector<UInt8>();
        reply = dbus_message_new_method_return(m);
        const UInt8* out = answer.data();
        const int n = int(answer.size());
        if (reply) dbus_message_append_args(reply, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE, &out, n, DBUS_TYPE_INVALID);
    }
    dbus_error_free(&e);
    if (reply) {
        dbus_connection_send(bus, reply, nullptr);
        dbus_message_unref(reply);
    }
}

DBusHandlerResult onmessage(DBusConnection* bus, DBusMessage* m, void* data) {
    auto* s = static_cast<connection::state*>(data);
    const bool isname = dbus_message_is_method_call(m, interfacename, namemethod);
    if (!isname && !dbus_message_is_method_call(m, interfacename, methodname)) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    if (isname) {
        answer(bus, m, s);
    } else {
        std::shared_ptr<DBusMessage> call(dbus_message_ref(m), dbus_message_unref);
        s->held.push_back([bus, call, s] { answer(bus, call.get(), s); });
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

// Serves what was held, in order; what it runs may hold more.
void servehelds(connection::state* s) {
    while (!s->held.empty()) {
        const std::function<void()> next = std::move(s->held.front());
        s->held.pop_front();
        next();
    }
}

} // namespace

connection::connection(const std::string& address, long pid) : s_(std::make_unique<state>()) {
    if (!vellazy::available(vellazy::library::dbus_1)) return;
    DBusError e;
    dbus_error_init(&e);
    if (address.empty()) {
        s_->bus = dbus_bus_get_private(DBUS_BUS_SESSION, &e);
    } else {
        s_->bus = dbus_connection_open_private(address.c_str(), &e);
        if (s_->bus && !dbus_bus_register(s_->bus, &e)) {
            dbus_connection_close(s_->bus);
            dbus_connection_unref(s_->bus);
            s_->bus = nullptr;
        }
    }
    dbus_error_free(&e);
    if (!s_->bus) return;
    dbus_connection_set_exit_on_disconnect(s_->bus, false);
    s_->name = nameprefix + std::to_string(pid);
    dbus_error_init(&e);
    const int owned = dbus_bus_request_name(s_->bus, s_->name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &e);
    dbus_error_free(&e);
    static const DBusObjectPathVTable table = {nullptr, onmessage, nullptr, nullptr, nullptr, nullptr};
    if (owned != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER ||
        !dbus_connection_register_object_path(s_->bus, objectpath, &table, s_.get())) {
        dbus_connection_close(s_->bus);
        dbus_connection_unref(s_->bus);
        s_->bus = nullptr;
    }
}

connection::~connection() {
    if (!s_->bus) return;
    if (s_->watched >= 0) velwakeups::unwatch(s_->watched);
    dbus_connection_close(s_->bus);
    dbus_connection_unref(s_->bus);
}

bool connection::connected() const { return s_->bus != nullptr; }
std::string connection::name() const { return s_->name; }
void connection::sethandler(handler h) { s_->serve = std::move(h); }
void connection::setprogramname(const std::string& name) { s_->program = name; }

void connection::pump(int waitms) {
    if (!s_->bus) return;
    dbus_connection_read_write(s_->bus, s_->held.empty() ? waitms : 0);
    while (dbus_connection_dispatch(s_->bus) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    // One event a pass, as the event loop takes its events one at a time:
    // what an event did (a window it opened) is settled by the loop before
    // the next is served, and the loop does not sleep while one waits.
    if (!s_->held.empty()) {
        const std::function<void()> next = std::move(s_->held.front());
        s_->held.pop_front();
        next();
        // Serving asks the bus daemon about the sender, a wait that reads
        // what else came: that is taken too.
        while (dbus_connection_dispatch(s_->bus) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        if (!s_->held.empty()) velwakeups::wakesoon();
    }
    // A call that comes later wakes the event loop's wait, which serves the
    // bus at its next pass; the watch is armed again after each serving.
    if (s_->watched >= 0) {
        velwakeups::rearm(s_->watched);
    } else if (int fd = -1; dbus_connection_get_unix_fd(s_->bus, &fd) && fd >= 0) {
        s_->watched = fd;
        velwakeups::watchonce(fd, POLLIN, [] {});
    }
}

void connection::answernames() {
    if (!s_->bus) return;
    const std::size_t held = s_->held.size();
    if (!dbus_connection_read_write(s_->bus, 0)) return;
    while (dbus_connection_dispatch(s_->bus) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    if (s_->held.size() > held) velwakeups::wakesoon();
    if (s_->watched >= 0) velwakeups::rearm(s_->watched);
}

void connection::flush() {
    if (s_->bus) dbus_connection_flush(s_->bus);
}

OSErr connection::send(const std::string& busname, const std::vector<UInt8>& event, int timeoutms,
                       std::vector<UInt8>* reply, const std::function<bool()>& idle) {
    if (!s_->bus) return notfound;
    DBusMessage* m = dbus_message_new_method_call(busname.c_str(), objectpath, interfacename, methodname);
    if (!m) return notfound;
    const UInt8* bytes = event.data();
    const int n = int(event.size());
    dbus_message_append_args(m, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE, &bytes, n, DBUS_TYPE_INVALID);
    DBusPendingCall* pending = nullptr;
    const bool sent = dbus_connection_send_with_reply(s_->bus, m, &pending, DBUS_TIMEOUT_INFINITE) && pending;
    dbus_message_unref(m);
    if (!sent) return notfound;
    // While the answer is awaited the player serves the calls that reach it
    // (an event, or a peer asking its name), and the idle procedure may cancel.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
    OSErr result = 0;
    while (!dbus_pending_call_get_completed(pending)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result = timedout;
            break;
        }
        if (!dbus_connection_read_write(s_->bus, int(std::min<long long>(left.count(), 20)))) {
            result = notfound;
            break;
        }
        while (dbus_connection_dispatch(s_->bus) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        servehelds(s_.get());
        if (!dbus_pending_call_get_completed(pending) && idle && idle()) {
            result = cancelled;
            break;
        }
    }
    if (result) {
        dbus_pending_call_cancel(pending);
        dbus_pending_call_unref(pending);
        return result;
    }
    DBusMessage* r = dbus_pending_call_steal_reply(pending);
    dbus_pending_call_unref(pending);
    if (!r) return refused;
    DBusError e;
    dbus_error_init(&e);
    if (dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_ERROR) {
        const char* name = dbus_message_get_error_name(r);
        if (name && (!std::strcmp(name, DBUS_ERROR_NO_REPLY) || !std::strcmp(name, DBUS_ERROR_TIMEOUT))) result = timedout;
        else if (name && (!std::strcmp(name, DBUS_ERROR_SERVICE_UNKNOWN) || !std::strcmp(name, DBUS_ERROR_NAME_HAS_NO_OWNER)))
            result = notfound;
        else result = refused;
    } else {
        const UInt8* out = nullptr;
        int count = 0;
        if (dbus_message_get_args(r, &e, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE, &out, &count, DBUS_TYPE_INVALID)) {
            if (reply) reply->assign(out, out + count);
        } else {
            result = refused;
        }
    }
    dbus_message_unref(r);
    dbus_error_free(&e);
    return result;
}

OSErr connection::post(const std::string& busname, const std::vector<UInt8>& event,
                       std::function<void(const std::vector<UInt8>& reply)> onreply) {
    if (!s_->bus) return notfound;
    DBusMessage* m = dbus_message_new_method_call(busname.c_str(), objectpath, interfacename, methodname);
    if (!m) return notfound;
    const UInt8* bytes = event.data();
    const int n = int(event.size());
    dbus_message_append_args(m, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE, &bytes, n, DBUS_TYPE_INVALID);
    bool sent = false;
    if (!onreply) {
        dbus_message_set_no_reply(m, true);
        sent = dbus_connection_send(s_->bus, m, nullptr);
    } else {
        DBusPendingCall* pending = nullptr;
        sent = dbus_connection_send_with_reply(s_->bus, m, &pending, DBUS_TIMEOUT_INFINITE) && pending;
        if (sent) {
            struct later {
                std::function<void(const std::vector<UInt8>&)> take;
                state* s;
            };
            auto* keep = new later{std::move(onreply), s_.get()};
            // The reply is held with the events, and taken after the reading.
            const auto arrived = [](DBusPendingCall* call, void* data) {
                DBusMessage* r = dbus_pending_call_steal_reply(call);
                if (!r) return;
                const UInt8* out = nullptr;
                int count = 0;
                DBusError e;
                dbus_error_init(&e);
                if (dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                    dbus_message_get_args(r, &e, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE, &out, &count, DBUS_TYPE_INVALID)) {
                    const auto* w = static_cast<later*>(data);
                    w->s->held.push_back([take = w->take, reply = std::vector<UInt8>(out, out + count)] { take(reply); });
                }
                dbus_error_free(&e);
                dbus_message_unref(r);
            };
            if (!dbus_pending_call_set_notify(pending, arrived, keep, [](void* data) { delete static_cast<later*>(data); }))
                delete keep;
            dbus_pending_call_unref(pending);
        }
    }
    dbus_message_unref(m);
    if (!sent) return notfound;
    dbus_connection_flush(s_->bus);
    return 0;
}

std::string connection::programname(const std::string& busname, int timeoutms) {
    if (!s_->bus) return {};
    DBusMessage* m = dbus_message_new_method_call(busname.c_str(), objectpath, interfacename, namemethod);
    if (!m) return {};
    DBusPendingCall* pending = nullptr;
    const bool sent = dbus_connection_send_with_reply(s_->bus, m, &pending, DBUS_TIMEOUT_INFINITE) && pending;
    dbus_message_unref(m);
    if (!sent) return {};
    // The other player may be asking this one's name at the same moment (for
    // the sender of its event, or its list of programs): the names asked
    // meanwhile are answered, so that neither waits for the other until both
    // give up. Events that come meanwhile stay held, so that no script runs here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
    while (!dbus_pending_call_get_completed(pending)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !dbus_connection_read_write(s_->bus, int(std::min<long long>(left.count(), 20)))) break;
        while (dbus_connection_dispatch(s_->bus) == DBUS_DISPATCH_DATA_REMAINS) {
        }
    }
    DBusMessage* r = dbus_pending_call_get_completed(pending) ? dbus_pending_call_steal_reply(pending) : nullptr;
    if (!r) dbus_pending_call_cancel(pending);
    dbus_pending_call_unref(pending);
    std::string out;
    if (!r) return out;
    DBusError e;
    dbus_error_init(&e);
    const char* text = nullptr;
    if (dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        dbus_message_get_args(r, &e, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
        out = text;
    dbus_message_unref(r);
    dbus_error_free(&e);
    return out;
}

long pidofname(const std::string& busname) {
    const std::size_t n = std::strlen(nameprefix);
    if (busname.size() <= n || busname.compare(0, n, nameprefix) != 0 || busname.size() - n > 9) return 0;
    long pid = 0;
    for (std::size_t i = n; i < busname.size(); ++i) {
        if (busname[i] < '0' || busname[i] > '9') return 0;
        pid = pid * 10 + (busname[i] - '0');
    }
    return pid;
}

std::vector<std::string> connection::players() {
    std::vector<std::string> out;
    if (!s_->bus) return out;
    DBusMessage* m =
        dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames");
    if (!m) return out;
    DBusError e;
    dbus_error_init(&e);
    DBusMessage* r = dbus_connection_send_with_reply_and_block(s_->bus, m, 5000, &e);
    dbus_message_unref(m);
    if (r) {
        char** names = nullptr;
        int count = 0;
        if (dbus_message_get_args(r, &e, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &names, &count, DBUS_TYPE_INVALID)) {
            for (int i = 0; i < count; ++i)
                if (std::strncmp(names[i], nameprefix, std::strlen(nameprefix)) == 0) out.emplace_back(names[i]);
            dbus_free_string_array(names);
        }
        dbus_message_unref(r);
    }
    dbus_error_free(&e);
    return out;
}

namespace {
connection* chosen = nullptr;
} // namespace

void setplayer(connection* c) { chosen = c; }

namespace {
// The player's connection to the session bus, made at the first use of player().
std::unique_ptr<connection>& own() {
    static std::unique_ptr<connection> made;
    return made;
}
} // namespace

connection* player() {
    if (chosen) return chosen;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            own() = std::make_unique<connection>(std::string(), long(getpid()));
            if (!own()->connected()) own().reset();
        }
    }
    return own().get();
}

void answerplayernames() {
    if (connection* c = chosen ? chosen : own().get()) c->answernames();
}

} // namespace velaebus
