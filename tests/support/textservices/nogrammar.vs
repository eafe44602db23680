-- Run by the test grammar_unavailable with a grammar library that does not
-- exist: spelling works, and the grammar check finds nothing, as a checker
-- without grammar checking answers.

--@ test grammar
put spellCheck(grammar, "This is fine. He go to the store.") into x -- expect x:
put spellCheck(spelling, "teh cat") into x -- expect x: 1,3
