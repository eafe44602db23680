-- Restyling an open window makes it again in the new style: in the same
-- place among the windows, on the same card, hidden when it was hidden,
-- with no close or open messages. The world is tests/support/objectworld.h.

--@ world objects

--@ script project
on closeCard
  hear "closeCard"
end closeCard
on openCard
  hear "openCard"
end openCard
on closeWindow
  hear "closeWindow"
end closeWindow
on openWindow
  hear "openWindow"
end openWindow
on hear m
  global heard
  put m & "," after heard
end hear

--@ test sameplace
global heard
open window 3
open window 2
go card 3
put empty into heard
put line 2 of the windows into was
set the style of window "Third" to shadow
put the style of window "Third" into x -- expect x: shadow
put line 2 of the windows = was into x -- expect x: true
put heard into x -- expect x: 
set the style of window 2 to roundRect
put the style of window 2 into x -- expect x: roundRect
put heard into x -- expect x: 
put the number of this card into x -- expect x: 3
put the number of lines of the windows into x -- expect x: 3
put the id of this window into x -- expect x: window ID 101

--@ test paletteplace
-- A palette behind another, made again while another window is current,
-- stays behind it.
global heard
open window 3
open window 2
set the style of window 3 to palette
set the style of window 2 to palette
open window 3
open window 2
open window 1
put empty into heard
put the short name of window 3 into palettename
put line 2 of the windows contains palettename into x -- expect x: true
set the style of window 3 to customPalette
put line 2 of the windows contains palettename into x -- expect x: true
set the style of window 3 to palette
put line 2 of the windows contains palettename into x -- expect x: true
put heard into x -- expect x: 
put the id of this window into x -- expect x: window ID 100

--@ test hidden
global heard
open window 3
hide window 3
put empty into heard
set the style of window 3 to plain
put the style of window 3 into x -- expect x: plain
put the visible of window 3 into x -- expect x: false
put heard into x -- expect x: 
show window 3
put the visible of window 3 into x -- expect x: true
