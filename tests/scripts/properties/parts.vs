-- Part properties read and set through the part getter and setter: inks,
-- the field objects of a field, and single picture settings. The world is
-- tests/support/objectworld.h: card 1 holds button "OK", field "Log" and the
-- rectangle graphic "Line".

--@ world objects

--@ test inks
-- A graphic's ink is its transfer mode; the ink of a button or a field
-- chooses the shade or grey of its shadow.
put the ink of card graphic "Line" into x -- expect x: srcCopy
set the ink of card graphic "Line" to Blend
put the ink of card graphic "Line" into x -- expect x: blend
set the ink of card button "OK" to shad10
put the ink of card button "OK" into x -- expect x: shad10
set the ink of card field "Log" to GRAY5
put the ink of card field "Log" into x -- expect x: gray5
put refusal("card graphic 1", "shad3") & refusal("card graphic 1", "mask") into x -- expect x: 22
put refusal("card button 1", "srcOr") & refusal("card button 1", "gray6") into x -- expect x: 22
put the ink of card graphic "Line" & "," & the ink of card button "OK" into x -- expect x: blend,shad10

function refusal partname, inkname
  try
    do "set the ink of" && partname && "to" && inkname
  catch e
    return e
  end try
  return 0
end refusal

--@ test fieldobjects
-- One line per object of the field's text: type, number, ID and name.
put the objects of card field "Log" into x -- expect x:
set the allowObjects of card field "Log" to true
put "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082" into png
set the rtfText of card field "Log" to "{\rtf1 a{\pict\pngblip\picw1\pich1 " & png & "}b}"
put the objects of card field "Log" into x -- expect x: PICT\t1\t100\t<Untitled>\r
put the objects of card button "OK" into x -- expect x:

--@ test aspectword
set the aspect of card graphic "Line" to sideways -- expect error: 2

--@ test aspectline
put "rotation = 90" & return & "aspect = sideways" into settings
set the pictureInfo of card graphic "Line" to settings -- expect error: 2

--@ test radiotitle
-- The title of a radio group is its chosen line; empty lines are no items.
set the style of card button "OK" to radioButton
define "radioData" of card button 1
set the radioData of card button 1 to "one" & return & return & "two" & return & "three"
set the currentValue of card button 1 to 2
put the short name of card button 1 into x -- expect x: two
set the currentValue of card button 1 to 9
put the short name of card button 1 into x -- expect x:

--@ test autowidth
-- An auto-width push or bevel button takes the size its control asks for
-- its title, and again when its text style changes.
set the name of card button "OK" to "A longer title"
put the rect of card button 1 into x -- expect x: 0,0,80,20
set the autoWidth of card button 1 to true
put the rect of card button 1 into x -- expect x: 0,0,105,20
set the textSize of card button 1 to 24
put the rect of card button 1 into x -- expect x: 0,0,184,20
set the style of card button 1 to bevel
set the autoWidth of card button 1 to false
put the rect of card button 1 into x -- expect x: 0,0,184,20
set the autoWidth of card button 1 to true
put the rect of card button 1 into x -- expect x: 0,0,184,35
set the textSize of card button 1 to 9
put the rect of card button 1 into x -- expect x: 0,0,91,20

--@ test scrollpasttheend
-- A scroll set past the end of a scrolling field stops where its down arrow
-- stops: with the empty line after a final return in view.
set the style of card field "Log" to scrolling
set the rect of card field "Log" to 10,100,150,160
repeat with i = 1 to 12
  put i & return after lines
end repeat
put lines into card field "Log"
repeat 30 times
  click at 142,152 -- the down arrow
end repeat
put the scroll of card field "Log" into x -- expect x: 139
set the scroll of card field "Log" to 0
set the scroll of card field "Log" to 10000
put the scroll of card field "Log" into x -- expect x: 139
put the maximumScroll of card field "Log" into x -- expect x: 139

--@ test stylesdefine
-- Only the styles whose content is a list of lines start with that list
-- defined, empty: popup menus, tabs and segmented views.
set the style of card button "OK" to radioButton
put the userProperties of card button 1 into a -- expect a: 
set the style of card button 1 to popupArrow
put the userProperties of card button 1 into b -- expect b: 
set the style of card button 1 to tabs
put the userProperties of card button 1 into c -- expect c: tabData
set the style of card button 1 to segmented
put the userProperties of card button 1 into d -- expect d: segmentData
set the style of card button 1 to popupMenu
put the userProperties of card button 1 into e -- expect e: popupData

--@ test radiorange
-- The range a script gives a radio button is what it reads back.
set the style of card button "OK" to radioButton
set the maximumValue of card button 1 to 5
put the maximumValue of card button 1 into x -- expect x: 5
