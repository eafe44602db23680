-- Run on its own by the test standins_declared: the test of undeclared.vs
-- with the stand-in it reaches declared.

--@ probe
--@ standins standinprobe
--@ test declared
standInProbe
put 1 into x -- expect x: 1
