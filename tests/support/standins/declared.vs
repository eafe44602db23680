-- Run on its own by the test standins_declared: the test of undeclared.vs
-- with the stand-in it reaches declared.

--@ standins comdial
--@ test declared
dial "1"
put 1 into x -- expect x: 1
