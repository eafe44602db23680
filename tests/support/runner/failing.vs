-- One failing test between two that pass: the runner names the file, the
-- line and the test, and the command that reruns that test alone.
--@ test passes
put 1 + 1 into x -- expect x: 2

--@ test fails
put 1 + 2 into x -- expect x: 4

--@ test passesafter
put 5 into x -- expect x: 5
