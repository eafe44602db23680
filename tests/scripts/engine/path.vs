-- Messages travel the front script, the button, card, background, window and
-- project, the back script and the shared project; each level passes.

--@ script front
on travel
  global trail
  put "front " after trail
  pass travel
end travel
on frontonly
  global trail
  put "front-only" into trail
end frontonly

--@ script card
on travel
  global trail
  put "card " after trail
  pass travel
end travel
on journey
  global trail
  put "card " after trail
  pass journey
end journey
on fromcard
  global trail
  put "card" into trail
  send2
end fromcard
on send2
  global trail
  put " card-again" after trail
  pass send2
end send2

--@ script background
on travel
  global trail
  put "background " after trail
  pass travel
end travel
on journey
  global trail
  put "background " after trail
  pass journey
end journey

--@ script window
on travel
  global trail
  put "window " after trail
  pass travel
end travel

--@ script project
on travel
  global trail
  put "project " after trail
  pass travel
end travel
function level
  return "project"
end level

--@ script back
on travel
  global trail
  put "back " after trail
  pass travel
end travel
on send2
  global trail
  put " back" after trail
  pass send2
end send2

--@ script shared
on travel
  global trail
  put "shared" after trail
  put trail into x -- expect x: front button card background window project back shared
end travel
on journey
  global trail
  put "shared" after trail
end journey
on send2
  global trail
  put " shared" after trail
end send2
function shared
  return "from the shared project"
end shared

--@ test travel
-- Sent to the button from the top: every level sees it.
global trail
put "button " after trail
pass travel

--@ test statementsskipfront
-- A statement of a handler starts at its own level: the front script does
-- not see it.
global trail
put empty into trail
journey
put trail into x -- expect x: card background shared

--@ test functionsalongthepath
put level() into x -- expect x: project
put shared() into x -- expect x: from the shared project

--@ test passtobuiltin
-- "beep" is a built-in command: with no handler it is harmless.
beep

--@ test unhandled
nosuchmessage -- expect error: 1

--@ test fromcardlevel
global trail
fromcard
put trail into x -- expect x: card card-again back shared

--@ test parametersofrepeatedcallsagree
-- Calls of one handler with more, fewer and no arguments, a handler that
-- puts into its parameters and locals, and calls nested in arguments.
put triple(1, 2, 3, 4) into x -- expect x: 1,2,3
put triple(5) into x -- expect x: 5,,
put triple(6, 7, 8, 9) into x -- expect x: 6,7,8
put triple() into x -- expect x: ,,
put triple(triple(1), triple(2, 3)) into x -- expect x: 1,,,2,3,,
put changer(1) into x -- expect x: 2:new
put changer(1) into x -- expect x: 2:new
put changer() into x -- expect x: 1:new
put depth(4) into x -- expect x: 4 3 2 1 0
put triple(2, 3) into x -- expect x: 2,3,
try
  put triple(1, 2, 3 + "a") into x
catch e
end try
put e into x -- expect x: 9
put triple(7) into x -- expect x: 7,,
function triple a, b, c
  return a & "," & b & "," & c
end triple
function changer n
  add 1 to n
  put ":new" after mine
  return n & mine
end changer
function depth n
  if n = 0 then return 0
  return n && depth(n - 1)
end depth

--@ test passwrongname
pass somethingelse -- expect error: 30

--@ test exitnames
exittest
put "back" into x -- expect x: back
on exittest
  exit EXITTEST
end exittest

--@ test parameters
params 1, 2, 3
params "only"
on params a, b
  put a & "|" & b into x -- expect x: only|
end params

--@ test calleewithoutend
broken
on broken -- expect error: 17
  put 1 into x
end notbroken

--@ test functionwithoutparens
put f into x -- expect x: f
put shared 1 into y -- expect error: 2

--@ test badargumentlist
put twice(1 2) into x -- expect error: 2
function twice n
  return n * 2
end twice
