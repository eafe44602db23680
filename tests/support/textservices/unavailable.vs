-- Run by the test spellcheck_unavailable with an empty plug-in folder: every
-- operation of spellCheck, even a malformed one, answers 211, and the
-- arguments are passed over to the closing parenthesis.

--@ test spelling
get spellCheck(spelling, "teh cat") -- expect error: 211

--@ test languages
get spellCheck(english2iso, "French") -- expect error: 211

--@ test nonsense
get spellCheck(nonsense) -- expect error: 211

--@ test poof
play poof at 10,10
put 1 into x -- expect x: 1
