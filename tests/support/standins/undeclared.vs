-- Run on its own by the test standins_undeclared, which expects it to fail:
-- the test reaches a stand-in that it does not declare (the runner's own,
-- offered as the command standInProbe).

--@ probe
--@ test undeclared
standInProbe
put 1 into x -- expect x: 1
