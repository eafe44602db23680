-- rtfText: the styled text of a field as RTF, from its record on screen or
-- from one built for the moment. The world is tests/support/objectworld.h:
-- card 1 of window 1 holds button ID 5 "OK", field ID 6 "Log", button ID 7
-- and graphic ID 8 "Line".

--@ world objects

--@ test fieldtext
put "Hello" into field 1
put the rtfText of field 1 into r
put char 1 of r into x -- expect x: {
put offset("rtf1", r) into x -- expect x: 3
put "Hello}" is in r into x -- expect x: true
put the last char of r into x -- expect x: }
put rtfText in field 1 is r into x -- expect x: true

--@ test wholetextnotselection
put "one two" into field 1
select char 1 to 3 of field 1
put "one two" is in the rtfText of field 1 into x -- expect x: true

--@ test noneforbuttonsandcards
put the rtfText of button 1 into x -- expect x:
put the rtfText of card 1 into x -- expect x:

--@ test graphicwithouttext
put the rtfText of graphic 1 into x -- expect error: 81

--@ test needsof
put the rtfText into x -- expect error: 5

--@ test nosuchfield
put the rtfText of field 9 into x -- expect error: 11

--@ test tabwidth
-- The tab width of the record is the document's: its "deftab" and its
-- twenty stops, read back from "deftab".
set the allowTabs of card field "Log" to true
set the tabSize of card field "Log" to 28
put "a" into card field "Log"
select text of card field "Log"
put the rtfText of card field "Log" into r
put "\deftab560" & numToChar(10) is in r into x -- expect x: true
put "\tx560\tx1120\tx1680" is in r into x -- expect x: true
put "\tx11200 a}" is in r into x -- expect x: true
open file "tabs"
write "{\rtf1\deftab360 a}" to file "tabs"
close file "tabs"
rtfMerge "tabs" into r
put "\deftab360" & numToChar(10) is in r into x -- expect x: true
put "\tx360\tx720\tx1080" is in r into x -- expect x: true
