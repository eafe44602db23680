-- Property access: optional "the" for object properties, the statement
-- forms of "set" and their errors, identity of objects, and user
-- properties. The world is tests/support/objectworld.h: card 1 of window 1
-- holds button ID 5 "OK", field ID 6 "Log", button ID 7 and graphic ID 8
-- "Line".

--@ world objects
-- Redrawing a renamed button.

--@ test optionalthe
put name of button 1 into x -- expect x: card button "OK"
put the name of button 1 into x -- expect x: card button "OK"
set name of button 1 to "Yes"
put the short name of button 1 into x -- expect x: Yes
set the name of button 1 to "No"
put short name of button 1 into x -- expect x: No

--@ test keywordvalues
-- A part word refused alone as an operand still names a keyword as the
-- value of a setter whose values are keywords: the style "shadow", the text
-- style "shadow" (a rectangle field with a shadow); in an expression it is
-- read as a property.
set the style of card field "Log" to shadow
put the style of card field "Log" && the shadow of card field "Log" into x -- expect x: rectangle 2
set the textStyle of card field "Log" to shadow, bold
put the textStyle of card field "Log" into x -- expect x: bold,shadow
set the textStyle to shadow
put the textStyle into x -- expect x: shadow
set the textStyle to plain
set the style of card field "Log" to shadow & "" -- expect error: 55

--@ test cantsetnumber
set the number of card 2 to 5 -- expect error: 65

--@ test cantsetsize
set the size of button 1 to 4 -- expect error: 65

--@ test cantsetnameform
set the long name of button 1 to "x" -- expect error: 65

--@ test cantsetkind
set the kind of button 1 to "x" -- expect error: 43

--@ test cantsetproperties
set the properties of card 1 to "x" -- expect error: 43

--@ test nameneedsof
set the name to "x" -- expect error: 5

--@ test noto
set the name of button 1 "x" -- expect error: 7

--@ test extrawords
try
  set the name of button 1 to x y
catch e
end try
put e into x -- expect x: 19
put the short name of button 1 into x -- expect x: OK

--@ test neverread
put the listSortColumn of field 1 into x -- expect error: 43

--@ test neverset
set the dotted of button 1 to true -- expect error: 43

--@ test getterwithoutobject
put the name button 1 into x -- expect error: 5

--@ test ids
put the id of button 1 into x -- expect x: 5
put the id of card 1 into x -- expect x: card ID 300
put the short id of card 1 into x -- expect x: 300
put the id of background 1 into x -- expect x: 200
put the long id of button 1 into y
put y ends with "of card ID 300 of window ID 100 of project" into x
put the id of window 1 into x -- expect x: window ID 100

--@ test kinds
put the kind of button 1 into x -- expect x: button
put the kind of field 1 into x -- expect x: field
put the kind of graphic 1 into x -- expect x: graphic
put the kind of card 2 into x -- expect x: card
put the kind of background 1 into x -- expect x: background
put the kind of window 1 into x -- expect x: window
put the kind of menu 1 into x -- expect x: menu
put the kind of item 1 of menu 1 into x -- expect x: item
put the kind of this project into x -- expect x: project

--@ test renames
set the name of card 2 to "Second"
put the id of card "second" into x -- expect x: card ID 301
put the name of card 2 into x -- expect x: card "Second"
set the name of background id 201 to "B"
put the id of background "b" into x -- expect x: 201
set the name of window 2 to "Other"
put the id of window "other" into x -- expect x: window ID 101
set the name of menu "Edit" to "Change"
put the name of menu 2 into x -- expect x: menu "Change"
set the name of item 1 of menu 1 to "Make"
put the name of item 1 of menu 1 into x -- expect x: item "Make"
set the name of button id 7 to empty
put the name of button id 7 into x -- expect x: card button ID 7

--@ test renameproject
set the name of this project to "x" -- expect error: 65

--@ test nouserproperty
put the myProp of button 1 into x -- expect error: 68

--@ test nouserpropertyset
set the myProp of button 1 to 5 -- expect error: 68

--@ test hiddenuserproperty
put the __fontTable of field 1 into x -- expect error: 68

--@ test userpropertyinvariable
put "color" into p
try
  put the p of card 1 into x
catch e
end try
put e into x -- expect x: 68

--@ test userpropertynamedbyvariable
-- A variable names the property by its value, for reading and setting; a
-- word that is no variable is the name itself.
define "shade" of me
put "shade" into v
set the v of me to 3
put the v of me into x -- expect x: 3
put the shade of me into y -- expect y: 3
set the shade of me to 4
put the v of me into z -- expect z: 4
put the customProperties of me into w -- expect w: shade

--@ test userpropertylisting
put the userProperties of button 1 into x -- expect x:
put the customProps of this project into x -- expect x:

--@ test scripts
put the script of card 2 into x -- expect x:
set the script of card 2 to "on mouseUp" & return & "end mouseUp"
put line 1 of the script of card 2 into x -- expect x: on mouseUp
put the script of card 2 into x -- expect x: on mouseUp\rend mouseUp
set the script of button 2 to "on hello" & return & "end hello"
put the script of button 2 into x -- expect x: on hello\rend hello
set the script of button 2 to empty
put the script of button 2 into x -- expect x:

--@ test idinuse
set the id of button 2 to 5
put the short id of button 2 into x -- expect x: 7
set the id of button 2 to 77
put the short id of button 2 into x -- expect x: 77

--@ test cardids
set the id of card 2 to 300
put the id of card 2 into x -- expect x: card ID 301
set the id of card 2 to 3000
put the id of card 2 into x -- expect x: card ID 3000
set the id of card 1 to 999
put the id of this card into x -- expect x: card ID 999
put the id of card 1 into x -- expect x: card ID 999

--@ test backgroundids
set the id of background 1 to 201
put the id of background 1 into x -- expect x: 200
set the id of background 1 to 250
put the id of this background into x -- expect x: 250
put the short name of background id 250 into x -- expect x: A

--@ test setidofwindow
set the id of window 1 to 5 -- expect error: 65

--@ test commandkeys
put the cmdChar of item 1 of menu 1 into x -- expect x:
set the cmdChar of item 1 of menu 1 to "Quit"
put the commandChar of item 1 of menu 1 into x -- expect x: Q
set the cmdChar of item 1 of menu 1 to empty
put the cmdChar of item 1 of menu 1 into x -- expect x:
set the cmdModifiers of item 2 of menu 1 to optionKey, shiftKey
put the cmdModifiers of item 2 of menu 1 into x -- expect x: shiftKey,optionKey
set the commandModifiers of item 2 of menu 1 to controlKey
put the cmdModifiers of item 2 of menu 1 into x -- expect x: controlKey
set the cmdModifiers of item 2 of menu 1 to none
put the cmdModifiers of item 2 of menu 1 into x -- expect x:
set the cmdModifiers of item 2 of menu 1 to shiftKey, optionKey, controlKey, bogus
put the cmdModifiers of item 2 of menu 1 into x -- expect x: shiftKey,optionKey,controlKey
try
  set the cmdModifiers of item 2 of menu 1 to commandKey
catch e
end try
put e into x -- expect x: 2
put the cmdModifiers of item 2 of menu 1 into x -- expect x: shiftKey,optionKey,controlKey

--@ test commandkeyofmenu
put the cmdChar of menu 2 into x -- expect error: 2

--@ test commandkeysrestricted
set the plugin to true
try
  set the cmdChar of item 1 of menu 1 to "Q"
catch e
end try
put e into x -- expect x: 177
put the cmdChar of item 1 of menu 1 into x -- expect x:
set the plugin to false
set the cmdChar of item 1 of menu 1 to "Q"
put the cmdChar of item 1 of menu 1 into x -- expect x: Q

--@ test itemlisting
set the cmdModifiers of item 2 of menu 1 to controlKey, shiftKey
set the cmdChar of item 2 of menu 1 to "O"
put the properties of item 2 of menu 1 into x -- expect x: checkMark,false\rcommandChar,O\rcommandModifiers,shiftKey,controlKey\rdisabled,false\rdivideLine,false\rid,2\rname,Open\rnumber,2\rtextStyle,plain\r
-- Without a command key the command character is a NUL.
put the props of item 1 of menu 1 into x
put line 2 of x is "commandChar," & numToChar(0) into y -- expect y: true
put line 1 of x & return & line 3 to 10 of x into y -- expect y: checkMark,false\rcommandModifiers,\rdisabled,false\rdivideLine,false\rid,1\rname,New\rnumber,1\rtextStyle,plain\r

--@ test restrictedrefusals
-- Each refusal of restricted mode, then the same statements with the mode off.
put empty into refused
set the plugin to true
put 0 into e
try
  set the editMenus to true
catch e
end try
put e & "," after refused
put 0 into e
try
  set the editScripts to true
catch e
end try
put e & "," after refused
put 0 into e
try
  put the hasTextToSpeechMgr into y
catch e
end try
put e & "," after refused
put 0 into e
try
  put the hasSpeechRecogMgr into y
catch e
end try
put e & "," after refused
put 0 into e
try
  put the serialControl into y
catch e
end try
put e & "," after refused
put 0 into e
try
  set the serialControl to 9600
catch e
end try
put e & "," after refused
put 0 into e
try
  put the transitionLoc into y
catch e
end try
put e & "," after refused
put 0 into e
try
  set the transitionLoc to 1,2
catch e
end try
put e & "," after refused
put 0 into e
try
  set the cmdChar of item 1 of menu 1 to "q"
catch e
end try
put e & "," after refused
put 0 into e
try
  set the cmdModifiers of item 1 of menu 1 to shiftKey
catch e
end try
put e & "," after refused
put 0 into e
try
  put the rect of window 1 into y
catch e
end try
put e & "," after refused
put 0 into e
try
  set the topLeft of window 1 to 1,1
catch e
end try
put e & "," after refused
put refused into x -- expect x: 177,177,177,177,177,177,177,177,177,177,177,177,
set the plugin to false
put empty into refused
put 0 into e
try
  set the editMenus to true
catch e
end try
put e & "," after refused
put 0 into e
try
  set the editScripts to true
catch e
end try
put e & "," after refused
put 0 into e
try
  put the hasTextToSpeechMgr into y
catch e
end try
put e & "," after refused
put 0 into e
try
  put the serialControl into y
catch e
end try
put e & "," after refused
put 0 into e
try
  set the serialControl to 38400
catch e
end try
put e & "," after refused
put 0 into e
try
  put the transitionLoc into y
catch e
end try
put e & "," after refused
put 0 into e
try
  set the cmdChar of item 1 of menu 1 to empty
catch e
end try
put e & "," after refused
put 0 into e
try
  set the cmdModifiers of item 1 of menu 1 to none
catch e
end try
put e & "," after refused
put 0 into e
try
  put the rect of window 1 into y
catch e
end try
put e & "," after refused
put refused into x -- expect x: 0,0,0,0,0,0,0,0,0,

--@ test chunkofmissingfield
-- A chunk reference that fails gives back what it took, once.
put the name of item 1 of field 300 into x -- expect error: 11

--@ test contents
-- The contents of an object is text of its own, apart from a field's text.
put the contents of card 1 into x -- expect x:
set the contents of card 1 to "hello" & return & "world"
put the contents of card 1 into x -- expect x: hello\rworld
set the contents of card 1 to empty
put the contents of card 1 into x -- expect x:
set the contents of card field 1 to "own"
put the contents of card field 1 into x -- expect x: own
put card field 1 into x -- expect x: card text
set the contents of button "OK" to 12
put the contents of button "OK" + 1 into x -- expect x: 13
set the contents of this project to "p"
set the contents of window 1 to "w"
set the contents of bg 1 to "b"
set the contents of menu 1 to "m"
set the contents of item 1 of menu 1 to "i"
put the contents of this project & the contents of window 1 & the contents of bg 1 & the contents of menu 1 & the contents of item 1 of menu 1 into x -- expect x: pwbmi
put the contents of card 2 into x -- expect x:

--@ test contentsneedsof
put the contents into x -- expect error: 5
