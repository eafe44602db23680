// Navigation Services of the desktop layer: the file choosers.
#pragma once

#include "platform/files.h"
#include "platform/mactypes.h"

#include <string>
#include <vector>

// The answer of a chooser: whether something was chosen, and the first item.
struct NavReplyRecord {
    Boolean validRecord = false;
    FSRef selection{};
};

// A get-file question with a message (Mac Roman), opening at the folder
// given (or the last one): every file is offered. userCanceledErr when the
// user cancels.
OSStatus NavAskForFile(ConstStr255Param message, const FSRef* startFolder, NavReplyRecord* reply);

// For tests: the next questions are answered with these POSIX paths in turn
// (an empty path cancels; with none queued the question is cancelled), and
// the messages of the questions asked are kept.
void NavQueueAnswerForTesting(const std::string& posixpath);
std::vector<std::string> NavQuestionsAskedForTesting();
void NavResetForTesting();
