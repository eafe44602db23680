-- rtfMerge: documents joined with separator items into a variable, a
-- field, a file, the message box; the errors of its grammar and of its
-- documents. The documents are written by each test into the file's folder.
-- The message box keeps the first line of plain text it is given.
-- Card 1 holds button ID 5 "OK" and field ID 6 "Log".

--@ world objects

--@ script button
on makedocs
  repeat with i = 1 to 3
    put "doc" & i into f
    open file f
    write "{\rtf1\ansi " & char i of "ABC" & "one}" to file f
    close file f
  end repeat
end makedocs

-- The plain text of merged RTF, read back through a field.
function plainof r
  set the rtfText of field 1 to r
  return field 1
end plainof

--@ test separators
makedocs
rtfMerge "doc1" & return & "doc2" using "x,y,z" into r
put plainof(r) into x -- expect x: AonexBoney\r
rtfMerge "doc1" & return & "doc2" & return & "doc3" using "x,y" into r
put plainof(r) into x -- expect x: AonexBoney\rConey\r
rtfMerge "doc1" & return & return & "doc2" using empty into r
put plainof(r) into x -- expect x: Aone\rBone\r
rtfMerge "doc1" & return & "doc2" into r
put plainof(r) into x -- expect x: AoneBone\r

--@ test linefeeds
open file "lf"
write "{\rtf1\ansi one" & numToChar(10) & "two\par three}" to file "lf"
close file "lf"
rtfMerge "lf" into r
put numToChar(10) is in plainof(r) into x -- expect x: false

--@ test intofield
-- The field holds the merged text itself: a return only where a document
-- or a separator item brings one.
makedocs
rtfMerge "doc1" & return & "doc3" using "-" into field 1
put field 1 into x -- expect x: Aone-\rCone-\r
rtfMerge "doc1" & return & "doc2" into field 1
put field 1 into x -- expect x: AoneBone
rtfMerge "doc1" & return & "doc2" using "x,y,z" into field 1
put field 1 into x -- expect x: AonexBoney
rtfMerge "doc3" into field 1
put field 1 into x -- expect x: Cone
open file "par"
write "{\rtf1\ansi two\par lines\par}" to file "par"
close file "par"
rtfMerge "par" & return & "doc1" into field 1
put field 1 into x -- expect x: two\rlines\rAone
rtfMerge "doc1" & return & "par" into field 1
put field 1 into x -- expect x: Aonetwo\rlines\r

--@ test pictures
-- The pictures of the documents, attachments of an RTFD package and picture
-- groups of RTF, reach a field that takes objects as objects (each one
-- character, 1); a field that takes none keeps their text alone.
makedocs
rtfMerge "doc1" to rtfd file "pkg.rtfd"
export card from 0,0 to 8,6 to png file ":pkg.rtfd:red.png"
open file ":pkg.rtfd:TXT.rtf"
write "{\rtf1\mac A{{\NeXTGraphic red.png \width160 \height120}x}B\par}" to file ":pkg.rtfd:TXT.rtf"
close file ":pkg.rtfd:TXT.rtf"
set the allowObjects of field 1 to true
rtfMerge "pkg.rtfd" into field 1
put the number of chars of field 1 && charToNum(char 2 of field 1) into x -- expect x: 4 1
-- The merged RTF holds the picture as a picture group.
rtfMerge "pkg.rtfd" into r
put "{\pict" is in r into x -- expect x: true
open file "pict.rtf"
write r to file "pict.rtf"
close file "pict.rtf"
rtfMerge "pict.rtf" & return & "doc2" into field 1
put the number of chars of field 1 && charToNum(char 2 of field 1) into x -- expect x: 8 1
set the allowObjects of field 1 to false
rtfMerge "pkg.rtfd" & return & "pict.rtf" into field 1
put field 1 into x -- expect x: AB\rAB\r

--@ test intobutton
makedocs
put "keep" into field 1
rtfMerge "doc1" into button 1 -- expect error: 210

--@ test intomessagebox
makedocs
rtfMerge "doc2" & return & "doc1" using "+" into msg
put msg into x -- expect x: Bone+

--@ test tofile
makedocs
rtfMerge "doc1" & return & "doc2" using "," title "Joined" to file "out.rtf"
put the result into x -- expect x:
open file "out.rtf"
read from file "out.rtf" until end
close file "out.rtf"
put "\title Joined" is in it into x -- expect x: true
put plainof(it) into x -- expect x: AoneBone\r
rtfMerge "doc1" to rtfd file "pkg.rtfd"
rtfMerge "pkg.rtfd" & return & "doc2" into r
put plainof(r) into x -- expect x: Aone\rBone\r

--@ test missingdocument
makedocs
put "none" into r
rtfMerge "doc1" & return & "nosuch" into r -- expect error: 186

--@ test nodestination
rtfMerge "doc1" -- expect error: 7

--@ test wrongtype
rtfMerge "doc1" to pdf file "x" -- expect error: 2

--@ test typewithoutfile
rtfMerge "doc1" to rtf "x" -- expect error: 73

--@ test typeasvalue
makedocs
put "RTF" into t
rtfMerge "doc1" to t file "v.rtf"
put the result into x -- expect x:

--@ test extrawords
rtfMerge "doc1" into r now -- expect error: 19
