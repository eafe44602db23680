-- The export command on the pictures of parts, seen from scripts. The world
-- is tests/support/objectworld.h: card 1 of window 1 holds button ID 5 "OK"
-- and graphic ID 8 "Line" (a rectangle).

--@ world objects

--@ script card
-- A folder beside the project: an RTFD package.
on makefolder
  open file "one"
  write "{\rtf1\ansi one}" to file "one"
  close file "one"
  rtfMerge "one" to rtfd file "pkg.rtfd"
end makefolder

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

-- A path into a folder that is not there names no file: each writer says so.
--@ test nofolderfortext
export text of card field "Log" to rtf file ":nodir:a.rtf" -- expect error: 186

--@ test nofolderforimage
export card to png file ":nodir:a.png" -- expect error: 227

--@ test nofolderforgif
export card to gif file ":nodir:a.gif" -- expect error: 227

--@ test nofolderforpict
export card to file ":nodir:a.pict" -- expect error: 227

--@ test nofolderforraw
export card from 0,0 to 20,10 into p
set the pictureData of card graphic "Line" to display p
export raw picture of card graphic "Line" to file ":nodir:r.pict" -- expect error: 227

-- A file that cannot be made where a folder stands.
--@ test pictoverafolder
makefolder
export card to file "pkg.rtfd" -- expect error: 72

--@ test imageoverafolder
makefolder
export card to jpeg file "pkg.rtfd" -- expect error: 226

--@ test filesinafolder
makefolder
export card from 0,0 to 20,10 to file ":pkg.rtfd:a.pict"
export card from 0,0 to 20,10 to png file ":pkg.rtfd:a.png"
export text of card field "Log" to rtf file ":pkg.rtfd:a.rtf"
put the result into x -- expect x:
