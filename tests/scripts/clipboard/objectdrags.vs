-- Parts picked up in a card window (the browse tool's mouseDown handler
-- says "pick") and dropped on a window in the pointer tool: window 2 lies to
-- the right of window 1, so a drop there makes copies of what was dragged;
-- a drop back into the part's own window duplicates only with the option key.
--@ world objects

--@ script card
on mouseDown
  global picking
  if picking is "one" then pick up card button 2
  if picking is "selected" then pick up selected
  if picking is "own" then
    choose pointer tool
    pick up card button 2
  end if
end mouseDown

on mouseDrop
  global heard, named
  put "card" && line 1 of the dragFlavors & ";" after heard
  put word 1 to 3 of the dragObject && (word 4 of the dragObject is the id of card button 2) & ";" after named
end mouseDrop

on setup
  global picking, dest
  show this window
  set the allowDragAndDrop to true
  set the allowDrag of card button 2 to true
  set the rect of card button 2 to 40,40,120,70
  set the rect of this window to 20,40,420,340
  open window 2
  set the rect of window 2 to 460,40,760,240
  choose pointer tool
  -- back to window 1, window 2 staying open
  open window 1
  choose browse tool
  -- window 2's point 100,100 in window 1's coordinates
  put "540,100" into dest
end setup

--@ test oneparttoanotherwindow
global picking, dest
setup
put "one" into picking
drag from 60,50 to dest
put the number of card buttons of window 2 into x -- expect x: 1
put the number of card buttons into y -- expect y: 2
-- where the pointer held it: pressed 20,10 into the part, let go at 100,100
put the rect of last card button of window 2 into r -- expect r: 80,90,160,120
put the selected of last card button of window 2 into s -- expect s: true
set the allowDragAndDrop to false

--@ test selectedpartstoanotherwindow
global picking, dest
setup
put "selected" into picking
set the allowDrag of card graphic 1 to true
set the rect of card graphic 1 to 140,40,200,70
set the selected of card button 2 to true
set the selected of card graphic 1 to true
-- button 1 is selected too, but cannot be dragged
set the selected of card button 1 to true
drag from 60,50 to dest
put the number of card buttons of window 2 into x -- expect x: 1
put the number of card graphics of window 2 into y -- expect y: 1
-- both moved as the pointer moved: 40 right and 50 down
put the rect of last card button of window 2 into r -- expect r: 80,90,160,120
put item 1 to 2 of the rect of last card graphic of window 2 into g -- expect g: 180,90
set the allowDragAndDrop to false

--@ test withinitsownwindow
global picking
setup
put "own" into picking
-- without the option key the window refuses its own part
drag from 60,50 to 160,150
put the number of card buttons into x -- expect x: 2
put the rect of card button 2 into p -- expect p: 40,40,120,70
choose browse tool
drag from 60,50 to 160,150 with optionKey
put the number of card buttons into y -- expect y: 3
put the rect of last card button into r -- expect r: 140,140,220,170
put the selected of last card button into s -- expect s: true
set the allowDragAndDrop to false

--@ test notallowed
global picking, dest
setup
put "one" into picking
set the allowDrag of card button 2 to false
drag from 60,50 to dest
put the number of card buttons of window 2 into x -- expect x: 0
set the allowDragAndDrop to false

--@ test favouritesinthebrowsetool
global picking, heard
setup
put "one" into picking
put empty into heard
set the allowFavoriteFlavors to true
set the style of card graphic 1 to rectangle
set the rect of card graphic 1 to 200,100,300,200
set the allowDrop of card graphic 1 to true
define "favoriteFlavors" of card graphic 1
define "favoriteFlavors" of this card
-- no one lists the drag's flavours: the button has nowhere to go
drag from 60,50 to 250,150
put heard into a -- expect a:
set the favoriteFlavors of card graphic 1 to "****"
drag from 60,50 to 250,150
put heard into b -- expect b: graphic MDOX;
-- the card's list covers the whole window, the graphic too
put empty into heard
set the favoriteFlavors of this card to "****"
drag from 60,50 to 250,150
put heard into c -- expect c: card MDOX;
put the number of card buttons into n -- expect n: 2
set the allowFavoriteFlavors to false
set the allowDragAndDrop to false

--@ test favouritefieldhearstheoffset
global picking, heard
setup
put "one" into picking
put empty into heard
set the allowFavoriteFlavors to true
set the rect of card field "Log" to 200,100,300,200
set the allowDrop of card field "Log" to true
set the allowObjects of card field "Log" to true
put "abcdef" into card field "Log"
define "favoriteFlavors" of card field "Log"
set the favoriteFlavors of card field "Log" to "****"
-- a field that lists the flavour and can take it hears where the caret stood
drag from 60,50 to 230,108
put heard into a -- expect a: field 4 MDOX;
set the allowFavoriteFlavors to false
set the allowDragAndDrop to false

--@ test favouritelineishitalongitself
global picking, heard
setup
put "one" into picking
put empty into heard
set the allowFavoriteFlavors to true
-- a line rising from 200,200 to 300,100 that lists every flavour
choose draw line tool
drag from 200,200 to 300,100
choose browse tool
set the script of last card graphic to the script of card graphic "Line"
set the allowDrop of last card graphic to true
define "favoriteFlavors" of last card graphic
set the favoriteFlavors of last card graphic to "****"
drag from 60,50 to 290,110
put heard into a -- expect a: graphic MDOX;
-- the other diagonal of its rectangle is not the line
put empty into heard
drag from 60,50 to 210,110
put heard into b -- expect b:
set the allowFavoriteFlavors to false
set the allowDragAndDrop to false

--@ test thedragobjectnamesthepressedpart
global picking, named
setup
set the allowFavoriteFlavors to true
define "favoriteFlavors" of this card
set the favoriteFlavors of this card to "****"
set the selected of card button 2 to true
put empty into named
-- the part alone, then the selected parts pressed on that part
put "one" into picking
drag from 60,50 to 250,150
put "selected" into picking
drag from 60,50 to 250,150
put named into x -- expect x: card button ID true;card button ID true;
put the dragObject into y -- expect y:
set the allowFavoriteFlavors to false
set the allowDragAndDrop to false

--@ test abuttonsicongoestothebuttonitisdroppedon
global picking, heard, verdict
setup
put "one" into picking
set the icon of card button 2 to 1
set the style of card button 1 to rectangle
set the rect of card button 1 to 200,100,260,160
set the allowDrop of card button 1 to true
-- each row: the verdict of button 1's "mouseDrop", then its icon
put "ignore,0" & return & "refuse,0" & return & "accept,1" into rows
repeat for each line row in rows
  put empty into heard
  put item 1 of row into verdict
  drag from 60,50 to 230,130
  put heard & the icon of card button 1 & "," after outcomes
end repeat
put outcomes into x -- expect x: button MDOX;0,button MDOX;0,button MDOX;1,
set the allowDragAndDrop to false

--@ script button
on mouseDrop
  global heard, verdict
  put "button" && item 1 of the dragFlavors & ";" after heard
  if verdict is "ignore" then ignore drop
  if verdict is "refuse" then refuse drop
end mouseDrop

--@ script field
on mouseDrop caret
  global heard
  put "field" && caret && line 1 of the dragFlavors & ";" after heard
end mouseDrop

--@ script graphic
on mouseDrop
  global heard
  put "graphic" && line 1 of the dragFlavors & ";" after heard
end mouseDrop
