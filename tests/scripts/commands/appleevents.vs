-- The request and reply commands outside the handling of an event, and
-- addresses no program answers to.

--@ test no event is being handled
request appleEvent class
put the result into x -- expect x: No inter-application event is being handled.
reply "x"
put the result into x -- expect x: No inter-application event is being handled.

--@ test unknown programs
-- The statement ends at its address, before "it" is emptied for an answer.
get "keep"
request "1+1" from program "No Such Program"
put the result into x -- expect x: No such program.
put it into y -- expect y: keep

--@ test unknownaddressesleaveit
-- By name or by a URL of this machine, asked or sent to.
put empty into seen
put "zzNoSuchProgram42" & return & "eppc://127.0.0.1/zzNoSuchProgram42" into addresses
repeat for each line dest in addresses
  get "keep"
  request "1+1" from program dest
  put it & "|" & the result & ";" after seen
  get "keep"
  send "beep" to program dest
  put it & "|" & the result & ";" after seen
end repeat
put seen into x -- expect x: keep|No such program.;keep|No such program.;keep|No such program.;keep|No such program.;

--@ test the player asks itself
request "1+1" from program "Velmora Player"
put it into x -- expect x: 2
request "2+2" from program the address
put it into x -- expect x: 4
put the result into x -- expect x:
-- In an address the name may be written with escapes, a "+" for a blank.
put char 1 to offset("/Velmora", the address) of the address into base
request "3+3" from program base & "Velmora+Player"
put it into x -- expect x: 6
request "4+4" from program base & "Velmora%20Player"
put it into x -- expect x: 8

--@ test forms
request "1" to program "x" -- expect error: 46
