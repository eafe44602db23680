-- Text dragged within a field of the objects world: the selection moved
-- (undoable, the space after a moved word going with it) or copied with the
-- option key, never dropped onto itself, and the field's "mouseDrop"
-- handler deciding each drop. The field is set in Courier 10 (6 pixels a
-- character) at 20,100; line 1's characters start 24 pixels in, so the
-- character n (from 1) spans 18 + 6n to 24 + 6n, and y 106 is line 1.
--@ world objects

--@ script card
on setup
  global verdict, heard
  put empty into verdict
  put empty into heard
  show this window
  -- every test switches it off again at its end: its handlers outlive the setting
  set the allowDragAndDrop to true
  set the rect of card field "Log" to 20,100,320,200
  set the textFont of card field "Log" to "Courier"
  set the textSize of card field "Log" to 10
  set the allowDrag of card field "Log" to true
  set the allowDrop of card field "Log" to true
  put "alpha beta gamma" into card field "Log"
  -- "beta"
  select char 7 to 10 of card field "Log"
end setup

--@ script field
on mouseDrop where
  global verdict, heard
  put where & ";" after heard
  if verdict is "ignore" then ignore drop
  if verdict is "refuse" then refuse drop
  if verdict is "accept" then accept drop
  if verdict is "true" then return true
  if verdict is "false" then return false
  if verdict is "exit" then exit mouseDrop
  if verdict is "error" then throw 321
end mouseDrop

--@ test movewithundo
global heard
setup
-- from inside "beta" to after "gamma": the word moves and takes its space
drag from 66,106 to 125,106
put card field "Log" into x -- expect x: alpha gamma beta
put heard into h -- expect h: 16;
-- the text arrives selected, with the space put before it
put the selectedText into s -- expect s:  beta
undo
put card field "Log" into y -- expect y: alpha beta gamma
set the allowDragAndDrop to false

--@ test copywithoption
setup
drag from 66,106 to 125,106 with optionKey
put card field "Log" into x -- expect x: alpha beta gamma beta
set the allowDragAndDrop to false

--@ test movebackwards
setup
select char 12 to 16 of card field "Log"
-- "gamma" to the start of the text
drag from 100,106 to 25,106
put card field "Log" into x -- expect x: gamma alpha beta
set the allowDragAndDrop to false

--@ test ontoitself
global heard
setup
-- released inside the selection and at its end: nothing is inserted, no one is asked
drag from 66,106 to 75,106
put card field "Log" into x -- expect x: alpha beta gamma
drag from 66,106 to 84,106
put card field "Log" into y -- expect y: alpha beta gamma
put heard into h -- expect h:
set the allowDragAndDrop to false

--@ test releasedunmoved
setup
-- a click in the selection without a move puts the caret there
click at 66,106
put the selectedChunk into x
put word 1 to 4 of x into x -- expect x: char 8 to 7
put card field "Log" into y -- expect y: alpha beta gamma
set the allowDragAndDrop to false

--@ test outsidetheselection
setup
-- pressed in "alpha", outside the selection: an ordinary click that moves no text
drag from 31,106 to 49,106
put card field "Log" into x -- expect x: alpha beta gamma
put the selectedText is not "beta" into y -- expect y: true
set the allowDragAndDrop to false

--@ test verdicts
global verdict, heard
put empty into outcome
repeat with i = 1 to 7
  setup
  put item i of "ignore,refuse,true,exit,error,accept,false" into v
  put v into verdict
  drag from 66,106 to 125,106
  put v & ":" & card field "Log" & "/" after outcome
end repeat
put outcome into x -- expect x: ignore:alpha beta gamma/refuse:alpha beta gamma/true:alpha beta gamma/exit:alpha gamma beta/error:alpha beta gamma/accept:alpha gamma beta/false:alpha gamma beta/
set the allowDragAndDrop to false

--@ test lockedmessages
global verdict, heard
setup
put "refuse" into verdict
set the lockMessages to true
drag from 66,106 to 125,106
set the lockMessages to false
put card field "Log" into x -- expect x: alpha gamma beta
put heard into h -- expect h:
set the allowDragAndDrop to false

--@ test notallowed
setup
-- without allowDrop the field takes nothing; without allowDrag nothing leaves it
set the allowDrop of card field "Log" to false
drag from 66,106 to 125,106
put card field "Log" into x -- expect x: alpha beta gamma
set the allowDrop of card field "Log" to true
set the allowDrag of card field "Log" to false
select char 7 to 10 of card field "Log"
drag from 66,106 to 125,106
put card field "Log" into y -- expect y: alpha beta gamma
set the allowDragAndDrop to false

--@ test intoanotherfield
setup
set the rect of bkgnd field 1 to 20,220,320,300
set the textFont of bkgnd field 1 to "Courier"
set the textSize of bkgnd field 1 to 10
set the allowDrop of bkgnd field 1 to true
set the lockText of bkgnd field 1 to false
put "one two" into bkgnd field 1
select char 7 to 10 of card field "Log"
-- released after the end of "two": a copy, the source keeps its text
drag from 66,106 to 90,226
put card field "Log" into x -- expect x: alpha beta gamma
put bkgnd field 1 into y -- expect y: one two beta
-- the target field is the open one now, the dropped text selected
put the selectedText into z -- expect z:  beta
set the allowDragAndDrop to false

--@ test autoscroll
global verdict
setup
put "ignore" into verdict
set the style of card field "Log" to scrolling
set the rect of card field "Log" to 20,100,320,160
repeat with i = 1 to 30
  put "line" && i & return after lines
end repeat
put lines into card field "Log"
set the scroll of card field "Log" to 60
-- the line at the field's top shows line 1 + 60 / line height
put the textHeightSum of card field "Log" / 31 into lineheight
put 1 + 60 div lineheight into topline
select word 1 of line topline + 2 of card field "Log"
put 102 + 2 * lineheight + 4 into v
-- held 20 pixels below the top edge: no scrolling
drag from 30,v to 60,120
put the scroll of card field "Log" into x -- expect x: 60
-- held 5 pixels below it: 11 pixels a step
select word 1 of line topline + 2 of card field "Log"
drag from 30,v to 60,105
put the scroll of card field "Log" into s
put s < 60 and (60 - s) mod 11 = 0 into y -- expect y: true
put card field "Log" = lines into z -- expect z: true
set the allowDragAndDrop to false

--@ test autoscrollanotherfield
setup
set the style of bkgnd field 1 to scrolling
set the rect of bkgnd field 1 to 20,220,320,280
set the lockText of bkgnd field 1 to false
set the allowDrop of bkgnd field 1 to true
repeat with i = 1 to 30
  put "line" && i & return after lines
end repeat
put lines into bkgnd field 1
set the scroll of bkgnd field 1 to 60
select char 7 to 10 of card field "Log"
-- held 5 pixels below its top edge, its drop hilite shown: the field, shown
-- scrolled, scrolls up
drag from 66,106 to 60,225
put the scroll of bkgnd field 1 < 60 into y -- expect y: true
set the allowDragAndDrop to false
