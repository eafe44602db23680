-- clone, bringFront, sendBack, shuffleForward, shuffleBack, undo and redo.
-- Card 1 of Main holds, bottom to top: button "OK" (ID 5), field "Log" (6),
-- button ID 7 and graphic "Line" (8).

--@ world objects


--@ script card
function order
  put empty into o
  repeat with i = 1 to the number of card parts
    put the id of card part i & "," after o
  end repeat
  return o
end order

function outcome s
  try
    do s
  catch e
    return "error" && e
  end try
  return "ok"
end outcome


--@ script project
-- the new part's ID and the ID of its card
on newButton
  global trail
  put "new" && the id of the target && "on" && word 8 of the long id of the target & "," after trail
  put the id of the target
  put "made" && the id of the target into msg
end newButton

on selectonly ids
  repeat with i = 1 to the number of card parts
    set the selected of card part i to ("," & ids & ",") contains ("," & the id of card part i & ",")
  end repeat
end selectonly

on restore
  -- bring each part to the top in ID order: the first order again
  repeat with n = 5 to 8
    selectonly n
    bringFront
  end repeat
  selectonly empty
end restore

--@ test layers
-- each row: the parts selected, the command, the order after it
put "5,7|bringFront|6,8,5,7," & return into cases
put "7,8|sendBack|7,8,5,6," & return after cases
put "|bringFront|5,6,7,8," & return after cases
put "5,6,7,8|sendBack|5,6,7,8," & return after cases
put "5|shuffleForward|6,5,7,8," & return after cases
put "5,6|shuffleForward|7,5,6,8," & return after cases
put "8|shuffleForward|5,6,7,8," & return after cases
put "8|shuffleBack|5,6,8,7," & return after cases
put "5|shuffleBack|5,6,7,8," & return after cases
put "6,8|shuffleBack|6,5,8,7," & return after cases
put "5,7|shuffleForward|6,5,8,7," after cases
choose pointer tool
put empty into failures
repeat with k = 1 to the number of lines of cases
  put line k of cases into c
  set the itemDelimiter to "|"
  put item 1 of c into sel
  put item 2 of c into command
  put item 3 of c into expected
  set the itemDelimiter to ","
  selectonly sel
  do command
  if order() is not expected then put c && "gave" && order() & return after failures
  restore
end repeat
put failures into x -- expect x: 
put outcome("bringFront now") into x -- expect x: error 2
put outcome("shuffleBack 2") into x -- expect x: error 2

--@ test cloneselected
choose pointer tool
put the rect of card button "OK" into r
selectonly "5,7"
clone objects
put the result into x
put the number of lines of x into y -- expect y: 2
put word 1 to 4 of line 1 of x into y -- expect y: card button ID 100
put word 1 to 4 of line 2 of x into y -- expect y: card button ID 101
put the number of card buttons into y -- expect y: 4
put the rect of card button id 100 into y
put (item 1 of y) - (item 1 of r) & "," & (item 2 of y) - (item 2 of r) into y -- expect y: 5,5
-- the clones are the selected parts now
put the selected of card button id 100 && the selected of card button "OK" into y -- expect y: true false
selectonly empty
clone selected objects
put the number of card buttons into y -- expect y: 4
put the result into y -- expect y: 

--@ test cloneat
choose pointer tool
clone card button "OK" at 100,100
put the loc of card button id 100 into x -- expect x: 100,100
selectonly "5,7"
set the rect of card button id 7 to 0,0,20,20
set the rect of card button "OK" to 40,40,60,60
clone selected at 200,200
-- the common bounds 0,0,60,60 are centred on the point
put the rect of card button id 101 && the rect of card button id 102 into x -- expect x: 210,210,230,230 170,170,190,190

--@ test clonemessage
global trail
put empty into trail
choose pointer tool
clone card button "OK" with message
put trail into x -- expect x: new 100 on 300,
clone card button "OK"
put trail into x -- expect x: new 100 on 300,
-- to another card, of this window or of another, the message reaches the
-- new part there, and its handler may show what it likes
put empty into trail
clone card button "OK" to card 3 with message
put trail into x -- expect x: new 5 on 302,
put the number of lines of the result into x -- expect x: 1
put msg into x -- expect x: made 5
put empty into trail
select card button "OK"
clone selected to window 2 with message
put trail into x -- expect x: new 5 on 310,
put the number of card buttons of card 1 of window 2 into x -- expect x: 1

--@ test cloneto
choose pointer tool
put the rect of card button "OK" into r
clone card button "OK" to card 2
put the number of card buttons of card 2 into x -- expect x: 1
put the rect of card button 1 of card 2 is r into x -- expect x: true
selectonly "5,7"
clone objects to card 1 at 100,100
put the number of card buttons into x -- expect x: 4
put the number of lines of the result into x -- expect x: 2

--@ test cloneerrors
put outcome("clone objects now") into x -- expect x: error 2
put outcome("clone card 2") into x -- expect x: error 2
put outcome("clone card button 1 to card button 2") into x -- expect x: error 2
-- words after the destination end the command quietly: nothing is cloned
put outcome("clone card button 1 to card 2 sideways") into x -- expect x: ok
put the number of card buttons of card 2 into x -- expect x: 0
put outcome("clone card button 1 sideways") into x -- expect x: error 2
put outcome("clone objects at 1") into x -- expect x: error 39

--@ test fieldhistory
put "abc def" into card field "Log"
select word 2 of card field "Log"
cut
put card field "Log" into x -- expect x: abc
undo
put card field "Log" into x -- expect x: abc def
redo
put card field "Log" into x -- expect x: abc
select empty
-- no open field: nothing to undo, a beep
undo
put card field "Log" into x -- expect x: abc
