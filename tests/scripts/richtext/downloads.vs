-- A field's text from a file given as a URL: the content arrives in blocks,
-- RTF is decoded as it comes by the streaming decoder (plain text with
-- classic style runs), other content goes on as a file of its kind would.
-- Only this machine's files can be had. The world is
-- tests/support/objectworld.h: card field "Log" of card 1 of window 1.

--@ world objects

--@ script card
-- Writes the text into the file of that name beside the project and
-- answers the file's URL.
function urlwith leaf, bytes
  open file leaf
  write bytes to file leaf
  close file leaf
  put the long name of this project into p
  set the itemDelimiter to quote
  put item 2 of p into p
  set the itemDelimiter to "/"
  delete last item of p
  return "file://" & p & "/" & leaf
end urlwith

--@ test rtfdecoded
put urlwith("d.rtf", "{\rtf1\mac {\b bold} and {\i italic}\par x\'e9}") into u
set the text of card field "Log" to file u
put card field "Log" into x
delete last char of x -- expect x: bold and italic\rx
put charToNum(last char of card field "Log") into x -- expect x: 233
put the textStyle of word 1 of card field "Log" into x -- expect x: bold
put the textStyle of word 3 of card field "Log" into x -- expect x: italic

--@ test lineendsendcontrolwords
-- A line end adds no text, but ends a control word as a space would.
put "{\rtf1 a\par" & numToChar(10) & "b\b" & numToChar(13) & numToChar(10) & "c\b0" & numToChar(10) & " d}" into t
set the text of card field "Log" to file urlwith("l.rtf", t)
put card field "Log" into x -- expect x: a\rbc d
put the textStyle of char 4 of card field "Log" into y -- expect y: bold
put the textStyle of char 6 of card field "Log" into z -- expect z: plain

--@ test otherkinds
put urlwith("d.txt", "one" & numToChar(10) & "two") into u
set the text of card field "Log" to file u
put card field "Log" into x -- expect x: one\rtwo
put urlwith("d.html", "<p>Hi <b>there</b></p>") into u
set the text of card field "Log" to file u
put card field "Log" into x -- expect x: Hi there\r
put urlwith("e.rtf", "{\rtf1 raw}") into u
set the text of card field "Log" to text file u
put card field "Log" into x -- expect x: {\\rtf1 raw}

--@ test missing
set the text of card field "Log" to file (urlwith("d.rtf", "x") & "-not-there") -- expect error: 186

--@ test elsewhere
set the text of card field "Log" to file "http://localhost/d.rtf" -- expect error: 186
