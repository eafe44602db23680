-- rotate poly and cycle: their forms and errors. The world has no polygon,
-- so rotating a part meets the parts that are none unless a test makes one;
-- cycling on the 32-bit screen does nothing.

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

--@ test turnedrectangle
-- The graphic made a polygon 40 by 20: turned a quarter (450 degrees is 90),
-- its rectangle is the bounding box of the turned vertices, 20 by 40 about
-- the same centre.
set the style of card graphic "Line" to polygon
set the points of card graphic "Line" to 10,10,50,10,50,30,10,30
rotate poly card graphic "Line", 450
put the rect of card graphic "Line" into x -- expect x: 20,0,40,40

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
