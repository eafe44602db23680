-- Variable lookups answer the variable of the running handler's table as it
-- is now: after calls in between, in a table used again by the next call of
-- the same handler, and for names that share a key.

--@ test readafterrecursion
put countdown(5) into x -- expect x: 5,4,3,2,1
function countdown n
  if n = 1 then return 1
  get countdown(n - 1)
  return n & "," & it
end countdown

--@ test keptparameters
put pair(1, 2) & "/" & pair(3) & "/" & pair(4, 5, 6) into x -- expect x: 1:2/3:/4:5
function pair a, b
  put a & ":" & b into c
  return c
end pair

--@ test samekeynames
put 1 into a5
put 2 into aq
repeat 2
  put a5 & aq after x
end repeat
put x into y -- expect y: 1212

--@ test globalwrittenelsewhere
global g
put 1 into g
repeat 3
  put g after x
  bump
end repeat
put x into y -- expect y: 123
on bump
  global h, g
  add 1 to g
end bump

--@ test itofeachcall
-- "it" of a handler is its own in every call, also in a table kept from the
-- call before and around calls that write their own "it".
put twice(1) & "," & twice(2) & "," & twice(3) into x -- expect x: 11,22,33
function twice n
  get n
  get it + inner(n)
  return it
end twice
function inner n
  get n * 10
  return it
end inner

-- The same statement run again reads the variable of the table it runs in
-- now, whatever it read the time before.

--@ test variablemadebetweenruns
put 0 into total
repeat with i = 1 to 3
  add i to total
  do "put" && i && "into made" & i
end repeat
put total & "," & made1 & made3 into y -- expect y: 6,13

--@ test recursionreadsitsowntable
put levels(4) into x -- expect x: 4(3(2(1)))
function levels n
  put n into mine
  if n > 1 then put "(" & levels(n - 1) & ")" after mine
  return mine
end levels

--@ test globaldeclaredlater
global g
put 0 into g
repeat with i = 1 to 3
  put g & "," after x
  if i = 1 then global h
  storeg i
end repeat
put x into y -- expect y: 0,10,20,
on storeg n
  global g
  put n * 10 into g
end storeg

--@ test kepttableofthenextcall
put tally(1) & tally(2, 5) & tally(3) into x -- expect x: [1:1][2:5:7][3:3]
function tally a, b
  if b is empty then put a into total
  else put a + b into total
  if b is empty then return "[" & a & ":" & total & "]"
  return "[" & a & ":" & b & ":" & total & "]"
end tally

--@ test dotextinothertables
put 10 into n
repeat 2
  do "add 1 to n"
end repeat
put n & "," & bumpby(100) & "," & n into x -- expect x: 12,102,12
function bumpby n
  repeat 2
    do "add 1 to n"
  end repeat
  return n
end bumpby
