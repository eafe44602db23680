-- rotate poly and cycle: their forms and errors. The world has no polygon,
-- so rotating a part meets the parts that are none; cycling on the 32-bit
-- screen does nothing.

--@ world objects


--@ test forms
rotate poly
rotate polygon
cycle all step
cycle 2 to 300
cycle 10 to 20 slow 2 times
cycle all very slow
cycle 5 to 9 fast step
put "done" into x -- expect x: done

--@ test notapolygon
rotate poly card graphic "Line", 10 -- expect error: 218

--@ test buttonnotapolygon
rotate poly card button "OK", 10 -- expect error: 218

--@ test nopoly
rotate card graphic "Line", 10 -- expect error: 2

--@ test notapart
rotate poly card 1, 10 -- expect error: 2

--@ test emptyrange
cycle 1 to 1 -- expect error: 2

--@ test noto
cycle 1 2 -- expect error: 7

--@ test veryquickly
cycle all very quickly -- expect error: 2

--@ test zerotimes
cycle all 0 times -- expect error: 2

--@ test notimes
cycle all 2 -- expect error: 2

--@ test cyclewords
cycle all step now -- expect error: 19
