-- If statements: then and else parts on one line or as blocks, a repeat loop
-- or another if statement as the whole of a one-line part, and the errors of
-- their shape. A then or an else part that is a repeat loop runs over the
-- loop's lines up to its "end repeat", whichever word it follows.

--@ world objects

--@ script button
function thenloop c
  put 0 into n
  if c then repeat with i = 1 to 3
    add i to n
  end repeat
  else put 100 into n
  return n
end thenloop

function elseloop c
  put 0 into n
  if c then put 100 into n
  else repeat with i = 1 to 3
    add i to n
  end repeat
  put "," after n
  return n
end elseloop

function elseblockloop c
  put 0 into n
  if c then
    put 100 into n
  else repeat while n < 4
    add 1 to n
    if n = 2 then next repeat
    put "x" after s
  end repeat
  return n & s
end elseblockloop

function nestedloops
  put empty into s
  if false then put "no" into s
  else repeat with i = 1 to 2
    repeat with j = 1 to 2
      put i & j into item (the number of items in s) + 1 of s
    end repeat
  end repeat
  return s
end nestedloops

function exitfromelse
  put 0 into n
  if false then put 100 into n
  else repeat
    add 1 to n
    if n = 3 then exit repeat
  end repeat
  return n
end exitfromelse

--@ test thenparts
put thenloop(true) into a -- expect a: 6
put thenloop(false) into b -- expect b: 100

--@ test elseparts
put elseloop(false) into a -- expect a: 6,
put elseloop(true) into b -- expect b: 100,
-- The measures are kept in the script: a second run takes them again.
put elseloop(false) into c -- expect c: 6,

--@ test elseloopsnesting
put elseblockloop(false) into a -- expect a: 4xxx
put nestedloops() into b -- expect b: 11,12,21,22
put exitfromelse() into c -- expect c: 3

--@ test elseifchain
put 2 into k
if k = 1 then put "one" into r
else if k = 2 then put "two" into r
else put "other" into r
put r into x -- expect x: two

--@ test blocks
if 1 < 2 then
  put "yes" into r
else
  put "no" into r
end if
put r into x -- expect x: yes

--@ test secondelse
if true then
  put 1 into r
else
  put 2 into r
else -- expect error: 28
  put 3 into r
end if

--@ test nothen
if true put 1 into r -- expect error: 25
