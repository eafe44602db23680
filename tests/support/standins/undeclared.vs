-- Run on its own by the test standins_undeclared, which expects it to fail:
-- the test reaches a stand-in (the dial command's) that it does not declare.
-- When the dial command arrives, any other stand-in does as well.

--@ test undeclared
dial "1"
put 1 into x -- expect x: 1
