-- type, click and drag in the project world: the click and drag reach the
-- topmost part under the point (every part lies at 0,0, so the graphic
-- "Line") with the click location set; the forms and their errors.

--@ world objects


--@ script graphic
on mouseDown
  global trail
  put "down " & the clickLoc & ";" after trail
end mouseDown
on mouseUp
  global trail
  put "up;" after trail
end mouseUp

--@ script card
on mouseUp
  global trail
  put "card;" after trail
end mouseUp

--@ test clicks
global trail
click at 10,10
put trail into a -- expect a: down 10,10;up;
put empty into trail
click at 200, 150 with shiftKey, optionKey
put trail into b -- expect b: card;
put empty into trail
drag from 5,6 to 100,100 with cmdKey
put trail into c -- expect c: down 5,6;up;
put the clickLoc into d -- expect d: 5,6
put "30,2" into p
click at p with shiftKey optionKey cmdKey
put the clickLoc into e -- expect e: 30,2

--@ test clicknoat
click 10,10 -- expect error: 76

--@ test clickextra
click at 10,10 now -- expect error: 19

--@ test clickbadmodifier
click at 10,10 with shiftKey, mouse -- expect error: 2

--@ test clickbadpoint
click at 10 -- expect error: 39

--@ test dragnofrom
drag 10,10 to 20,20 -- expect error: 46

--@ test dragnoto
drag from 10,10 20,20 -- expect error: 7

--@ test dragextra
drag from 10,10 to 20,20 now -- expect error: 19

--@ test typing
type "ab"
type "q" with cmdKey
type empty
put "ok" into x -- expect x: ok

--@ test typeextra
type "ab" now -- expect error: 19

--@ test typebadmodifier
type "ab" with capsLock -- expect error: 2

--@ test picks
-- Drag and drop is off: nothing is picked, and pick reports nothing.
pick up card button 1
pick up selected
pick card window 1
pick up nothing at all
pick up
put "ok" into x -- expect x: ok

--@ test messagedefaults
contextClick
clickFieldObject
doubleClickFieldObject
put "ok" into x -- expect x: ok
