-- Whole field texts, the rulerInfo of a styled field and the styles of
-- parts, seen from scripts. The world is tests/support/objectworld.h: card 1
-- of window 1 holds button ID 5 "OK", field ID 6 "Log" (text "card text")
-- and graphic ID 8 "Line" (a rectangle).

--@ world objects

--@ test wholetext
set the text of char 1 to 4 of card field "Log" to "all of it"
put card field "Log" into x -- expect x: all of it
set the text of card field "Log" to none
put the length of card field "Log" into x -- expect x: 0
set the text of card button 1 to "x" -- expect error: 162

--@ test kindwithoutsource
set the text of card field "Log" to rtf "x" -- expect error: 73

--@ test rtftext
set the rtfText of card field "Log" to "{\rtf1 one {\b two}}"
put card field "Log" into x -- expect x: one two
put the textStyle of word 2 of card field "Log" into x -- expect x: bold

--@ test colourthroughrtf
-- A colour of the card's colour table comes back as its number through the
-- field's own RTF, and a colour of an RTF colour table that equals an entry
-- reads as that entry's number.
put "abcdefghi" into card field "Log"
set the textColor of char 1 to 3 of card field "Log" to 36
set the textColor of char 4 to 6 of card field "Log" to 1
set the textColor of char 7 to 9 of card field "Log" to 256
set the rtfText of card field "Log" to the rtfText of card field "Log"
put the textColor of char 1 to 3 of card field "Log" into x -- expect x: 36
put the textColor of char 4 to 6 of card field "Log" into x -- expect x: 1
put the textColor of char 7 to 9 of card field "Log" into x -- expect x: 256
set the rtfText of card field "Log" to "{\rtf1\ansi{\colortbl;\red255\green0\blue1;\red255\green0\blue0;}\cf1 Hi \cf2 Ho}"
put the textColor of word 1 of card field "Log" into x -- expect x: Unknown
put the textColor of word 2 of card field "Log" into x -- expect x: 36

--@ test rtfdataintoafieldthatwasopen
-- A field opened and closed again keeps its record; RTF given as data
-- leaves it one that holds the new text: read, opened and typed into.
select after text of card field "Log"
type "Q"
select empty
set the text of card field "Log" to rtf data "{\rtf1 {\b one} two}"
put card field "Log" into x -- expect x: one two
put the textStyle of word 1 of card field "Log" into x -- expect x: bold
put the textStyle of word 2 of card field "Log" into x -- expect x: plain
select after text of card field "Log"
type "Z"
select empty
put card field "Log" into x -- expect x: one twoZ
put the textStyle of char 1 to 3 of card field "Log" into x -- expect x: bold

--@ test linkwithoutobjects
-- A field that allows no objects keeps a hyperlink's visible text as text.
set the rtfText of card field "Log" to "{\rtf1\mac {\field{\*\fldinst HYPERLINK " & quote & "http://example.com" & quote & "}{\fldrslt click here}} and more}"
put card field "Log" into x -- expect x: click here and more
put the objects of card field "Log" into x -- expect x:

--@ test rulerlines
set the allowObjects of card field "Log" to true
put "textAlign = center" & return & "spaceAfter = 4" into settings
set the rulerInfo of card field "Log" to settings
put the textAlign of card field "Log" into x -- expect x: center
put the spaceAfter of card field "Log" into x -- expect x: 4
set leftIndent of card field "Log" to 12.9
put the leftIndent of card field "Log" into x -- expect x: 12
put "textAlign = middle" & return & "leftIndent = 40" into settings
set the rulerInfo of card field "Log" to settings -- expect error: 2

--@ test rulerwordsworkedout
-- A word value written as an expression is the text it works out to; one
-- that cannot be worked out names no word of the list, whatever its error.
set the allowObjects of card field "Log" to true
put "cen" into half
set the rulerInfo of card field "Log" to textAlign = half & "ter"
put the textAlign of card field "Log" into x -- expect x: center
put empty into errors
try
  set the rulerInfo of card field "Log" to textAlign = nosuch()
catch e
  put e & "," after errors
end try
try
  set the rulerInfo of card field "Log" to textAlign = char "x" of "abc"
catch e
  put e & "," after errors
end try
put errors into x -- expect x: 2,2,
put the textAlign of card field "Log" into x -- expect x: center

--@ test rulerwithoutobjects
set the leftIndent of card field "Log" to 3 -- expect error: 210

--@ test styles
set the style of card graphic "Line" to oval
put the style of card graphic "Line" into x -- expect x: oval
set the style of card button "OK" to "checkBox big"
put the style of card button "OK" into x -- expect x: checkBox
set the style of card field "Log" to scrolling
put the style of card field "Log" into x -- expect x: scrolling

--@ test htmlthroughpackage
set the text of card field "Log" to html data "<html><body><p>Hello <b>world</b></p></body></html>"
put card field "Log" into x -- expect x: Hello world\r
put the textStyle of word 2 of card field "Log" into x -- expect x: bold
open file "page.html"
write "<p>From <i>a file</i></p>" to file "page.html"
close file "page.html"
set the text of card field "Log" to file "page.html"
put card field "Log" into x -- expect x: From a file\r
put the textStyle of word 3 of card field "Log" into x -- expect x: italic

--@ test languages
set the rtfText of card field "Log" to "{\rtf1\mac {\lang1031 Hallo} {\lang2055 Welt} {\lang1136 ndi}}"
put the rtfText of card field "Log" into r
put "lang1031" is in r into x -- expect x: true
put "lang2055" is in r into x -- expect x: true
put "lang1136" is in r into x -- expect x: true

--@ test textengineflag
put the useTextEngine of card field "Log" into x -- expect x: true
put the textEngineUsed of card field "Log" into x -- expect x: true
set the useTextEngine of card field "Log" to false
put the useTextEngine of card field "Log" into x -- expect x: true
