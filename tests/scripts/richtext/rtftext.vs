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

--@ test attachmentendings
-- A package whose attachments are pictures of the card: an attachment
-- becomes a picture by the ending of its name as the document writes it
-- (one in capitals is none); inside a link the ending's case does not matter.
open file "one"
write "{\rtf1\ansi one}" to file "one"
close file "one"
rtfMerge "one" to rtfd file "pkg.rtfd"
export card from 0,0 to 20,10 to tiff file ":pkg.rtfd:shot.tiff"
export card from 0,0 to 20,10 to png file ":pkg.rtfd:pic.png"
put "{\rtf1 1{{\NeXTGraphic shot.tiff \width400\height200}" & numToChar(172) & "}" into doc
put "2{{\NeXTGraphic Shot.TIFF \width400\height200}" & numToChar(172) & "}" after doc
put "3{{\NeXTGraphic SHOT.tiff \width400\height200}" & numToChar(172) & "}" after doc
put "4{\field{\*\fldinst{HYPERLINK " & quote & "x" & quote & "}}{\fldrslt{{\NeXTGraphic PIC.PNG \width400\height200}" & numToChar(172) & "}}}5}" after doc
open file ":pkg.rtfd:TXT.rtf"
write doc to file ":pkg.rtfd:TXT.rtf"
close file ":pkg.rtfd:TXT.rtf"
set the allowObjects of field 1 to true
set the text of field 1 to rtfd file "pkg.rtfd"
put the number of chars of field 1 into x -- expect x: 8
put the number of lines of the objects of field 1 into x -- expect x: 3
set the itemDelimiter to tab
put item 1 of line 1 of the objects of field 1 into x -- expect x: PICT
put item 1 of line 2 of the objects of field 1 into x -- expect x: PICT
-- the link shows the image by its file name
put item 1 of line 3 of the objects of field 1 & "," & item 4 of line 3 of the objects of field 1 into x -- expect x: HLnk,pic.png

--@ test attachmentswithoutobjects
-- A package's picture and an HTML page's image from a file: a field that
-- allows no objects takes the text alone, without the placeholder character
-- of the picture; one that allows objects shows the picture.
open file "one"
write "{\rtf1\ansi one}" to file "one"
close file "one"
rtfMerge "one" to rtfd file "pkg.rtfd"
export card from 0,0 to 20,10 to png file ":pkg.rtfd:pic.png"
open file ":pkg.rtfd:TXT.rtf"
write "{\rtf1\ansi Pic: {{\NeXTGraphic pic.png \width800 \height600}\'ac} end}" to file ":pkg.rtfd:TXT.rtf"
close file ":pkg.rtfd:TXT.rtf"
put the long name of this project into p
set the itemDelimiter to quote
put item 2 of p into p
set the itemDelimiter to "/"
delete last item of p
open file "pic.html"
write "<p>Pic: <img src=" & quote & "file://" & p & "/pkg.rtfd/pic.png" & quote & "> end</p>" to file "pic.html"
close file "pic.html"
set the itemDelimiter to tab
set the text of field 1 to file "pkg.rtfd"
put field 1 into x -- expect x: Pic:  end
put the objects of field 1 into x -- expect x:
set the text of field 1 to file "pic.html"
put field 1 into x -- expect x: Pic:  end\r
put the objects of field 1 into x -- expect x:
set the allowObjects of field 1 to true
set the text of field 1 to file "pkg.rtfd"
put the number of chars of field 1 into x -- expect x: 10
put item 1 of the objects of field 1 into x -- expect x: PICT
set the text of field 1 to file "pic.html"
put item 1 of the objects of field 1 into x -- expect x: PICT

--@ test nextstepcharsets
-- NeXTSTEP text in a Central European (238, 186) or Cyrillic (204) font:
-- each byte becomes the character the font's encoding has for it, "?"
-- only where it has none (no superscript one, no A with diaeresis).
put "{\rtf1\next{\fonttbl{\f0\fcharset238 Times;}{\f1\fcharset204 Times;}{\f2\fcharset186 Times;}}" into d
put "\f0 \'85\'80\'e8\'c0\f1 \'85\'80\'a7\f2 \'dd}" after d
set the rtfText of card field "Log" to d
repeat with i = 1 to the number of chars of card field "Log"
  put charToNum(char i of card field "Log") into item i of codes
end repeat
put codes into x -- expect x: 128,202,252,63,63,202,164,142

--@ test unkeptlanguage
-- A language the player does not keep (Tamazight) leaves its text with no
-- language, never with the language of the text before it.
set the rtfText of card field "Log" to "{\rtf1 Z{\lang1052 A}{\lang1119 B}{\lang2055 C}}"
put the rtfText of card field "Log" into r
put "\lang2055" is in r and "lang1119" is not in r into a -- expect a: true
put char offset("\lang1052", r) to length(r) of r into s
put char offset(" ", s) + 1 to offset("}", s) - 1 of s into b -- expect b: A
