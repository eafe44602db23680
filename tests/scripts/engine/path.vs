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
