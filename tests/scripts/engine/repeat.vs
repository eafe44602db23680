-- Every form of repeat, with exit repeat and next repeat.

--@ test counting
put 0 into n
repeat 3 times
  add 1 to n
end repeat
put n into x -- expect x: 3
repeat for 2
  add 1 to n
end repeat
put n into x -- expect x: 5
repeat 0 times
  put "ran" into n
end repeat
put n into x -- expect x: 5

--@ test negativecount
repeat -1 -- expect error: 24
end repeat

--@ test with
put empty into s
repeat with i = 1 to 3
  put i after s
end repeat
put s into x -- expect x: 123
put i into x -- expect x: 3
put empty into s
repeat with i = 5 down to 1
  put i after s
end repeat
put s into x -- expect x: 54321
put "none" into s
repeat with i = 5 to 1
  put "ran" into s
end repeat
put s into x -- expect x: none
put i into x -- expect x: 1

--@ test withchangedvariable
put 0 into passes
repeat with i = 1 to 3
  add 1 to passes
  put 10 into i
end repeat
put passes into x -- expect x: 3

--@ test whileuntil
put 0 into n
repeat while n < 4
  add 1 to n
end repeat
put n into x -- expect x: 4
repeat until n = 0
  subtract 1 from n
end repeat
put n into x -- expect x: 0
repeat while false
  put "ran" into n
end repeat
put n into x -- expect x: 0

--@ test foreverwithexit
put 0 into n
repeat forever
  add 1 to n
  if n = 7 then exit repeat
end repeat
put n into x -- expect x: 7
put 0 into n
repeat
  add 1 to n
  if n > 2 then
    exit repeat
  end if
end repeat
put n into x -- expect x: 3

--@ test nextrepeat
put empty into s
repeat with i = 1 to 6
  if i mod 2 = 0 then next repeat
  put i after s
end repeat
put s into x -- expect x: 135
put empty into s
repeat with i = 1 to 4
  if i = 2 then
    next repeat
  else
    put i after s
  end if
end repeat
put s into x -- expect x: 134

--@ test nested
put empty into s
repeat with i = 1 to 3
  repeat with j = 1 to 3
    if j > i then exit repeat
    put j after s
  end repeat
  put "," after s
end repeat
put s into x -- expect x: 1,12,123,

--@ test withoutequals
-- The error tells what is missing: the "=" after the loop's variable.
try
  repeat with i 1 to 3
  end repeat
catch e
end try
put e & ":" && errorText(e) into x -- expect x: 22: Expected "=" here.

--@ test exitwithoutloop
exit repeat -- expect error: 31

--@ test nextwithoutloop
next repeat -- expect error: 35

--@ test nextwithoutrepeat
repeat 2
  next -- expect error: 34
end repeat

--@ test handlerexitsloopitdoesnothave
repeat 2
  leaver
end repeat
on leaver
  exit repeat -- expect error: 31
end leaver

--@ test skippedloopwithoutend
repeat while false -- expect error: 21

--@ test endrepeatwithoutloop
end repeat -- expect error: 29

--@ test foreachline
put "one" & return & return & "three" into t
put empty into s
put 0 into n
repeat for each line L in t
  put "[" & L & "]" after s
  add 1 to n
end repeat
put s into x -- expect x: [one][][three]
put n into x -- expect x: 3
put "abc   " into t
put empty into s
repeat for each line L in t
  put "[" & L & "]" after s
end repeat
put s into x -- expect x: [abc][  ]

--@ test foreachitem
put "a, b," into v
put empty into s
put 0 into n
repeat for each item it in v
  put "[" & it & "]" after s
  add 1 to n
end repeat
put n into x -- expect x: 2
put s into x -- expect x: [a][ b]
put v into x -- expect x: a, b
put "   " into v
put 0 into n
repeat for each item it in v
  add 1 to n
end repeat
put n into x -- expect x: 0

--@ test foreachword
put "  alpha   beta" & return & "gamma " into t
put empty into s
repeat for each word w in t
  put "[" & w & "]" after s
end repeat
put s into x -- expect x: [alpha][beta][gamma]
put "say " & quote & "hello there" & quote & " now" into t
put empty into s
repeat for each word w in t
  put "[" & w & "]" after s
end repeat
put s into x -- expect x: [say]["hello there"][now]

--@ test foreachcharinvariable
put "xyz" into t
put empty into s
repeat for each char c in t
  put c & "." after s
end repeat
put s into x -- expect x: x.y.z.
repeat for each char c in nothing -- expect error: 16
end repeat

--@ test foreachwithexitandnext
put "1,2,3,4,5" into t
put empty into s
repeat for each item n in t
  if n = 2 then next repeat
  if n = 4 then exit repeat
  put n after s
end repeat
put s into x -- expect x: 13

--@ test foreachbadchunk
repeat for each thing c in t -- expect error: 4
end repeat

--@ test foreachcontainerchangedinside
-- The loop reads its container afresh at every step: lines appended in the
-- loop are walked too, a shortened text ends the walk, a number is walked on
-- as its text from where the walk stands, and chunks of the container read
-- in the loop see it as it is.
put "a" & return & "b" & return & "c" into t
put empty into s
repeat for each line L in t
  if L is "b" then put return & "d" after t
  put L & line 2 of t & "," after s
end repeat
put s into x -- expect x: ab,bb,cb,db,
put "first" & return & "second" & return & "third" into t
put empty into s
repeat for each line L in t
  put L & "," after s
  put "fi" into t
end repeat
put s into x -- expect x: first,
put "1,2,3" into t
put empty into s
repeat for each item n in t
  put n & ":" & item n of t & "/" after s
  if n = 1 then put 12345 into t
end repeat
put s into x -- expect x: 1:1/345:/
put "x1" & return & "x2" & return & "x3" & return & "x4" into t
put empty into s
repeat for each line L in t
  put "y" into char 1 of line 4 of t
  put L & "," after s
end repeat
put s into x -- expect x: x1,x2,x3,y4,
