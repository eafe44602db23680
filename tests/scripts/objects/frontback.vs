-- Front and back scripts: the insert and remove commands, the order in
-- which a message meets them, and the frontScripts and backScripts
-- functions. Every level below adds its name to the trail and passes the
-- message on; the shared project, the last level, keeps it. Each test sends
-- "travel" to its own button, so the message starts at the front scripts.

--@ world objects

--@ script card2
on beep
  global trail
  put "card2 beep," after trail
end beep

--@ script button
on hop
  travel
end hop

--@ script card3
on travel
  global trail
  put "card3," after trail
  pass travel
end travel

--@ script card4
on travel
  global trail
  put "card4," after trail
  pass travel
end travel

--@ script window2
on travel
  global trail
  put "window2," after trail
  pass travel
end travel

--@ script window3
on travel
  global trail
  put "window3," after trail
  pass travel
end travel

--@ script card
on travel
  global trail
  put "card," after trail
  pass travel
end travel

--@ script background
on travel
  global trail
  put "background," after trail
  pass travel
end travel

--@ script window
on travel
  global trail
  put "window," after trail
  pass travel
end travel

--@ script project
on travel
  global trail
  put "project," after trail
  pass travel
end travel

--@ script shared
on travel
  global trail
  put "shared," after trail
end travel

--@ test order
-- The script inserted last into a list meets the message first.
insert script of card 3 into front
insert the script of card 4 into front
insert script of window 2 into back
insert script in window 3 into back
global trail
put empty into trail
send "travel" to me
put trail into x -- expect x: card4,card3,card,background,window,project,window3,window2,shared,

--@ test editorlists
-- Editor front scripts stand before the front scripts; editor back scripts
-- right after the project, before the back scripts.
insert script of card 3 into front
insert script of card 4 into editor front
insert script of window 2 into back
insert script of window 3 into editor back
global trail
send "travel" to me
put trail into x -- expect x: card4,card3,card,background,window,project,window3,window2,shared,

--@ test removing
insert script of card 3 into front
insert script of card 4 into front
insert script of card 4 into front
insert script of window 2 into back
remove script of card 3 from front
global trail
send "travel" to me
put trail into x -- expect x: card4,card,background,window,project,window2,shared,
remove all scripts from back
put empty into trail
send "travel" to me
put trail into x -- expect x: card4,card,background,window,project,shared,
remove the script of card 4 from front
remove script of card 4 from front
put empty into trail
send "travel" to me
put trail into x -- expect x: card,background,window,project,shared,

--@ test fromahandler
-- A message that a statement of a handler sends starts at the handler's own
-- level (card button 1 here): the front scripts stand before it, whether
-- inserted before the handler ran or by it, while a send starts at them.
-- The back scripts meet each message as they stand when it starts: the
-- same statement run again as they change, a message of a handler it
-- calls, and a built-in command's statement (no other script of these
-- tests handles "beep", so until card 2 joins the back scripts a statement
-- of it goes straight to the built-in command).
global trail
insert script of card 3 into front
put empty into trail
travel
put trail into x -- expect x: card,background,window,project,shared,
insert script of card 4 into front
put empty into trail
repeat with i = 1 to 4
  if i = 2 then insert script of window 2 into back
  if i = 3 then remove script of window 2 from back
  if i = 4 then insert script of window 3 into back
  travel
  put "|" after trail
end repeat
put trail into x -- expect x: card,background,window,project,shared,|card,background,window,project,window2,shared,|card,background,window,project,shared,|card,background,window,project,window3,shared,|
remove all scripts from back
put empty into trail
repeat with i = 1 to 2
  if i = 2 then insert script of window 2 into back
  hop
  put "|" after trail
end repeat
put trail into x -- expect x: card,background,window,project,shared,|card,background,window,project,window2,shared,|
remove script of window 2 from back
insert script of card 2 into back
put empty into trail
beep
put trail into x -- expect x: card2 beep,
remove script of card 2 from back
put empty into trail
beep
put trail into x -- expect x:
send "travel" to me
put trail into x -- expect x: card4,card3,card,background,window,project,shared,

--@ test listing
insert script of card 3 into front
insert script of card 4 into front
insert script of background 2 into back
put the frontScripts into x
put line 1 of x starts with "card ID 303 of window ID 100 of project " into y -- expect y: true
put line 2 of x starts with "card ID 302 of window ID 100 of project " into y -- expect y: true
put line 3 of x into y -- expect y:
put line 1 of the backScripts starts with "bkgnd ID 201 of window ID 100" into y -- expect y: true
remove script of background 2 from back
put the backScripts into x -- expect x:
put the frontScripts is empty into y -- expect y: false

--@ test full
-- A list holds six scripts; a seventh is not inserted.
insert script of card 2 into front
insert script of card 3 into front
insert script of card 4 into front
insert script of window 2 into front
insert script of window 3 into front
insert script of background 2 into front
insert script of card 2 of window 2 into front
put line 6 of the frontScripts starts with "card ID 301 of" into y -- expect y: true
put line 7 of the frontScripts into y -- expect y:

--@ test nointo
insert script of card 3 to front -- expect error: 114

--@ test nofrom
remove script of card 3 into front -- expect error: 46

--@ test noof
insert script card 3 into front -- expect error: 5

--@ test noside
insert script of card 3 into middle -- expect error: 2

--@ test noobject
insert script of card 9 into front -- expect error: 51
