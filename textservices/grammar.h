// The grammar checker of English: link-grammar, opened at its first use with
// dlopen (a system without it, or without its English dictionary, has no
// grammar checker). A sentence that no complete linkage joins is a problem;
// the words left without a link are its details.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velgrammar {

struct detail {
    std::size_t location, length;  // in the problem's sentence
    std::u16string description;
    std::vector<std::u16string> corrections;
};

struct problem {
    std::size_t location, length;  // the sentence, in the text
    std::vector<detail> details;
};

// Whether sentences of the language (a dictionary's name such as "en_US",
// or a code such as "en") can be checked here.
bool available(const std::string& language);

// The sentences of a text: from a letter or digit up to the end of the text,
// a paragraph's end, or a full stop, question or exclamation mark (with any
// closing quotes and brackets) before a space.
struct span {
    std::size_t location, length;
};
std::vector<span> sentences(const std::u16string& text);

// The first sentence that begins at or after start with a problem; with wrap,
// then the sentences before start. Nothing when none, or when the language
// cannot be checked.
std::optional<problem> firstproblem(const std::u16string& text, std::size_t start, const std::string& language,
                                    bool wrap);

} // namespace velgrammar
