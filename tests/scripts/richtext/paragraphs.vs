-- Paragraph settings of part of a field that is not open: set, read back,
-- kept when the field's text is unpacked again, and carried through RTF.
-- The world is tests/support/objectworld.h: card 1 of window 1 holds field
-- ID 6 "Log", a rectangle field without objects.

--@ world objects

--@ script button
-- A path in the test's folder, beside the project file.
function here f
  put the long name of this project into p
  set the itemDelimiter to quote
  put item 2 of p into p
  set the itemDelimiter to "/"
  put f into the last item of p
  return p
end here

function aligns
  repeat with i = 1 to 3
    put the textAlign of line i of card field "Log" into item i of s
  end repeat
  return s
end aligns

--@ test closedfieldlines
put "one" & return & "two" & return & "three" into card field "Log"
set the textAlign of line 2 of card field "Log" to center
put aligns() into a -- expect a: left,center,left
set the textAlign of line 1 of card field "Log" to right
put aligns() into b -- expect b: right,center,left
-- Opened, the field shows what it keeps.
select text of card field "Log"
put aligns() into c -- expect c: right,center,left
select empty
put aligns() into d -- expect d: right,center,left

--@ test rtfparagraphs
set the rtfText of card field "Log" to "{\rtf1\qc one\par\pard\qr two\par\pard three}"
put aligns() into a -- expect a: center,right,left

--@ test rtfindentsandspacing
set the rtfText of card field "Log" to "{\rtf1\li720\fi-360\sl480\slmult1 one\par\pard two}"
put the rtfText of card field "Log" into r
put "\li720\fi-360\sl480\slmult1" is in r into a -- expect a: true
put offset("\pard", r) < offset("two", r) into b -- expect b: true
set the rtfText of card field "Log" to r
put the rtfText of card field "Log" is r into c -- expect c: true

--@ test exportedrtf
-- An exported document ends with a paragraph mark, like any RTF file the
-- player writes: text without a last return reads back with one.
put "one" & return & "two" into card field "Log"
export text of card field "Log" to rtf file here("a.rtf")
open file here("a.rtf")
read from file here("a.rtf") until eof
close file here("a.rtf")
put "two\par}}" is in it into a -- expect a: true
set the text of card field "Log" to rtf file here("a.rtf")
put card field "Log" into b -- expect b: one\rtwo\r
put "one" & return & "two" & return into card field "Log"
export text of card field "Log" to rtf file here("b.rtf")
set the text of card field "Log" to rtf file here("b.rtf")
put card field "Log" into c -- expect c: one\rtwo\r
