-- One call site run again and again while what it would find changes between
-- its runs: each run answers what a first run from that point would answer.
-- What a call learns (the handler a name found, where its body ends, the
-- parameter table of its last run, where its parentheses close) never
-- outlives a script edit, an inserted script, a card change, a pass or a
-- failed call. Each test loops over one call site and notes every answer.

--@ world objects

--@ script card
function whereami
  return "card"
end whereami
function relayf n
  if n is 1 then pass relayf
  return "card" & n
end relayf
--@ script window3
function tag
  return "window3"
end tag

--@ script project
function whereami
  return "project"
end whereami
on callfromproject
  global got
  put whereami() & comma after got
end callfromproject
function upper1 s
  return "project" & s
end upper1
function relayf n
  return "project" & n
end relayf

--@ script shared
function tag
  return "shared"
end tag

--@ test insertedbetweenruns
-- A back script inserted between two runs of the call answers before the
-- shared project; removed, the shared project answers again.
put empty into got
repeat with i = 1 to 4
  put tag() & comma after got
  if i is 1 then insert script of window 3 into back
  if i is 2 then remove script of window 3 from back
end repeat
put got into x -- expect x: shared,window3,shared,shared,

--@ test passbetweenruns
-- The card's handler passes on odd runs: the project evaluates the
-- arguments afresh and answers; on even runs the card answers.
put empty into got
repeat with i = 1 to 4
  put relayf(i mod 2) & comma after got
end repeat
put got into x -- expect x: project1,card0,project1,card0,

--@ test sendbetweenruns
-- A send that starts its search at the project runs between runs of this
-- call: each search stands on its own.
global got
put empty into got
repeat 2
  put whereami() & comma after got
  send "callfromproject" to this project
end repeat
put got into x -- expect x: card,project,card,project,

--@ test cardchangebetweenruns
-- Going to another card between runs does not change the path of the
-- handler that is running: it keeps the card it started on.
put empty into got
repeat with i = 1 to 3
  put whereami() & comma after got
  if i is 1 then go next
  if i is 2 then go prev
end repeat
put got into x -- expect x: card,card,card,

--@ test changesitsownscript
-- A handler of button 2 replaces the button's script while it runs: it
-- finishes as it was (the send holds the old script), and the next send
-- runs the new one.
global got
put empty into got
put "on run" & return & "global got" & return & "put selfedit() & comma after got" & return & "end run" & return into caller
put "function selfedit" & return after caller
put "set the script of me to replace(the script of me, " & quote & "old" & quote & " & " & quote & "mark" & quote & ", " & quote & "new" & quote & " & " & quote & "mark" & quote & ")" & return after caller
put "return " & quote & "oldmark" & quote & return & "end selfedit" after caller
set the script of button 2 to caller
repeat 3
  send "run" to button 2
end repeat
put got into x -- expect x: oldmark,newmark,newmark,

--@ test argumentcountsbetweenruns
-- The parameter table kept from one run serves the next, whatever the
-- number of arguments.
put empty into got
repeat with i = 1 to 4
  if i is 1 then put counted(1) & "/" after got
  if i is 2 then put counted(1, 2, 3, 4) & "/" after got
  if i is 3 then put counted() & "/" after got
  if i is 4 then put counted(5, 6) & "/" after got
end repeat
put got into x -- expect x: 1:counted "1"|1||0/4:counted "1","2","3","4"|1|2|3/0:counted |||0/2:counted "5","6"|5|6|0/
function counted a, b, c
  if c is empty then put 0 into c
  return paramCount() & ":" & the params & "|" & a & "|" & b & "|" & c
end counted

--@ test recursionreusesnothing
-- A call that runs while an outer run of the same handler is still going
-- binds its own parameters, and the outer run's stay as they were.
put empty into got
repeat with i = 1 to 3
  put sumto(i) & "/" after got
end repeat
put got into x -- expect x: 1,1/3,21/6,321/
function sumto n
  if n is 0 then return "0,"
  get sumto(n - 1)
  return (n + item 1 of it) & comma & n & item 2 of it
end sumto

--@ test failedrunbetweenruns
-- A run that fails inside the handler leaves nothing behind for the next
-- run.
put empty into got
repeat with i = 1 to 4
  try
    put checked(i mod 2) & comma after got
  catch e
    put "error" && e & comma after got
  end try
end repeat
put got into x -- expect x: error 9,ok0,error 9,ok0,
function checked n
  if n is 1 then return "a" + 1
  return "ok" & n
end checked

--@ test argumentsarecopies
-- An argument that is one variable gives the handler a copy of its value:
-- a change to the parameter never reaches the caller's variable, local or
-- global, short or held in a handle, and the call site serves each run.
global shared
put "a text longer than thirty-one characters, held in a handle" into t
put 5 into n
put "short" into shared
put empty into got
repeat 2
  put changed(t) & "|" & changed(n) & "|" & changed(shared) & "/" after got
end repeat
put got into x -- expect x: 59|2|6/59|2|6/
put t & "|" & n & "|" & shared into y -- expect y: a text longer than thirty-one characters, held in a handle|5|short
function changed p
  put "!" after p
  return length(p)
end changed

--@ test nestedparentheses
-- A call whose arguments hold parentheses and calls of their own, run again:
-- each run reads the whole call.
put empty into got
repeat with i = 1 to 3
  put summed((i + 1) * 2, summed(i, (3)), i) & comma after got
end repeat
put got into x -- expect x: 9,13,17,
function summed a, b, c
  return a + b + c
end summed
