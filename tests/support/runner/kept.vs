-- A kept world: "--test reads" runs the test that writes first, since it
-- reads what that one left, and no test after it (the last one fails).
--@ world objects keep

--@ test writes
open file "kept.txt"
write "left" to file "kept.txt"
close file "kept.txt"

--@ test reads
open file "kept.txt"
read from file "kept.txt" until end
put it into x -- expect x: left
close file "kept.txt"

--@ test never
put 1 into x -- expect x: 2
