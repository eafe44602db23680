/*
 * Holds copies of the Apple events the player sends itself until its event loop asks for them.
 * sendself queues a stamped copy first and posts its record after, so a posted record has its copy
 * waiting. takeself matches by class and id, searching from the front, which gives events of the
 * same kind back in sending order.
 */
#include "platform/selfevents.h"

#include "platform/clock.h"

#include <algorithm>
#include <deque>

namespace {

constexpr std::size_t mostwaiting = 64;

std::deque<AppleEvent>& waiting() {
    static std::deque<AppleEvent> queue;
    return queue;
}

// An attribute that cannot be read counts as 0, in posting and in matching alike.
UInt32 attributeof(const AppleEvent& event, AEKeyword keyword) {
    UInt32 value = 0;
    return AEGetAttributePtr(&event, keyword, typeType, nullptr, &value, 4, nullptr) == noErr ? value : 0;
}

} // namespace

namespace velappleevents {

OSErr sendself(const AppleEvent& event) {
    if (event.descriptorType != typeAppleEvent) return errAEWrongDataType;
    auto& queue = waiting();
    if (queue.size() >= mostwaiting) return memFullErr;
    AppleEvent copy{};
    if (OSErr err = AEDuplicateDesc(&event, &copy)) return err;
    const SInt16 source = kAESameProcess;
    // Until it is queued the copy belongs to this function, so a failure here must dispose of it.
    if (OSErr err = AEPutAttributePtr(&copy, keyEventSourceAttr, typeSInt16, &source, sizeof source)) {
        (void)AEDisposeDesc(&copy);
        return err;
    }
    queue.push_back(copy);
    velevents::posthighlevel(attributeof(copy, keyEventClassAttr), attributeof(copy, keyEventIDAttr));
    return noErr;
}

bool takeself(const EventRecord& record, AppleEvent* event) {
    if (record.what != kHighLevelEvent || !event) return false;
    const UInt32 id = velevents::highlevelid(record);
    auto& queue = waiting();
    const auto it = std::find_if(queue.begin(), queue.end(), [&](const AppleEvent& e) {
        return attributeof(e, keyEventClassAttr) == record.message && attributeof(e, keyEventIDAttr) == id;
    });
    if (it == queue.end()) return false;
    *event = *it;
    // Only the entry goes: the caller now owns the descriptor.
    queue.erase(it);
    return true;
}

std::size_t selfcapacity() { return mostwaiting; }

void resetself() {
    for (AppleEvent& e : waiting()) (void)AEDisposeDesc(&e);
    waiting().clear();
}

} // namespace velappleevents
