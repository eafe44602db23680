-- The global properties: read with "the" only, their clamps and odd cases,
-- and the structured values (delimiters, serial settings, ignored keys).

-- An error that ends a test goes through the error report.

--@ test flags
put the allowPalettes into x -- expect x: true
set the allowPalettes to false
put the allowPalettes into x -- expect x: false
set allowPalettes to "TRUE"
put the allowPalettes into x -- expect x: true
set the multiEffect to true
put the multiEffect into x -- expect x: false
put the helpBalloons into x -- expect x: false
put the language into x -- expect x: English
set the allowPalettes to 1 -- expect error: 15

--@ test paintdefaults
-- The defaults the paint and draw tools start with: brush 1, pattern 12
-- (solid), pen black on white, fill white on black; arrows go between cards.
put the brush into x -- expect x: 1
put the fillPat into x -- expect x: 12
put the penPat into x -- expect x: 12
put the penFore && the penBack into x -- expect x: 256 1
put the fillFore && the fillBack into x -- expect x: 1 256
put the textArrows into x -- expect x: false

--@ test needsthe
-- A word that "the" reads without an object (a setting of the player, a
-- part or text word with a player-wide default, a word of the current
-- window) is refused with 55 when written alone or with "of"; so is any
-- other part or text word written alone. Location, flag and identity
-- words written alone stay words, as the values of setters, and so does
-- a word that is no property.
function bare w
  try
    do "put" && w && "into v"
  catch e
    return e
  end try
  return v
end bare
put bare("allowPalettes") && bare("(lineSize)") && bare("textStyle") && bare("lockScreen") into x -- expect x: 55 55 55 55
put bare("allowPalettes & 1") && bare("allowPalettes of card 1") into x -- expect x: 55 55
put bare("ink") && bare("shadow") && bare("roundWidth") && bare("icon") && bare("textColor") into x -- expect x: 55 55 55 55 55
put bare("ink & 1") && bare("(shadow)") && bare("1 + roundWidth") into x -- expect x: 55 55 55
put bare("right") && bare("rect") && bare("visible") && bare("center") && bare("name") && bare("hello") into x -- expect x: right rect visible center name hello

--@ test getword
-- "get word" reads a global property as "the word" does.
get allowPalettes
put it into x -- expect x: true
get lineSize
put it into x -- expect x: 1
get textStyle
put it into x -- expect x: plain

--@ test readonly
set the colorWorld to false -- expect error: 65

--@ test language
set the language to "French" -- expect error: 65

--@ test nosuchglobal
set the tracerTextSize to 10 -- expect error: 43

--@ test notext
set the dragObject to "x" -- expect error: 43

--@ test noto
set the allowPalettes true -- expect error: 7

--@ test extrawords
set the allowPalettes to true false -- expect error: 19

--@ test numbers
set the brush to 0
put the brush into x -- expect x: 1
set the brush to 99
put the brush into x -- expect x: 40
set the pictCache to 0
put the pictCache into x -- expect x: 1
set the scriptCache to 100
put the scriptCache into x -- expect x: 31
set the objectCache to 5
put the objectCache into x -- expect x: 10
set the userLevel to -3
put the userLevel into x -- expect x: 1
set the polySides to 2.9
put the polySides into x -- expect x: 3
set the userLevel to 5
set the brush to 1

--@ test numberspastthefield
-- A setting held in 16 bits stops at the most its field holds; one held in
-- 32 bits keeps the number.
put setread("userLevel", 123456) into x -- expect x: 32767
put setread("userLevel", 32768) into x -- expect x: 32767
put setread("userLevel", -70000) into x -- expect x: 1
put setread("cardScrollStep", 70000) into x -- expect x: 32767
put setread("fieldScrollStep", 40000) into x -- expect x: 32767
put setread("dragSpeed", 50000) into x -- expect x: 32767
put setread("bgScriptTime", 123456) into x -- expect x: 123456
put setread("translucentDragLimit", -5) into x -- expect x: 0
set the userLevel to 5
set the cardScrollStep to 20
set the fieldScrollStep to 10
set the dragSpeed to 0
set the bgScriptTime to 5
set the translucentDragLimit to 1048576

function setread setting, n
  do "set the" && setting && "to" && n
  do "put the" && setting && "into r"
  return r
end setread

--@ test colours
set the fillFore to 0
put the fillFore into x -- expect x: 256
set the fillFore to 300
put the fillFore into x -- expect x: 44
set the penBack to 257
put the penBack into x -- expect x: 1
set the fillFore to 1

--@ test linesize
set the lineSize to 3
put the penWidth & "," & the penHeight into x -- expect x: 3,3
set the penWidth to 2
set the penHeight to 5
put the lineSize into x -- expect x: 3
set the lineSize to 5000
put the penWidth into x -- expect x: 1000
set the lineSize to 1

--@ test badnumberkeeps
set the cardScrollStep to 7
try
  set the cardScrollStep to "abc"
catch e
end try
put e into x -- expect x: 13
put the cardScrollStep into x -- expect x: 7
set the cardScrollStep to 20

--@ test filetype
set the fileType to "TEXT"
put the fileType into x -- expect x: TEXT????
set the fileType to "abcdefghij"
put the fileType into x -- expect x: abcdefgh
set the fileType to empty
put the fileType into x -- expect x:
set the fileType to "ttxtTEXT"

--@ test printlabel
put the printLabel into x -- expect x:
set the printLabel to "Draft"
put the printLabel into x -- expect x: Draft
set the printLabel to empty
put the printLabel into x -- expect x:

--@ test printorientation
-- The orientation is the value's first word as the tokenizer reads it.
set the printOrientation to "landscape now"
put the printOrientation into a -- expect a: landscape
set the printOrientation to " portrait"
put the printOrientation into b -- expect b: portrait
set the printOrientation to "landscape,x"
put the printOrientation into c -- expect c: landscape
set the printOrientation to "Portrait"
put the printOrientation into d -- expect d: portrait
set the printOrientation to "sideways landscape" -- expect error: 2

--@ test delimiters
set the itemDel to 9
put the itemDel is tab into x -- expect x: true
set the itemDel to "ab"
put the itemDel into x -- expect x: a
set the itemDel to ","

--@ test emptydelimiter
set the lineDel to empty -- expect error: 2

--@ test realdelimiter
set the wordDel to 1.5 -- expect error: 2

--@ test serialcontrol
put the serialControl into x -- expect x: 38400,8,none,stop10,true,modem
set the serialControl to 9600,,,,false
put the serialControl into x -- expect x: 9600,8,none,stop10,false,modem
put "1200,7,even" into v
set the serialControl to v
put the serialControl into x -- expect x: 1200,7,even,stop10,false,modem
set the serialControl to 1234
put the serialControl into x -- expect x: 1200,7,even,stop10,false,modem
set the serialControl to "38400,8,none,stop10,true,modem"

--@ test serialcomma
set the serialControl to 9600 x -- expect error: 39

--@ test serialwordbeginnings
-- An item stands for the first word of its range that begins with it, case
-- aside; one longer than every word stands for none.
set the serialControl to "38400,8,none,stop10,true,modem"
set the serialControl to 96,,EV,STOP2
put the serialControl into x -- expect x: 9600,8,even,stop20,true,modem
put serialafter("1") into x -- expect x: 1200,8,none,stop10,true,modem
put serialafter("192,7,O,stop1,F,P") into x -- expect x: 19200,7,odd,stop10,false,printer
put serialafter("96000,9,evens,stop100") into x -- expect x: 38400,8,none,stop10,true,modem
set the serialControl to "38400,8,none,stop10,true,modem"

function serialafter items
  set the serialControl to "38400,8,none,stop10,true,modem"
  set the serialControl to items
  return the serialControl
end serialafter

--@ test longtextsettings
-- A text setting reads as its first 255 characters less trailing NULs; the
-- setting keeps its whole text.
put "0." into f
repeat 300 times
  put "#" after f
end repeat
set the numberFormat to f
put length(the numberFormat) into x -- expect x: 255
set the numberFormat to "0.######"
put empty into label
repeat 300 times
  put "a" after label
end repeat
set the printLabel to label
put length(the printLabel) into x -- expect x: 255
set the printLabel to "ab" & numToChar(0) & "c" & numToChar(0) & numToChar(0)
put length(the printLabel) into x -- expect x: 4
set the printLabel to empty

--@ test ignoredkeys
set the ignoredKeys to 1, 2, 3
put the ignoredKeys into x -- expect x: 1,2,3
set the ignoredKeys to empty
put the ignoredKeys into x -- expect x:
set the ignoredKeys to "4,5"
put the ignoredKeys into x -- expect x: 4,5
set the ignoredKeys to none

--@ test ignoredkeyskept
try
  set the ignoredKeys to 1, 2, 300
catch e
end try
put e into x -- expect x: 2
put the ignoredKeys into x -- expect x: 1,2
set the ignoredKeys to empty

--@ test itemsofonevalue
-- The items a value's text holds are read as a statement's would be: each
-- is evaluated, and after it comes a comma or the end. serialControl:
put serialtried("9600 x") into x -- expect x: 39|38400,8,none,stop10,true,modem
put serialtried("(1200*2),7") into x -- expect x: 0|2400,7,none,stop10,true,modem
put serialtried("4800,8,none,stop10,true x printer") into x -- expect x: 0|4800,8,none,stop10,true,printer
put serialtried("4800;8") into x -- expect x: 39|38400,8,none,stop10,true,modem
set the serialControl to "38400,8,none,stop10,true,modem"
-- ignoredKeys, each a whole number; one that fails ends the list, keeping
-- the keys before it:
put keystried("3,(2+2),5") into x -- expect x: 0|3,4,5
put keystried("1 2") into x -- expect x: 2|1
put keystried("1;2") into x -- expect x: 2|1
put keystried("1,4 x,5") into x -- expect x: 2|1,4
put keystried("7,256") into x -- expect x: 2|7
put keystried("8,abc") into x -- expect x: 13|8
set the ignoredKeys to empty

function keystried keys
  set the ignoredKeys to empty
  put empty into e
  try
    set the ignoredKeys to keys
  catch e
  end try
  return e & "|" & the ignoredKeys
end keystried

function serialtried items
  set the serialControl to "38400,8,none,stop10,true,modem"
  put empty into e
  try
    set the serialControl to (items)
  catch e
  end try
  return e & "|" & the serialControl
end serialtried

--@ test dockmenu
put the dockMenu & "|" into x -- expect x: menu ID 0 of |

--@ test unsupported
put the backColor into x -- expect error: 173

--@ test restricted
set the plugin to true
put the plugin into x -- expect x: true
try
  set the editMenus to false
catch e
end try
put e into x -- expect x: 177
put the editMenus into x -- expect x: true
try
  put the serialControl into y
catch e
end try
put e into x -- expect x: 177
set the plugin to false
put the plugin into x -- expect x: false
set the editMenus to false
put the editMenus into x -- expect x: false
set the editMenus to true

--@ test textdefaults
put the textSize into x -- expect x: 12
put the textHeight into x -- expect x: auto
put the textStyle into x -- expect x: plain
put the textAlign into x -- expect x: left

--@ test colormode
put the colorMode of monitor 1 into x -- expect x: millions
put the colorMode 1 into x -- expect x: millions
set the colorMode of monitor 1 to "millions"
set the colorMode of monitor 1 to "256"

--@ test colormodeunknown
set the colorMode of monitor 1 to "lots" -- expect error: 2

--@ test colormodenoto
set the colorMode of monitor 1 "256" -- expect error: 7

--@ test colormodemonitor
put the colorMode of monitor 2 into x -- expect error: 2

--@ test launcharguments
put the launchArguments into x -- expect x:

--@ test transitionloc
put the transitionLoc into x -- expect x: 0,0
set the transitionLoc to 30, 40
put the transitionLoc into x -- expect x: 30,40
put "5,6,7" into p
set the transitionLoc to p
put the transitionLoc into x -- expect x: 5,6
set the plugin to true
try
  put the transitionLoc into y
catch e
end try
put e into x -- expect x: 177
set the plugin to false
set the transitionLoc to 0,0

--@ test transitionlocextra
set the transitionLoc to 1,2,3 -- expect error: 19

--@ test setdockmenu
set the dockMenu to none

--@ test soundvolume
set the soundVolume to 100
put the soundVolume into x -- expect x: 100
set the soundVolume to 10,20
put the soundVolume into x -- expect x: 20,10
set the soundVolume to 300
put the soundVolume into x -- expect x: 256
set the soundVolume to -5, 999
put the soundVolume into x -- expect x: 256,0
put 40 into v
set the soundVolume to v * 2
put the soundVolume into x -- expect x: 80
set the soundVolume to 256

--@ test address
put the address into x
put char 1 to 7 of x into y -- expect y: eppc://
put offset("/", x, 8) > 8 into y -- expect y: true
put "/Velmora Player" is in x into y -- expect y: true
put the last char of x is "r" into y -- expect y: true
set the address to "x" -- expect error: 43

--@ test defaultfolder
put the defaultFolder into x -- expect x: none
set the defaultFolder to "/tmp"
put the defaultFolder into x
put the last char of x into y -- expect y: :
put "tmp:" is in x into y -- expect y: true
set the defaultFolder to "/no/such/folder/here"
put the result into y -- expect y: The default folder must be a folder.
put the defaultFolder = x into y -- expect y: true
set the defaultFolder to none
put the defaultFolder into x -- expect x: none
set the defaultFolder to "/tmp"
set the defaultFolder to empty
put the defaultFolder into x -- expect x: none

--@ test dragflavors
-- No drag is being tracked.
put the dragFlavors into x -- expect x:

--@ test draganddrop
-- The handlers come with the setting and go with it; setting it twice
-- installs them once.
put the hasDragManager into x -- expect x: true
put the allowDragAndDrop into x -- expect x: false
set the allowDragAndDrop to true
set the allowDragAndDrop to true
put the allowDragAndDrop into x -- expect x: true
set the allowDragAndDrop to false
put the allowDragAndDrop into x -- expect x: false
set the allowDragAndDrop to true
put the result into x -- expect x:
set the allowDragAndDrop to "maybe" -- expect error: 15
set the allowDragAndDrop to false

--@ test flagskeptapart
-- Every stored flag is a field of its own: turning each one over turns over
-- no other, and each reads back as it was set.
put "allowAutomaticFlavors,allowDeleteCardMessages,allowDoubleClick,allowDragExport," into names
put "allowEmptyPaint,allowFavoriteFlavors,allowFieldRedraw,allowKeyInField,allowLaunchArguments," after names
put "allowListenModes,allowMouseWithin,allowPalettes,allowTransitions,blindTyping,centered," after names
put "createPaint,dontHidePalettes,editMenus,editScripts,filled,grid,intlCompare,localDelimiters," after names
put "lockCursor,lockErrorDialogs,lockMessages,movieIdle,multiple,openResourceForks,powerKeys," after names
put "proportionalScrolling,refreshInsertedScripts,remapColor,showFocusRects,showPen," after names
put "singleWindowLayer,streamMode,textArrows,userModify" after names
put empty into was
repeat with i = 1 to the number of items of names
  put value("the" && item i of names) into item i of was
end repeat
repeat with i = 1 to the number of items of names
  do "set the" && item i of names && "to" && (not (item i of was))
end repeat
put empty into kept
repeat with i = 1 to the number of items of names
  if value("the" && item i of names) is item i of was then put item i of names & " " after kept
end repeat
repeat with i = 1 to the number of items of names
  do "set the" && item i of names && "to" && item i of was
end repeat
put kept into x -- expect x:
put the number of items of was into x -- expect x: 39

--@ test numberskeptapart
-- Every stored number keeps its own value, as wide as its field: the
-- unbounded ones beyond 16 bits, and a negative one in a field that holds
-- no sign reads back as it was set.
put "backgroundScriptTime,backgroundSleepTime,dialingTime,fgScriptTime,fgSleepTime," into names
put "progressTicks,streamBuffer,streamRate,tranDelay,tranStep,translucentDragLimit," after names
put "cardScrollStep,fieldScrollStep,dragSpeed,userLevel,multiSpace,polySides,pictCache" after names
put "70001,-70002,70003,70004,70005,70006,70007,70008,70009,70010,70011," into wanted
put "30012,30013,30014,4,7,17,9" after wanted
put empty into was
repeat with i = 1 to the number of items of names
  put value("the" && item i of names) into item i of was
end repeat
repeat with i = 1 to the number of items of names
  do "set the" && item i of names && "to" && item i of wanted
end repeat
put empty into got
repeat with i = 1 to the number of items of names
  put value("the" && item i of names) into item i of got
end repeat
repeat with i = 1 to the number of items of names
  do "set the" && item i of names && "to" && item i of was
end repeat
put got = wanted into x -- expect x: true
put got into x -- expect x: 70001,-70002,70003,70004,70005,70006,70007,70008,70009,70010,70011,30012,30013,30014,4,7,17,9

--@ test restrictedrefusals
-- A restricted window refuses reading or setting some settings, and only
-- the side it refuses.
put "get the lockMenus|set the lockMenus to true|get the allowRecog|get the dontLimitWDs|" into steps
put "set the dontLimitWDs to false|get the editScripts|set the editScripts to true|" after steps
put "set the editMenus to true|get the allowPalettes|set the allowPalettes to true" after steps
put empty into got
set the plugin to true
set the itemDel to "|"
repeat with i = 1 to the number of items of steps
  put empty into e
  try
    do item i of steps
  catch e
  end try
  put e & "," after got
end repeat
set the itemDel to ","
set the plugin to false
put got into x -- expect x: 177,177,177,0,177,0,177,177,0,0,

--@ test printrangeall
-- The word "all" sets the print range to every page.
set the printRange to 2,5
put the printRange into x -- expect x: 2,5
set the printRange to all
put the printRange into x -- expect x: 1,32000
