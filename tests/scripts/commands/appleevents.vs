-- The request and reply commands outside the handling of an event, and
-- addresses no program answers to.

--@ test no event is being handled
request appleEvent class
put the result into x -- expect x: No inter-application event is being handled.
reply "x"
put the result into x -- expect x: No inter-application event is being handled.

--@ test unknown programs
request "1+1" from program "No Such Program"
put the result into x -- expect x: No such program.
put it into y -- expect y:

--@ test the player asks itself
request "1+1" from program "Velmora Player"
put it into x -- expect x: 2
request "2+2" from program the address
put it into x -- expect x: 4
put the result into x -- expect x:

--@ test forms
request "1" to program "x" -- expect error: 46
