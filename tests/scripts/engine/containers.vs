-- Whole variables as targets of put, get, add and subtract. The first pass
-- through a statement finds its target by name; later passes find it
-- through the word already known as a variable. Both must leave the same
-- values, so these tests run their statements more than once.

--@ test putintowholevariables
set the numberFormat to "0.0"
repeat with i = 1 to 3
  put i after s
  put i before t
  put i into n
  put n * 2 into d
end repeat
put s into x -- expect x: 1.02.03.0
put t into x -- expect x: 3.02.01.0
-- n and d stayed numbers: a join writes them under the number format
put n & "" into x -- expect x: 3.0
put d & "" into x -- expect x: 6.0

--@ test arithmeticonwholevariables
put 10 into n
put "  4 " into w
repeat 3 times
  add 1 to n
  subtract 2 from w
  get n + w
end repeat
put n into x -- expect x: 13
put w into x -- expect x: -2
put it into x -- expect x: 11
repeat with i = 1 to 2
  put " 4" into v
  add i to v
  put v into r
end repeat
put r into x -- expect x: 6

--@ test addingtoalongtext
repeat with i = 1 to 2
  put "00000000000000000000000000000000000000001" into v
  add i to v
  put v into r
end repeat
put r into x -- expect x: 3

--@ test addingtowhatisnonumber
put 1 into w
repeat 2 times
  add 1 to w -- expect error: 12
  put "abc" into w
end repeat

--@ test parametersstartemptyeverycall
put pair(1, 2) into x -- expect x: 1,2
put pair(3) into x -- expect x: 3,
put pair() into x -- expect x: ,
put counted() into x -- expect x: x
put counted() into x -- expect x: x
put nested(3) into x -- expect x: 3:2:1:0:
function pair a, b
  return a & "," & b
end pair
function counted
  put "x" after calls
  return calls
end counted
function nested n
  put n & ":" into mine
  if n > 0 then put nested(n - 1) after mine
  return mine
end nested
