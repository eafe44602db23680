-- A handler called again runs as its script is now: what one call learnt of
-- a handler (its parameter names, where its body ends, the handler that took
-- the name) never outlives an edit of a script, a handler added nearer the
-- caller, or a send or pass that starts the search elsewhere.

--@ world objects

--@ script card
function whereami
  return "card"
end whereami
on relay
  global trail
  put "card " after trail
  pass relay
end relay

--@ script project
function whereami
  return "project"
end whereami
function upper1 s
  return "project " & s
end upper1
on relay
  global trail
  put "project" after trail
end relay

--@ test scripteditedbetweencalls
-- The same handler name, called before and after its script changes: the
-- new header binds other names, and the body ends elsewhere. The script is
-- of button 2, which no running handler uses, so that each send reads it
-- as it is now.
global got
put empty into got
put "on check" & return & "global got" & return & "put pick(1, 2) & pick(3, 4) & comma after got" & return & "end check" & return into checker
set the script of button 2 to checker & "function pick a" & return & "return a" & return & "end pick"
send "check" to button 2
send "check" to button 2
set the script of button 2 to checker & "function pick a, b" & return & "put b & a into c" & return & "return c & c" & return & "end pick"
send "check" to button 2
send "check" to button 2
put got into x -- expect x: 13,13,21214343,21214343,

--@ test handleraddednearer
-- The card answers until button 2 gains a handler of the name, and the
-- button answers from then on; when it loses it the card answers again.
global got
put empty into got
put "on check" & return & "global got" & return & "put whereami() & whereami() & comma after got" & return & "end check" & return into checker
set the script of button 2 to checker
send "check" to button 2
set the script of button 2 to checker & "function whereami" & return & "return 1" & return & "end whereami"
send "check" to button 2
send "check" to button 2
set the script of button 2 to checker
send "check" to button 2
put got into x -- expect x: cardcard,11,11,cardcard,

--@ test sendstartsatthetarget
-- The same message sent to the project and to the card, in turn: each send
-- starts its own search.
global trail
repeat 2
  send "relay" to this project
  put "|" after trail
  send "relay" to this card
  put "|" after trail
end repeat
put trail into x -- expect x: project|card project|project|card project|

--@ test passgoeson
global trail
put empty into trail
relay
relay
put trail into x -- expect x: card projectcard project

--@ test headerfaultreportedeachcall
-- A handler whose end is missing fails on every call, not only the first.
put 0 into n
repeat 2
  try
    broken
  catch e
    add 1 to n
  end try
end repeat
put n & ":" & e into x -- expect x: 2:17
on broken
  put 1 into y
end notbroken

--@ test callsstartafresh
-- Each call of a handler starts from nothing the last one left: the message
-- as this call writes it (short or long, in any case), its locals unset, a
-- named parameter without an argument empty, and no argument past the names
-- but this call's own; a failed call leaves nothing either.
put empty into got
put traced("x", "y", "z") & "/" after got
put TRACED("p") & "/" after got
put Traced() & "/" after got
try
  put traced("fail") & "/" after got
catch e
  put "error" && e & "/" after got
end try
put traced(1, 2) & "/" after got
put thisnameislongerthanthirtyonecharacters(1) & "/" after got
put THISNAMEISLONGERTHANTHIRTYONECHARACTERS(2, 3) & "/" after got
put traced() & "/" after got
put got into x -- expect x: traced:3:x,y,z,/TRACED:1:p,,,/Traced:0:,,,/error 9/traced:2:1,2,,/thisnameislongerthanthirtyonecharacters:1:1,/THISNAMEISLONGERTHANTHIRTYONECHARACTERS:2:2,3/traced:0:,,,/
function traced a, b
  local z
  put param(0) & ":" & paramCount() & ":" & a & "," & b & "," & param(3) & "," & z into r
  put a is "fail" into failing
  put "left" into z
  put "set" into b
  put "set" into a
  if failing then return "a" + 1
  return r
end traced
function thisnameislongerthanthirtyonecharacters a
  put param(0) & ":" & paramCount() & ":" & a & "," & param(2) into r
  put "left" into a
  return r
end thisnameislongerthanthirtyonecharacters

--@ test argumentsbindintothelasttable
-- One handler called with each kind of argument in turn, so that each call
-- writes into the table the one before it left: numbers, short and long
-- texts, a variable whose long text was replaced by a number, a literal, an
-- expression. The handler changes its parameters; the caller's variables
-- stay as they were, and no call sees a value of the call before it. Each
-- call is made twice, the second time as a call site already run.
put empty into got
put 41 into n
put "short" into s
put "a text that is longer than thirty-one characters" into t
put t into spare
put 7 into spare
repeat 2
  put "n" & echoed(n) & comma after got
  put "s" & echoed(s) & comma after got
  put "t" & echoed(t) & comma after got
  put "spare" & echoed(spare) & comma after got
  put "ns" & echoed(n, s) & comma after got
  put "lit" & echoed("lit") & comma after got
  put "sum" & echoed(n + 1) & comma after got
  put "none" & echoed() & comma after got
  put "|" after got
end repeat
put "+" after n
put "+" after s
put "+" after t
put "+" after spare
put got & n & s & t & spare into x -- expect x: n41/1/41//,sshort/1/short//,ta text that is longer than thirty-one characters/1/a text that is longer than thirty-one characters//,spare7/1/7//,ns41/2/41/short/,litlit/1/lit//,sum42/1/42//,none/0///,|n41/1/41//,sshort/1/short//,ta text that is longer than thirty-one characters/1/a text that is longer than thirty-one characters//,spare7/1/7//,ns41/2/41/short/,litlit/1/lit//,sum42/1/42//,none/0///,|41+short+a text that is longer than thirty-one characters+7+
function echoed a, b
  put a & "/" & paramCount() & "/" & param(1) & "/" & b & "/" into r
  put "changed" after a
  put "changed" into b
  return r
end echoed

--@ test recursivecallsbindtheirown
-- A handler that calls itself with its own parameter: each level binds into
-- a table of its own, and the outer level's values stay its own.
put countdown(4) into x -- expect x: 4 3 2 1 0
function countdown n
  if n = 0 then return 0
  put countdown(n - 1) into below
  return n && below
end countdown

--@ test callafterafailedcallstartsafresh
-- A call that fails with its parameters and a local set leaves nothing for
-- the next call of the handler.
put empty into got
put "x" into v
repeat with i = 1 to 3
  try
    put failing(i, v) after got
  catch e
    put "error" & e after got
  end try
  put failing(0) after got
end repeat
put got & v into x -- expect x: error9[0||]error9[0||]error9[0||]x
function failing a, b
  local z
  if a > 0 then
    put "set" into z
    put "set" after b
    return "a" + 1
  end if
  return "[" & a & "|" & b & "|" & z & "]"
end failing
