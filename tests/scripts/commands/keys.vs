-- The keys' built-in behaviour in the project world: Tab through the
-- background's field "Notes" and the card's field "Log", the keys typed
-- into the open field, the arrow keys between cards and the keys that only
-- beep or do nothing.

--@ world objects


--@ script field
on closeField
  global trail
  put "close " & me & ";" after trail
end closeField
on leaveField
  global trail
  put "leave;" after trail
end leaveField

--@ test tabring
global trail
tabKey
put word 1 to 3 of the selectedField into a -- expect a: bkgnd field 1
put the selectedText into b -- expect b: one
tabKey
put word 1 to 3 of the selectedField into c -- expect c: card field 1
put the selectedText into d -- expect d: card text
tabKey
put word 1 to 3 of the selectedField into e -- expect e: bkgnd field 1
put trail into f -- expect f: leave;
-- A click outside the open field puts it down: Tab starts the ring again.
click at 500,300 with shiftKey
tabKey
put word 1 to 3 of the selectedField into g -- expect g: bkgnd field 1
enterInField
put the selectedField into h -- expect h: 

--@ test tabskipshidden
hide bg field 1
tabKey
put word 1 to 3 of the selectedField into a -- expect a: card field 1
tabKey
put word 1 to 3 of the selectedField into b -- expect b: card field 1

--@ test typing
global trail
tabKey
tabKey
keyInField "xyz"
put card field "Log" into a -- expect a: xy
enterInField
put trail into b -- expect b: close xy;
keyInField "abc"
put card field "Log" into c -- expect c: xy

--@ test tabextra
tabKey now -- expect error: 19

--@ test arrows
arrowKey right
put the id of this card into a -- expect a: card ID 301
arrowKey right
arrowKey left
put the id of this card into b -- expect b: card ID 301
arrowKey down
put the id of this card into c -- expect c: card ID 302
click at 500,300 with cmdKey
arrowKey right
put the id of this card into d -- expect d: card ID 303
click at 500,300 with optionKey
arrowKey left
put the id of this card into e -- expect e: card ID 300

--@ test arrowsideways
arrowKey sideways -- expect error: 2

--@ test arrowextra
arrowKey left now -- expect error: 19

--@ test quietkeys
keyStroke
returnKey
enterKey
spin
put "ok" into x -- expect x: ok
