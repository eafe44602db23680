-- Run on its own by the test standins_declared: the test of undeclared.vs
-- with the stand-in it reaches declared.

--@ standins funspellcheck
--@ test declared
get spellCheck("wrod")
put 1 into x -- expect x: 1
