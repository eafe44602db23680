-- Run on its own by the test standins_undeclared, which expects it to fail:
-- the test reaches a stand-in (the spelling function's) that it does not
-- declare. When spelling arrives, any other stand-in does as well.

--@ test undeclared
get spellCheck("wrod")
put 1 into x -- expect x: 1
