-- The move command and its point lists. Every part of the world is 80 by 20
-- at 0,0 (its centre 40,10); "into" writes the centre of every step.

--@ world objects


--@ test steps
move card button "OK" to 100,100 jump 1 into x -- expect x: 100,100
move card button "OK" to 40,110 jump 4 into x -- expect x: 40,35,40,60,40,85,40,110
move card button "OK" to 140,10 into x -- expect x: 55,10,70,10,85,10,100,10,115,10,130,10,140,10
move card button "OK" to 50,10 jump 4 into x -- expect x: 43,10,46,10,49,10,50,10
move card button "OK" to 70,25 nudge 10 into x -- expect x: 50,15,60,20,70,25
move card button "OK" to 40,10 into x -- expect x: 40,10
move card button "OK" to 40,10,40,40 jump 1 into x -- expect x: 40,10,40,40
move card button "OK" relative 10,0,10,0 jump 1 into x -- expect x: 50,10,60,10
move card button "OK" to 30,10 nudge 0 into x -- expect x: 39,10,38,10,37,10,36,10,35,10,34,10,33,10,32,10,31,10,30,10
put "100" into h
move card button "OK" to h, h / 2 jump 1 wait 3 into x -- expect x: 100,50

--@ test moves
move card button "OK" to 100,100
move card button "OK" relative 0,0 jump 1 into x -- expect x: 100,100
move card button "OK" relative 5,-5 jump 1 wait 2
move card button "OK" relative 0,0 jump 1 into y -- expect y: 105,95
move card graphic "Line" to 10,10 until mouse click
move card graphic "Line" relative 0,0 into z -- expect z: 10,10

--@ test oddlist
move card button "OK" to 10,20,30 -- expect error: 2

--@ test linesarenoitems
put "10,20" & return & "30,40" into p
move card button "OK" to p -- expect error: 2

--@ test emptylist
move card button "OK" to "" -- expect error: 2

--@ test outofrange
move card button "OK" to 40000,1 -- expect error: 209

--@ test noto
move card button "OK" 10,10 -- expect error: 77

--@ test notapart
move card 1 to 10,10 -- expect error: 11

--@ test extrawords
move card button "OK" to 10,10 jump 1 sideways -- expect error: 19
