-- show and hide: parts moved to a point, windows, the menu bar, the message
-- box, help, grouped text, flipping through cards, and their errors. Every
-- part of the world is 80 by 20 at 0,0.

--@ world objects


--@ test parts
show card button "OK" at 100,100
move card button "OK" relative 0,0 into x -- expect x: 100,100
hide card button "OK"
show card button "OK"
hide card graphic "Line"
show card graphic "Line" at 40,10
move card graphic "Line" relative 0,0 into y -- expect y: 40,10
hide card field "Log"
show card field "Log"

--@ test otherforms
show selected
show groups
hide groups
show menuBar
hide menuBar
show message box
hide message
show msg at 100,100
hide the message window
show movie controllers
hide controllers
hide help
hide balloon
show 0 cards
show 2 cards
show all cards
put 1 into n
show n + 1 cards
put "done" into x -- expect x: done

--@ test windows
open window 2
hide window 2
show window 2
show window 2 at 300,200
put "done" into x -- expect x: done

--@ test hidewindowwords
open window 2
hide window 2 now -- expect error: 59

--@ test showwindowwords
open window 2
show window 2 now -- expect error: 19

--@ test closedwindow
show window 3 -- expect error: 61

--@ test showhelp
show help -- expect error: 82

--@ test showballoon
show balloon -- expect error: 82

--@ test hidehelpwords
hide help now -- expect error: 19

--@ test menubarwords
show menuBar now -- expect error: 19

--@ test messagewords
hide message box now -- expect error: 19

--@ test notpartorwindow
show card 1 -- expect error: 2

--@ test partwords
hide card button "OK" now -- expect error: 19

--@ test countwithoutcards
show 2 + 2 windows cards -- expect error: 2

--@ test extensions
open file "shown.txt"
close file "shown.txt"
hide the extension of file "shown.txt"
show extension of "shown.txt"
hide extension in file "shown.txt"
put the result into x -- expect x: 

--@ test extensionwithoutof
hide the extension file "shown.txt" -- expect error: 5

--@ test extensionwords
open file "shown.txt"
close file "shown.txt"
show the extension of file "shown.txt" now -- expect error: 19

--@ test extensionofnothing
show the extension of file "nothing.txt" -- expect error: 227
