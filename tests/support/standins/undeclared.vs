-- Run on its own by the test standins_undeclared, which expects it to fail:
-- the test reaches a stand-in (image import's) that it does not declare.
-- When image import arrives, any other stand-in does as well.

--@ test undeclared
open film file "nothing.png"
put 1 into x -- expect x: 1
