-- Switch statements: matching, fall-through, the default, exit switch.

--@ test fallthrough
put empty into s
switch 2
case 1
  put "one" after s
case 2
  put "two" after s
case 3
  put "three" after s
  exit switch
case 4
  put "four" after s
end switch
put s into x -- expect x: twothree

--@ test nomatch
put "start" into s
switch "zebra"
case "lion"
  put "lion" into s
end switch
put s into x -- expect x: start

--@ test textandnumbers
put empty into s
switch "ABC"
case "abc"
  put "matched" into s
end switch
put s into x -- expect x: matched
switch "1.0"
case 1
  put "numeric" into s
end switch
put s into x -- expect x: numeric

--@ test conditions
put 15 into n
put empty into s
switch
case n < 10
  put "small" into s
  exit switch
case n < 20
  put "medium" into s
  exit switch
case true
  put "large" into s
end switch
put s into x -- expect x: medium

--@ test default
put 50 into n
switch
case n < 10
  put "small" into s
  exit switch
case true
  put "default" into s
end switch
put s into x -- expect x: default

--@ test noconditiontrue
put "none" into s
switch
case 1 > 2
  put "no" into s
case false
  put "never" into s
end switch
put s into x -- expect x: none

--@ test exitfromif
put empty into s
repeat with i = 1 to 3
  switch i
  case 2
    if i = 2 then
      put "two" after s
      exit switch
    end if
    put "not here" after s
  case 3
    put "three" after s
  end switch
  put i after s
end repeat
put s into x -- expect x: 1two2three3

--@ test nested
put empty into s
switch "a"
case "a"
  switch 1
  case 1
    put "inner" after s
    exit switch
  end switch
  put "outer" after s
end switch
put s into x -- expect x: innerouter

--@ test exitrepeatfromswitchinloop
put empty into s
repeat with i = 1 to 5
  switch i
  case 3
    exit repeat
  end switch
  put i after s
end repeat
put s into x -- expect x: 12
switch 1
case 1
  put "after" after s
end switch
put s into x -- expect x: 12after

--@ test exitrepeatpastaswitchnotentered
put empty into s
switch "outer"
case "outer"
  repeat 3
    put "r" after s
    exit repeat
    switch 1
    end switch
  end repeat
  put "+" after s
end switch
put s into x -- expect x: r+

--@ test exitswitchwithoutswitch
exit switch -- expect error: 214

--@ test endswitchwithoutswitch
end switch -- expect error: 29
