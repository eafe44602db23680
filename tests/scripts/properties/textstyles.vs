-- Text style properties whose value is a list of words: expressions
-- separated by commas are one value. The world is
-- tests/support/objectworld.h: card 1 holds the button "OK" and the field
-- "Log".

--@ world objects

--@ test stylewords
set the textStyle of card field "Log" to bold, italic
put the textStyle of card field "Log" into x -- expect x: bold,italic
put "shadow" into s
set the textStyle of char 1 to 2 of card field "Log" to s, underline
put the textStyle of char 1 to 2 of card field "Log" into x -- expect x: underline,shadow
set the textStyle to bold, italic
put the textStyle into x -- expect x: bold,italic
set the textStyle to plain

--@ test stylewordsthenmore
set the textStyle of card field "Log" to bold, italic plain -- expect error: 19

--@ test liststylewords
set the style of card field "Log" to list
set the listStyle of card field "Log" to onlyOne, extendDrag
put the result into x -- expect x:

--@ test buttonliststyle
-- A button has no list style: setting one changes nothing and succeeds.
set the textAlign of card button "OK" to right
set the listStyle of card button "OK" to "selOne"
put the textAlign of card button "OK" into x -- expect x: right
