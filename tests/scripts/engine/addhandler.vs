-- A handler of the add command in a script on the path gets the message of
-- every add statement: the command runs only when it passes.

--@ script card
on add
  global adds
  put adds + 1 into adds
  if adds mod 2 = 0 then pass add
end add

--@ test addgoestoitshandler
global adds
put 0 into adds
put 10 into n
repeat 4 times
  add 1 to n
end repeat
put n into x -- expect x: 12
put adds into x -- expect x: 4
