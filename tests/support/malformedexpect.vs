-- A script test file with an expectation that lacks its colon: the runner
-- must reject it rather than pass the test without checking anything.
--@ test missingcolon
put 1 + 1 into x -- expect x 3
