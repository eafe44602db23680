// What fontconfig answered, kept between runs. Starting fontconfig means
// parsing its whole configuration (many XML files) before the first answer;
// the player asks it only two kinds of question (the installed outline
// families, and the file that matches a family and style), so the answers
// are kept in a file under $XDG_CACHE_HOME/velmora (else ~/.cache/velmora)
// with stamps of everything fontconfig read to give them: its configuration
// files and their folders, the font folders, the variables that choose its
// configuration, the version it was built at, and the user's own
// configuration and font places (also while they do not exist), kept by
// their role rather than their path, so that runs with other home or XDG
// folders share the answers while their places are alike. The answers are
// used while every stamp still holds (reading them loads no fontconfig);
// otherwise fontconfig is asked again and the file rewritten. A question not
// answered before asks fontconfig then and adds the answer.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fontanswers {

// The outline families: the kept answer, else ask() (which starts fontconfig).
std::vector<std::string> families(const std::function<std::vector<std::string>()>& ask);
// The file fontconfig matches for the family and style (empty: none): the
// kept answer, else ask().
std::string match(const std::string& family, bool bold, bool italic, const std::function<std::string()>& ask);

// The file of the answers instead of the one under the cache folder (an
// empty path: none, so nothing is kept); forgets what was read (tests).
void setfile(const std::filesystem::path& file);
// Back to the file under the cache folder; forgets what was read (tests).
void usecachefolder();

} // namespace fontanswers
