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

--@ test fieldobjectreferences
-- The field hears "newFieldObject" for each object that rich text set into
-- it makes; an object is reached by the text of its reference, and tells
-- its ID, name and number among the objects of its field.
global heard
set the script of card field "Log" to "on newFieldObject i, d, k, n" & return & "global heard" & return & "put i && d && k && n & return after heard" & return & "end newFieldObject"
set the allowObjects of card field "Log" to true
put "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082" into png
put "{\pict\pngblip\picw1\pich1 " & png & "}" into pict
set the rtfText of card field "Log" to "{\rtf1 a" & pict & "b" & pict & "c}"
put heard into x -- expect x: 1 100 PICT <Untitled>\r2 101 PICT <Untitled>\r
put "object 2 of card field " & quote & "Log" & quote into o
put the id of o && the number of o into x -- expect x: object id 101 of card field ID 6 2
put the short id of o && the name of o into x -- expect x: 101 object id 101 of card field "Log"
put "object id 100 of card field " & quote & "Log" & quote into o
put the number of o into x -- expect x: 1
-- A field object keeps no properties of its own: defining one on it does
-- nothing and succeeds.
define "zz" of o
put the result into x -- expect x:
undefine "zz" of o
put the result into x -- expect x:

--@ test aspectword
set the aspect of card graphic "Line" to sideways -- expect error: 2

--@ test aspectline
put "rotation = 90" & return & "aspect = sideways" into settings
set the pictureInfo of card graphic "Line" to settings -- expect error: 2

--@ test radiotitle
-- The title of a radio group is its chosen line; empty lines are no items.
-- A value that chooses no line (none defined, or fewer) keeps the title.
set the style of card button "OK" to radioButton
set the currentValue of card button 1 to 1
put the short name of card button 1 into x -- expect x: OK
define "radioData" of card button 1
set the radioData of card button 1 to "one" & return & return & "two" & return & "three"
set the currentValue of card button 1 to 2
put the short name of card button 1 into x -- expect x: two
set the currentValue of card button 1 to 9
put the short name of card button 1 && the currentValue of card button 1 into x -- expect x: two 9

--@ test bevelvalue
-- A push bevel that the script highlights keeps the value set, on the card
-- shown, after leaving it, and on a card not shown when it comes into view.
set the style of card button "OK" to bevel
set the autoHilite of card button 1 to false
set the maximumValue of card button 1 to 100
set the currentValue of card button 1 to 7
put the currentValue of card button 1 into a -- expect a: 7
go to card 3
put the currentValue of card button 1 of card 1 into b -- expect b: 7
new button
set the style of last card button to bevel
set the autoHilite of last card button to false
set the maximumValue of last card button to 100
go to card 1
set the currentValue of card button 1 of card 3 to 9
go to card 3
put the currentValue of card button 1 && the currentValue of card button 1 of card 1 into c -- expect c: 9 7

--@ test togglingbevelvalue
-- A toggling or sticky bevel is on or off with its hilite: its value follows
-- the hilite a script sets, whether the bevel highlights itself or not.
set the style of card button "OK" to bevel
put bevelvalues("toggleButton", true) into x -- expect x: 1 0 1
put bevelvalues("toggleButton", false) into x -- expect x: 1 0 1
put bevelvalues("stickyButton", true) into x -- expect x: 1 0 1
put bevelvalues("stickyButton", false) into x -- expect x: 1 0 1

-- The values after the hilite set true, then false, then true.
function bevelvalues behave, selfhilite
  set the hilite of card button "OK" to false
  set the autoHilite of card button "OK" to selfhilite
  set the behavior of card button "OK" to behave
  repeat with n = 1 to 3
    set the hilite of card button "OK" to (n is not 2)
    put the currentValue of card button "OK" & " " after got
  end repeat
  return word 1 to 3 of got
end bevelvalues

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

--@ test tabsize
-- Only a live field takes a tab size: the open field lays its tabs out by
-- it at once, a field of the card shown keeps it for its record, and the
-- field of a card not shown keeps its own.
set the allowTabs of card field "Log" to true
put "a" & tab & "b" into card field "Log"
set the tabSize of card field "Log" to 30
put the tabSize of card field "Log" into x -- expect x: 30
select text of card field "Log"
set the tabSize of card field "Log" to 32
put "\deftab640" is in the rtfText of card field "Log" into x -- expect x: true
go card 2
set the tabSize of card field "Log" of card 1 to 50
put the tabSize of card field "Log" of card 1 into x -- expect x: 32

--@ test popupcurrentitem
-- A popup's current item: with its hilite shared between cards, the first
-- item spelt as its name (case and accents aside), else item 1, the name
-- staying as it was set; with a hilite of each card, its value, the name
-- following the item.
set the style of bg button "Go" to popupMenu
set the popupData of bg button 1 to "Alpha;B" & numToChar(144) & "ta;Gamma" -- Mac Roman 144: e with a circumflex
set the sharedHilite of bg button 1 to true
set the name of bg button 1 to "BETA"
put the currentValue of bg button 1 && the short name of bg button 1 into x -- expect x: 2 BETA
set the name of bg button 1 to "Delta"
put the currentValue of bg button 1 && the short name of bg button 1 into x -- expect x: 1 Delta
set the sharedHilite of bg button 1 to false
set the currentValue of bg button 1 to 3
set the name of bg button 1 to "Alpha"
put the currentValue of bg button 1 && the short name of bg button 1 into x -- expect x: 3 Gamma

--@ test popuprange
-- A popup's range runs from 1 to the number of its items; one with no items
-- yet keeps the minimum 1 and its item 1, its maximum 0.
set the style of card button "OK" to popupMenu
put the currentValue of card button 1 && the minimumValue of card button 1 && the maximumValue of card button 1 into x -- expect x: 1 1 0
set the popupData of card button 1 to "Alpha;Beta;Gamma" & return & "Delta"
put the minimumValue of card button 1 && the maximumValue of card button 1 into x -- expect x: 1 4

--@ test restyledranges
-- A button made a radio button, a check box or a bevel button starts at 0
-- in the range 0 to 2, the mixed state the top of it, also once the card
-- has built its control again.
put restyled("radioButton") & restyled("checkBox") & restyled("bevel") into x -- expect x: radioButton 0 0 2;checkBox 0 0 2;bevel 0 0 2;
set the style of card button 1 to slider
put restyled("bevel") into x -- expect x: bevel 0 0 2;
set the style of card button 1 to rectangle
put restyled("bevel") into x -- expect x: bevel 0 0 2;

function restyled newstyle
  set the style of card button "OK" to newstyle
  return newstyle && the currentValue of card button 1 && the minimumValue of card button 1 && the maximumValue of card button 1 & ";"
end restyled

--@ test refusedwords
-- The header styles are drawn but never set, and a bevel's style is set by
-- its word alone; a refusal leaves the button as it was.
put the style of card button "OK" into was
put refused("style", "windowHeader") && refused("style", "listHeader") && (the style of card button 1 is was) into a -- expect a: 83 83 true
set the style of card button "OK" to bevel
put refused("bevelStyle", 3) && the bevelStyle of card button 1 into b -- expect b: 209 small
put the style of card button 1 into c -- expect c: bevel

function refused which, towhat
  try
    do "set the" && which && "of card button 1 to" && towhat
  catch e
    return e
  end try
  return "none"
end refused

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
