-- go, help, open, setWindow and reset in the project world: the one-word
-- destinations, a destination held in a value, a project by its quoted
-- name, the open forms and their errors.

--@ world objects


--@ test gooneword
go next
put the id of this card into a -- expect a: card ID 301
go next card
go prev
put the id of this card into b -- expect b: card ID 301
go last card
put the id of this card into c -- expect c: card ID 303
go first
go third card
put the short name of this card into d -- expect d: Third
go this card
go back
put the short name of this card into e -- expect e: Intro
go forth
put the short name of this card into f -- expect f: Third
go to card "Intro"
put the short name of this card into g -- expect g: Intro

--@ test goheld
put "card 3" into x
go x
put the short name of this card into a -- expect a: Third
put "last card of window 2" into x
go to x
put the id of this window into b -- expect b: window ID 101

--@ test goheldextra
put "card 3" into x
go x y -- expect error: 19

--@ test goheldleftover
put "card 3 now" into x
go x -- expect error: 19

--@ test gonextextra
go next card now -- expect error: 19

--@ test gostringextra
go "Other.vl45" card -- expect error: 19

--@ test goproject
go "Other.vl45"
put the id of this card into a -- expect a: card ID 300
put the short name of this project into b -- expect b: Other.vl45

--@ test gonocard
go to card 9 -- expect error: 51

--@ test setwindowforms
open window 2
setWindow window 1
put the short name of this window into a -- expect a: Tools
setWindow window 1
put the short name of this window into b -- expect b: Tools
setWindow window 2
put the id of this window into c -- expect c: window ID 101

--@ test setwindowclosed
setWindow window 3 -- expect error: 61

--@ test setwindowcard
setWindow card 1 -- expect error: 2

--@ test setwindowextra
setWindow window 1 now -- expect error: 19

--@ test resetforms
reset paint
reset dblClickTime
reset doubleClickTime
put "ok" into x -- expect x: ok

--@ test resetother
reset cards -- expect error: 2

--@ test resetextra
reset paint now -- expect error: 19

--@ test openwindows
open window 3
put the short name of this window into a -- expect a: Third
open invisible window 2
put the number of lines of the windows into b -- expect b: 3
open step
put "ok" into c -- expect c: ok

--@ test openmedia
open film "f"
put the result into r -- expect r: No such resource.
open sound "s"
put the result into r -- expect r: No such resource.
open movie "m"
close movie
open file "x"
open pics "p"
open pageSetup
open printing
open printing without dialog
put "ok" into x -- expect x: ok

--@ test openprintjobs
open print job "Report" to preview without dialog dialogs
close print job
open print job to file "/nonexistent-folder/out.pdf" without dialogs or progress
close print job
put word 1 to 2 of the result into r -- expect r: Printing error

--@ test printjobtwice
open print job to preview
open print job to preview -- expect error: 223

--@ test printnojob
open print "x" -- expect error: 2

--@ test printemptyfile
open print job to file empty -- expect error: 2

--@ test printnowhere
open print job to printer -- expect error: 2

--@ test printorfirst
open print job without or dialog -- expect error: 2

--@ test printbadoption
open print job without dialog cursor -- expect error: 19

--@ test printafterdestination
open print job to preview now -- expect error: 2

--@ test restrictedopen
set the plugin to true
open movie "m" -- expect error: 175

--@ test restrictedprint
set the plugin to true
open print job -- expect error: 175

--@ test restrictedinvisible
set the plugin to true
open invisible window 2
put the number of lines of the windows into b -- expect b: 2

--@ test restrictedhelp
set the plugin to true
help -- expect error: 175

--@ test restrictedsetwindow
set the plugin to true
setWindow window 1 -- expect error: 175

--@ test gobackcard
go to card 3
go to card 2
go back card
put the id of this card into a -- expect a: card ID 302

--@ test gonoproject
-- A project that cannot be found is given up as the user's cancel.
go "Nothing.vl45"
put the result into a -- expect a: Cancel
put the id of this card into b -- expect b: card ID 300

--@ test opennoproject
open "Nothing.vl45" -- expect error: 62

--@ test helpproject
-- "help" names the project of that name, which this world lacks.
help -- expect error: 62
