// The wait command: a pause of ticks, seconds or milliseconds, or until a
// condition holds. Every pass of a wait asks the host once, so scripted input
// and the headless clock move on and a waiting player sleeps instead of
// spinning; a timed wait sleeps the whole rest at once (on the run's own
// clock it passes at once) when nothing needs servicing meanwhile.
#include "commands/syscom.h"

#include "appshell/eventloop.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/flush.h"
#include "foundation/tokens.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/sound.h"
#include "platform/timemanager.h"
#include "script/eval.h"
#include "script/operands.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr UInt64 tickmicroseconds = 16667;

// The services of one pass of a wait: the events other programs sent,
// pending flushing, sound and movies every 5 ticks, and the cancel poll (48).
class waitservices {
public:
    SInt16 pass(UInt32 now) {
        serveevents();
        if (mainglobals.flushpending) checkflush(now);
        if (now - served_ >= 5) {
            served_ = now;
            servicemedia(now);
        }
        return isabort(now);
    }

private:
    UInt32 served_ = TickCount();
};

// How long a wait with that many ticks left may sleep at once: the whole
// rest (input, posted events and timers end a sleep early), but no more than
// the 5 ticks between two services while sound or movies play.
UInt32 sleepfor(UInt32 left) {
    return velsound::playing || mainglobals.moviecount ? std::min<UInt32>(left, 5) : left;
}

// Waits until the tick count reaches end; at least one pass is made.
SInt16 waitticks(SInt32 count) {
    const UInt32 end = TickCount() + UInt32(count);
    const bool forward = count > 0;
    waitservices services;
    for (;;) {
        if (SInt16 err = services.pass(TickCount())) return err;
        const SInt32 left = SInt32(end - TickCount());
        if (!forward || left <= 0) return 0;
        velevents::pump(sleepfor(UInt32(left)));
    }
}

// Waits count milliseconds: asleep while a tick or more remains, the last
// part of a tick read from the microsecond clock. The services run only in
// waits longer than 16 milliseconds.
SInt16 waitmilliseconds(SInt32 count) {
    const UInt64 start = Microseconds();
    const UInt64 end = start + UInt64(count > 0 ? count : 0) * 1000;
    waitservices services;
    for (;;) {
        const UInt64 now = Microseconds();
        if (now >= end) return 0;
        if (end - now > tickmicroseconds) {
            if (count > 16)
                if (SInt16 err = services.pass(UInt32(now / tickmicroseconds))) return err;
            velevents::pump(sleepfor(UInt32(std::min<UInt64>((end - now) / tickmicroseconds, 0x7FFFFFFF))));
        } else if (velclock::mode() == velclock::Mode::manual) {
            // The manual clock moves by whole ticks only.
            Delay(1, nullptr);
        }
    }
}

// wait until/while: the condition again and again, without a pause but with
// the host asked for waiting input each pass; a condition on the user's hand
// waits for the user (velevents::looppass).
SInt16 waitcondition(hier* path, atom* a, const UInt8* text, Handle vars, bool until) {
    for (;;) {
        const velevents::Looks looks = velevents::looks();
        fred value{};
        SInt32 used = 0;
        if (SInt16 err = expression(path, a, text, vars, &used, &value)) return err;
        UInt16 flag = 0;
        SInt16 err = fredtobool(&value, &flag);
        disposfred(&value);
        if (err) return err;
        if (!atend(a[used].token)) return errextrawords;
        if (until) flag = !flag;
        const UInt32 now = TickCount();
        if (SInt16 abort = isabort(now)) return abort;
        if (mainglobals.flushpending) checkflush(now);
        servicemedia(now);
        if (!flag) return 0;
        serveevents();
        if (!velevents::looppass(looks)) velevents::pump(0);
    }
}

} // namespace

SInt16 comwait(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (a->token == tkuntil || a->token == tkwhile) return waitcondition(path, a + 1, text, vars, a->token == tkuntil);
    if (a->token == tkfor) ++a;
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, a, text, vars, &used, &value)) return err;
    SInt32 count = 0;
    SInt16 err = fredtolong(&value, &count);
    disposfred(&value);
    if (err) return err;
    switch (a[used].token) {
    case tkmillisecond: return waitmilliseconds(count);
    case tkseconds:
    case tksecond: return waitticks(SInt32(std::clamp<SInt64>(SInt64(count) * 60, INT32_MIN, INT32_MAX)));
    case tkticks:
    case tkendofline:
    case tkendoftext: return waitticks(count);
    default: return errsyntax;
    }
}
