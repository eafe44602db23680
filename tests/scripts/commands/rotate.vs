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
--@ standins currentscrap, killall, readesk
rotate poly card graphic "Line", 10 -- expect error: 218

--@ test buttonnotapolygon
--@ standins currentscrap
rotate poly card button "OK", 10 -- expect error: 218

--@ test nopoly
--@ standins currentscrap
rotate card graphic "Line", 10 -- expect error: 2

--@ test notapart
--@ standins currentscrap
rotate poly card 1, 10 -- expect error: 2

--@ test emptyrange
--@ standins currentscrap
cycle 1 to 1 -- expect error: 2

--@ test noto
--@ standins currentscrap
cycle 1 2 -- expect error: 7

--@ test veryquickly
--@ standins currentscrap
cycle all very quickly -- expect error: 2

--@ test zerotimes
--@ standins currentscrap
cycle all 0 times -- expect error: 2

--@ test notimes
--@ standins currentscrap
cycle all 2 -- expect error: 2

--@ test cyclewords
--@ standins currentscrap
cycle all step now -- expect error: 19
