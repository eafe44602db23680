-- The shapes of put and get that run without a send (appending joined
-- operands, writing a chunk of a variable, getting a chunk of a variable)
-- still reach a handler of their command on the path: each counts the
-- statement and passes it, so the command then runs as it would without
-- the handler.

--@ script card
on put
  global puts
  add 1 to puts
  pass put
end put

on get
  global gets
  add 1 to gets
  pass get
end get

--@ test handlersseethequickshapes
global puts, gets
put 0 into puts
put 0 into gets
put "a text of more than thirty-one characters" into s
put "x" & 1 after s
put "y" into line 2 of s
get line 2 of s
put it & "/" & s into x -- expect x: y/a text of more than thirty-one charactersx1\ry
put puts & "," & gets into y -- expect y: 7,1
