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

--@ test appendingtoalongtext
-- A text longer than a value holds inline grows in place; appending a
-- variable's own text, or a part of it, to it reads the text before it grows.
put "0123456789012345678901234567890123456789" into s
repeat 3 times
  put "ab" after s
end repeat
put char 39 to 47 of s into x -- expect x: 89ababab
put s after s
put char 41 to 52 of s into x -- expect x: ababab012345
put char 1 to 6 of s after s
put char 87 to 98 of s into x -- expect x: ababab012345
put 1.5 after s
put char 93 to 102 of s into x -- expect x: 0123451.5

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

--@ test addingnumbersinplace
-- add of a literal to a variable holding a number changes the number in
-- place; a text, an empty variable or a number written as text go the
-- general way and end as numbers too.
set the numberFormat to "0.######"
put 2 into n
put 2.5 into d
put "7" into t
put empty into e
put 1 into a
repeat 2 times
  add 1 to n
  add 0.25 to d
  add 3 to t
  add 1 to e
  add -1.5 to a
end repeat
put n into x -- expect x: 4
put d into x -- expect x: 3
put t into x -- expect x: 13
put e into x -- expect x: 2
put a into x -- expect x: -2
add 1 to n & "" -- expect error: 19

--@ test returnedandputtextsmove
-- A function's own variable given back by "return", and a computed text put
-- into a whole variable, hand over their text instead of copying it; the
-- values must read as copies would. Texts are longer than a value holds
-- inline, and every statement runs more than once.
global g
put "global text longer than thirty-one characters" into g
repeat with i = 1 to 3
  put built(i) into a
  put built(i) into b
  put a = b into x -- expect x: true
  put echoed(a & "!") into c
  put fromglobal() into d
end repeat
put a into x -- expect x: line 1 of thirty-one characters or more;line 2 of thirty-one characters or more;line 3 of thirty-one characters or more;
put c into x -- expect x: line 1 of thirty-one characters or more;line 2 of thirty-one characters or more;line 3 of thirty-one characters or more;!
put d into x -- expect x: global text longer than thirty-one characters
put g into x -- expect x: global text longer than thirty-one characters
put levels(3) into x -- expect x: level 3 of the nested calls, long enough;level 2 of the nested calls, long enough;level 1 of the nested calls, long enough;level 0 of the nested calls, long enough;
-- A put into a variable replaces its text whether or not it was longer.
put built(3) into s
put "a text of exactly thirty-two chars" & "" into s
put s into x -- expect x: a text of exactly thirty-two chars
put s & s into s
put length(s) into x -- expect x: 68
function built n
  repeat with k = 1 to n
    put "line" && k && "of thirty-one characters or more;" after t
  end repeat
  return t
end built
function echoed p
  return p
end echoed
function fromglobal
  global g
  return g
end fromglobal
function levels n
  put "level" && n && "of the nested calls, long enough;" into mine
  if n > 0 then put levels(n - 1) after mine
  return mine
end levels

--@ test joiningoperandsafteravariable
-- "put a & b && c after v" and joins of one-token operands read each
-- operand's text where it lies; the results must be those of evaluating the
-- value first: numbers under the number format, constants, booleans, the
-- variable itself among the operands, and texts of every length.
set the numberFormat to "0.00"
put "start:" into s
put 3 into n
put true into flag
put "0123456789012345678901234567890123456789" into piece
repeat with i = 1 to 2
  put "n" && n & comma & flag && (1 = 2) & quote & i & space & up after s
  put n & n after s
  put s & "!" after s
  put empty after s
  put pi after s
end repeat
set the numberFormat to "0.######"
put length(s) into x -- expect x: 291
put char 1 to 44 of s into x -- expect x: start:n 3.00,true false"1.00 up3.003.00start
put char 45 to 92 of s into x -- expect x: :n 3.00,true false"1.00 up3.003.00!3.14159265358
put char 270 to 291 of s into x -- expect x: 3.14159265358979323846
put "<" & piece & piece & piece & piece & piece & piece & piece & piece & piece & piece & piece & piece & piece & ">" after t
put length(t) into x -- expect x: 522
put t & piece && n into w
put length(w) into x -- expect x: 564
put "a" & nosuchvariable after s -- expect error: 16
