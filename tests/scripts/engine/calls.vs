-- Calls of handlers and statements of built-in commands: a function handler
-- that passes lets the search go on with the call's arguments; a command
-- word goes to the built-in command until a script on the path gains a
-- handler of its name, and to the command again once it loses it.

--@ world objects

--@ script card
function twice n
  return n & n
end twice

--@ test passedcallgoesonalongthepath
-- Also for calls inside the arguments of calls, and for calls whose handler
-- is found in a later level at once.
global trail
put empty into trail
put twice(4) & "," & twice("ab") into x -- expect x: 44,abab
put twice(thrice(1) & 2) into z -- expect z: 11121112
put thrice(twice(3)) into y -- expect y: 333333
put trail into w -- expect w: 4/ab/1112/3/
function twice n
  global trail
  put n & "/" after trail
  pass twice
end twice
function thrice n
  return n & n & n
end thrice

--@ test commandhandleraddedlater
-- Each send reads the scripts as they are when it starts: button 2's
-- handler of "get" takes the statement while the script has it.
global got, seen
put "on getone v" & return & "global seen" & return & "get v" & return & "put it into seen" & return & "end getone" into getter
put "on get x" & return & "global got" & return & "put x into got" & return & "end get" into taker
set the script of button 2 to getter
send "getone 5" to button 2
put seen & "/" & got into a -- expect a: 5/
set the script of button 2 to getter & return & taker
send "getone 6" to button 2
put seen & "/" & got into b -- expect b: it/6
set the script of button 2 to getter
send "getone 7" to button 2
put seen & "/" & got into c -- expect c: 7/6
