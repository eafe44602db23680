-- choose with its "toolChange" message, notify, history, start and stop
-- listening.

--@ world objects


--@ script card
on toolChange oldtool, newtool
  global got, keep
  put oldtool & "/" & newtool into got
  if keep then exit to velmora
end toolChange

--@ test choosing
global got, keep
put false into keep
choose pointer tool
put got into a -- expect a: browse tool/pointer tool
put true into keep
choose field tool
put got into b -- expect b: pointer tool/field tool
put false into keep
choose draw rectangle tool
put got into c -- expect c: pointer tool/draw rectangle tool
lock messages
choose button tool
unlock messages
put got into d -- expect d: pointer tool/draw rectangle tool
choose Browse Tool
put got into e -- expect e: button tool/browse tool

--@ test choosetoolwords
-- The tool words of every class: a class word and a tool word, three words
-- for a regular polygon, a paint tool without its class word.
global keep
put false into keep
choose btn checkBox tool
put the tool into a -- expect a: button checkbox tool
choose button radioButton tool
put the tool into b -- expect b: button radiobutton tool
choose paint oval tool
put the tool into c -- expect c: oval tool
choose paint regular poly tool
put the tool into d -- expect d: regular polygon tool
choose regular polygon tool
put the tool into e -- expect e: regular polygon tool
choose fld scrollingList tool
put the tool into f -- expect f: field scrollingList tool
choose paint text tool
put the tool into g -- expect g: paint text tool
choose field bogus tool -- expect error: 2

--@ test headerandbrowsertools
-- The header and browser button tools, chosen by their words, make their
-- buttons by a drag: the browser tool a rectangle button.
global keep
put false into keep
choose button listHeader tool
put the tool into a -- expect a: button listheader tool
drag from 10,100 to 110,120
put the style of last card button && the rect of last card button into b -- expect b: listHeader 10,100,110,120
choose btn windowHeader tool
put the tool into c -- expect c: button windowheader tool
drag from 10,130 to 110,150
put the style of last card button into d -- expect d: windowHeader
choose control browser tool
put the tool into e -- expect e: button browser tool
put the number of card buttons into n
drag from 10,160 to 110,200
put the style of last card button && the number of card buttons - n into f -- expect f: rectangle 1

--@ test choosewrongclass
choose btn oval tool -- expect error: 2

--@ test choosenotool
choose brush -- expect error: 2

--@ test choosewordsafter
choose brush tool now -- expect error: 2

--@ test choosenosuchtool
choose magic wand tool -- expect error: 2

--@ test notifying
notify
notify wait
notify 5 seconds
notify 10 ticks
notify wait 2 secs
put "done" into x -- expect x: done

--@ test notifywords
notify 5 seconds now -- expect error: 19

--@ test historyandlistening
history
history on
history enable
start listening
stop listening
put "done" into x -- expect x: done

--@ test startother
start talking -- expect error: 2

--@ test flushing
flush card button 1
flush card graphic "Line"
flush this card
flush this background
flush this window
put "done" into x -- expect x: done

--@ test flushproject
flush this project -- expect error: 2

--@ test flushnopart
flush card button 99 -- expect error: 11

--@ test erroralert
set lockErrorDialogs to true
scriptError 70000
scriptError -5
put "done" into x -- expect x: done

--@ test erroralertwords
scriptError 5 now -- expect error: 19

--@ test erroralertnumber
scriptError "five" -- expect error: 13
