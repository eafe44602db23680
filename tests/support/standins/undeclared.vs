-- Run on its own by the test standins_undeclared, which expects it to fail:
-- the test reaches a stand-in (the record command's) that it does not declare.
-- When the record command arrives, any other stand-in does as well.

--@ test undeclared
record sound "x"
put 1 into x -- expect x: 1
