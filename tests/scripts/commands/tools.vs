-- choose with its "toolChange" message, notify, history, start and stop
-- listening.

--@ world objects

--@ standins notify, comsend

--@ script card
on toolChange oldtool, newtool
  global got, keep
  put oldtool & "/" & newtool into got
  if keep then exit to velmora
end toolChange

--@ test choosing
--@ standins IsMetalWindow
--@ standins SetAllowObjectsFlag, SetFieldMargins
--@ standins WEInstallScrollCallbackHook, fieldbarwidth, ldestview
--@ standins putdownbmap, putdownfield, putdowngraph, weconfigure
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

--@ test choosenotool
--@ standins currentscrap, hiliteone, killall, readesk, topwindow
choose brush -- expect error: 2

--@ test choosewordsafter
--@ standins currentscrap, hiliteone, topwindow
choose brush tool now -- expect error: 2

--@ test choosenosuchtool
--@ standins currentscrap, hiliteone, topwindow
choose magic wand tool -- expect error: 2

--@ test notifying
--@ standins notify
notify
notify wait
notify 5 seconds
notify 10 ticks
notify wait 2 secs
put "done" into x -- expect x: done

--@ test notifywords
--@ standins currentscrap, hiliteone, topwindow
notify 5 seconds now -- expect error: 19

--@ test historyandlistening
--@ standins comlisten
history
history on
history enable
start listening
stop listening
put "done" into x -- expect x: done

--@ test startother
--@ standins currentscrap, hiliteone, topwindow
start talking -- expect error: 2

--@ test flushing
--@ standins IsMetalWindow, SetAllowObjectsFlag, SetFieldMargins
--@ standins WEInstallScrollCallbackHook, fieldbarwidth, ldestview, weconfigure
flush card button 1
flush card graphic "Line"
flush this card
flush this background
flush this window
put "done" into x -- expect x: done

--@ test flushproject
--@ standins currentscrap, hiliteone, topwindow
flush this project -- expect error: 2

--@ test flushnopart
--@ standins currentscrap, hiliteone, topwindow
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
