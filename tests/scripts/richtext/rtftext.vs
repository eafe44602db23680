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
