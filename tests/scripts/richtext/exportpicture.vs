-- The export command on the pictures of parts, seen from scripts. The world
-- is tests/support/objectworld.h: card 1 of window 1 holds button ID 5 "OK"
-- and graphic ID 8 "Line" (a rectangle).

--@ world objects

--@ test nopicturestyle
export picture of card button "OK" into x -- expect error: 112

--@ test storeddata
export card from 0,0 to 20,10 into p
set the pictureData of card graphic "Line" to display p
export raw picture of card graphic "Line" into v
put v is p into x -- expect x: true
export picture of card graphic "Line" into v as png
put char 2 to 4 of v into x -- expect x: PNG
export picture of card graphic "Line" to pdf file "unused" -- expect error: 73

--@ test nodata
export raw pictureData of card graphic "Line" into v -- expect error: 130

--@ test intoafield
-- Only a variable takes the data: the field named instead is given back.
export card into card field "Log" -- expect error: 2

--@ test rawintoafield
export card from 0,0 to 20,10 into p
set the pictureData of card graphic "Line" to display p
export raw picture of card graphic "Line" into card field "Log" -- expect error: 2
