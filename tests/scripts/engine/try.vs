-- try, catch and throw, nested.

--@ test catcherror
try
  put 1 & nosuchvariable into x
catch e
  put "caught" into s
end try
put e into x -- expect x: 16
put s into x -- expect x: caught

--@ test noerror
put "untouched" into s
try
  put 5 into v
catch e
  put "caught" into s
end try
put e into x -- expect x: 0
put s into x -- expect x: untouched

--@ test nocatch
try
  throw 77
end try
put "went on" into x -- expect x: went on

--@ test throw
try
  throw 1234
catch e
end try
put e into x -- expect x: 1234
throw 0
put "zero does nothing" into x -- expect x: zero does nothing
throw
put "bare does nothing" into x -- expect x: bare does nothing

--@ test throwuncaught
throw 99 -- expect error: 99

--@ test throwexittotop
put "before" into x -- expect x: before
throw -998
put "never" into x

--@ test nested
try
  try
    throw 5
  catch inner
    put inner into a
    throw 6
  end try
catch outer
  put outer into b
end try
put a & "," & b into x -- expect x: 5,6

--@ test nestedinnerdoesnotendouter
try
  try
    put 1 into ok
  catch inner
  end try
  throw 41
catch outer
end try
put outer into x -- expect x: 41
-- The inner try ended without ending the outer one, so the throw above was
-- not recorded as the run's error: the next error is reported at its own line.
put 1 & undefinedword into x -- expect error: 16

--@ test returninsidetry
put tried() into x -- expect x: after
function tried
  try
    return "inside"
  end try
  return "after"
end tried

--@ test errorincatchpropagates
try
  throw 3
catch e
  throw 12 -- expect error: 12
end try

--@ test secondcatch
try
  throw 8
catch e1
catch e2
end try
put e1 & "/" & e2 into x -- expect x: 8/0

--@ test tryerrornotrecorded
try
  throw 60
catch e
end try
put 1 & undefinedword into x -- expect error: 16

--@ test errorinhandlercaught
try
  failing
catch e
end try
put e into x -- expect x: 33
on failing
  exit somethingelse
end failing
