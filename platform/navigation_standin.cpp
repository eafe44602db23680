// Stand-in: the navigation layer of the controls replaces this; each question is answered from a scripted queue.
#include "platform/navigation.h"

#include <deque>

namespace {

struct scripted {
    std::deque<std::string> answers;
    std::vector<std::string> asked;
};

scripted& state() {
    static scripted s;
    return s;
}

} // namespace

OSStatus NavAskForFile(ConstStr255Param message, const FSRef*, NavReplyRecord* reply) {
    scripted& s = state();
    // At 100 kept questions the oldest goes first, so the record never grows past 100.
    if (s.asked.size() >= 100) s.asked.erase(s.asked.begin());
    // A Pascal string: byte 0 is the length and the text starts at byte 1. A null message is
    // recorded as empty text, so the question still counts.
    s.asked.emplace_back(message ? std::string(reinterpret_cast<const char*>(message + 1), message[0]) : std::string());
    reply->validRecord = false;
    if (s.answers.empty()) return userCanceledErr;
    const std::string path = s.answers.front();
    s.answers.pop_front();
    // The empty answer has already left the queue, so it cancels this question only and the next
    // one takes the answer behind it.
    if (path.empty()) return userCanceledErr;
    Boolean folder = false;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &reply->selection, &folder)) return userCanceledErr;
    reply->validRecord = true;
    return noErr;
}

void NavQueueAnswerForTesting(const std::string& posixpath) { state().answers.push_back(posixpath); }
std::vector<std::string> NavQuestionsAskedForTesting() { return state().asked; }
void NavResetForTesting() { state() = scripted{}; }
