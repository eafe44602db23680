-- do, close, quit and menuKey in the project world: the lines that do runs
-- and where it stops, the close forms, and a quit that the last window's
-- "quitVelmora" cancels.

--@ world objects


--@ script window
on closeWindow
  global trail
  put "1," after trail
end closeWindow

--@ script window2
on closeWindow
  global trail
  put "2," after trail
end closeWindow

--@ script window3
on closeWindow
  global trail
  put "3," after trail
end closeWindow
on quitVelmora
  global trail, keep
  put "quit," after trail
  if keep then exit to velmora
end quitVelmora

--@ test dolines
put "put 1 into a" & return & "put 2 into b" & return & "put a + b into c" into t
do t
put c into x -- expect x: 3
put empty into b
put "put 5 into a" & return & return & "put 6 into b" into t
do t
put a & "," & b into y -- expect y: 5,
do "put 7 into a" & return
put a into z -- expect z: 7
do empty
put "ok" into w -- expect w: ok

--@ test dolonglines
put "get 1" into s
repeat 8187 times
  put " " after s
end repeat
do s
put "ran" into n -- expect n: ran
put " " after s
do "put 1 into a" & return & s -- expect error: 14

--@ test doerror
do "put 1 into" -- expect error: 18

--@ test dokeywordline
-- Each line is sent as a message from the running handler: the lines
-- before it have run, and a statement word that is no command (a
-- declaration, an if or repeat statement) is taken by no handler.
do "put 5 into gq" & return & "global gq" -- expect error: 1

--@ test dokeywordlinedidrun
try
  do "put 5 into gq" & return & "global gq"
end try
put gq into x -- expect x: 5

--@ test menukeys
menuKey "w"
menuKey "x"
put "still here" into x -- expect x: still here

--@ test menukeyextra
menuKey "w" "q" -- expect error: 19

--@ test closewindows
global trail
open window 2
close window 3
close window 2
put trail into x -- expect x: 2,
close step
close printing
put "done" into y -- expect y: done

--@ test closeforms
close file "nothing"
close film "nothing"
close print job
close all -- expect error: 2

--@ test closenoobject
close card 1 -- expect error: 2

--@ test closeextra
close window 1 now -- expect error: 19

--@ test closeallextra
close all windows and stop now -- expect error: 19

--@ test quitcancelled
global trail, keep
put true into keep
open window 2
open window 3
quit
put trail into x -- expect x: 1,2,quit,

--@ test reshapeforms
reshape polygon
reshape poly
reshape arc
reshape window
put "drawn" into x -- expect x: drawn

--@ test reshapeother
reshape rectangle -- expect error: 2

--@ test reshapeextra
reshape arc now -- expect error: 19
