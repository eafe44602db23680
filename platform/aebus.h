// The transport of inter-application events: the D-Bus session bus. Each
// player owns the name org.velmora.Player.p<pid> and serves one method,
// Event, which takes a flattened event (platform/appleevents) and answers
// the flattened reply. Calls from a peer of another user are refused.
#pragma once

#include "platform/mactypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velaebus {

constexpr const char* nameprefix = "org.velmora.Player.p";

// What a player does with an event it receives: the flattened reply, from
// the flattened event, the sender's bus name and its process id (-1 when the
// bus does not tell). Each player also serves Name, which answers its
// program name.
using handler =
    std::function<std::vector<UInt8>(const std::vector<UInt8>& event, const std::string& sender, long pid)>;

class connection {
public:
    // Connects to the bus at address (the session bus when empty) and owns
    // the player's name for pid; connected() tells whether that worked.
    connection(const std::string& address, long pid);
    ~connection();
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    bool connected() const;
    std::string name() const;
    void sethandler(handler h);
    // The program name Name answers (velprocess::name() while empty).
    void setprogramname(const std::string& name);
    // Serves the calls that have arrived, waiting at most waitms for one.
    // From the first pump on, a call arriving wakes the host's wait
    // (platform/wakeups), so a sleeping event loop serves it at once.
    void pump(int waitms);
    // Reads what has come without serving it: a peer asking the player's
    // name is answered, events and the replies of queued sends are held for
    // pump (a wait that must not end on them is woken once when one comes).
    // For every wait of the player, the main loop's or another's (a dialog's,
    // a file chooser's), so that others find the player by its name while
    // its events wait for the main loop.
    void answernames();
    // Writes what waits to go out (the replies of the calls served) to the
    // bus before it returns.
    void flush();
    // Sends the event to the player of that bus name and waits at most
    // timeoutms for its reply: 0, errAETimeout (-1712), procNotFound (-600)
    // when no such player is on the bus, -1708 when it refused, or
    // userCanceledErr (-128) when idle answered true. While it waits the
    // calls that reach this player are served, and idle is called between
    // them.
    [[nodiscard]] OSErr send(const std::string& busname, const std::vector<UInt8>& event, int timeoutms, std::vector<UInt8>* reply,
               const std::function<bool()>& idle = {});
    // Sends the event without waiting: 0, or procNotFound. With onreply the
    // reply is handed to it when it arrives (while the calls are served);
    // without, none is asked for.
    [[nodiscard]] OSErr post(const std::string& busname, const std::vector<UInt8>& event,
               std::function<void(const std::vector<UInt8>& reply)> onreply = {});
    // The bus names of the players on the bus, this one included.
    std::vector<std::string> players();
    // The program name of the player of that bus name; empty when it does
    // not answer within timeoutms.
    std::string programname(const std::string& busname, int timeoutms = 2000);

    struct state;

private:
    std::unique_ptr<state> s_;
};

// The player's own connection (made on first use; null without a bus).
connection* player();
// answernames on the player's connection, once it has been made (this makes none).
void answerplayernames();
// Makes c the player's connection instead (null: back to the session bus's);
// the caller keeps it alive while it is in use.
void setplayer(connection* c);
// The process id in a player's bus name; 0 when it is no player's name.
long pidofname(const std::string& busname);

} // namespace velaebus
