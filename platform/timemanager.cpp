/*
 * Keeps one-shot timers in a table by id and runs them when firedue is called, with no thread of
 * its own. Timer tasks sit on top: InsTime registers a task, PrimeTime schedules a callback for it
 * and notes the timer's id beside the task, and RmvTime cancels that timer and works out the time
 * left. Id 0 beside a task means that it is not waiting. All of it shares one scheduler without a
 * lock, so the calls belong on one thread.
 */
#include "platform/timemanager.h"

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

struct Timer {
    AbsoluteTime due;
    UInt64 order;  // timers due at the same time fire in the order they were made
    std::function<void()> fire;
};

struct Scheduler {
    std::unordered_map<veltimers::Id, Timer> timers;
    veltimers::Id nextid{1};
    UInt64 nextorder = 0;
    // Tasks of InsTime with the scheduler entry of their current priming.
    std::unordered_map<TMTask*, veltimers::Id> tasks;
};

Scheduler& scheduler() {
    static Scheduler s;
    return s;
}

constexpr SInt16 taskactive = SInt16(0x8000);

} // namespace

AbsoluteTime UpTime() { return velclock::uptimenanoseconds(); }
Nanoseconds AbsoluteToNanoseconds(AbsoluteTime time) { return time; }
AbsoluteTime NanosecondsToAbsolute(Nanoseconds time) { return time; }
UInt64 Microseconds() { return UpTime() / 1000; }


void InsTime(TMTask* task) {
    if (!task) return;
    Scheduler& s = scheduler();
    if (auto it = s.tasks.find(task); it != s.tasks.end()) veltimers::cancel(it->second);
    task->qType = SInt16(task->qType & ~taskactive);
    s.tasks[task] = 0;
}

void InsXTime(TMTask* task) { InsTime(task); }

void PrimeTime(TMTask* task, SInt32 count) {
    Scheduler& s = scheduler();
    auto it = s.tasks.find(task);
    if (it == s.tasks.end()) return;
    veltimers::cancel(it->second);
    // Both signs become nanoseconds: 20 is 20 ms, or 20000000 ns; -500 is 500 microseconds, or
    // 500000 ns. Widening before the minus lets even the lowest SInt32 be negated.
    AbsoluteTime delay = count >= 0 ? AbsoluteTime(count) * 1000000 : AbsoluteTime(-SInt64(count)) * 1000;
    task->tmCount = count;
    task->qType = SInt16(task->qType | taskactive);
    it->second = veltimers::schedule(UpTime() + delay, [task] {
        Scheduler& sc = scheduler();
        auto found = sc.tasks.find(task);
        if (found == sc.tasks.end()) return;
        // The task is put back to idle before tmAddr runs, so that tmAddr may prime it again or
        // remove it; nothing here touches the task afterwards.
        found->second = 0;
        task->qType = SInt16(task->qType & ~taskactive);
        task->tmCount = 0;
        if (task->tmAddr) task->tmAddr(task);
    });
}

void RmvTime(TMTask* task) {
    Scheduler& s = scheduler();
    auto it = s.tasks.find(task);
    if (it == s.tasks.end()) return;
    SInt32 remaining = 0;
    auto timer = s.timers.find(it->second);
    if (timer != s.timers.end()) {
        AbsoluteTime now = UpTime();
        AbsoluteTime left = timer->second.due > now ? timer->second.due - now : 0;
        // The sign of tmCount still tells the unit asked for: primed with -5000 and removed after
        // 2 ms, 3000000 ns are left and tmCount becomes -3000. Fractions are dropped.
        remaining = task->tmCount < 0 ? -SInt32(std::min<AbsoluteTime>(left / 1000, 0x7FFFFFFF))
                                      : SInt32(std::min<AbsoluteTime>(left / 1000000, 0x7FFFFFFF));
    }
    veltimers::cancel(it->second);
    s.tasks.erase(it);
    task->tmCount = remaining;
    task->qType = SInt16(task->qType & ~taskactive);
}

namespace veltimers {

Id schedule(AbsoluteTime due, std::function<void()> fire) {
    Scheduler& s = scheduler();
    const Id id = issueid(s.nextid);
    s.timers.emplace(id, Timer{due, s.nextorder++, std::move(fire)});
    return id;
}

void cancel(Id id) {
    if (id) scheduler().timers.erase(id);
}

std::optional<AbsoluteTime> nextdue() {
    const Scheduler& s = scheduler();
    std::optional<AbsoluteTime> best;
    for (const auto& [id, t] : s.timers)
        if (!best || t.due < *best) best = t.due;
    return best;
}

void firedue() {
    Scheduler& s = scheduler();
    if (s.timers.empty()) return;
    AbsoluteTime now = UpTime();
    std::vector<std::pair<std::pair<AbsoluteTime, UInt64>, Id>> due;
    for (const auto& [id, t] : s.timers)
        if (t.due <= now) due.push_back({{t.due, t.order}, id});
    std::sort(due.begin(), due.end());
    for (const auto& entry : due) {
        auto it = s.timers.find(entry.second);
        if (it == s.timers.end()) continue;  // cancelled by an earlier timer
        // The callback is moved out and its entry erased before the call, since fire may schedule
        // or cancel timers and so change the map under the iterator.
        std::function<void()> fire = std::move(it->second.fire);
        s.timers.erase(it);
        fire();
    }
}

void reset() {
    Scheduler& s = scheduler();
    s.timers.clear();
    s.tasks.clear();
}

} // namespace veltimers
