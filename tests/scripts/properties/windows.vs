-- Window properties that send messages: the card of the window hears the
-- change of tool (old and new tool's names) and of background editing.

--@ world objects
-- Changing the tool or background editing puts away what is being edited
-- and draws the window again.

--@ script card
on toolChange oldtool, newtool
  global heard
  put oldtool & "/" & newtool into heard
end toolChange
on editBackgroundChange editing
  global heard
  put editing into heard
end editBackgroundChange

--@ test toolchange
global heard
set the tool to field
put heard into x -- expect x: browse tool/field tool
put the tool into x -- expect x: field tool
set the tool of window 1 to browse
put heard into x -- expect x: field tool/browse tool

--@ test editbackground
global heard
set the editBackground to true
put heard into x -- expect x: true
set the editBackground to false
put heard into x -- expect x: false

--@ test maximumrect
-- The largest content rectangle on the 1024 x 768 screen below the menu
-- bar, less the window's frame; the window's own place does not count.
put the maximumRect of window 1 into x -- expect x: 1,42,1023,767
set the topLeft of window 1 to 300,200
put the maximumRect of window 1 into x -- expect x: 1,42,1023,767

--@ test getwindowword
-- "get word" of a window word reads the current window's value, as "the
-- word" does.
get lockScreen
put it into x -- expect x: false
get tool
put it into x -- expect x: browse tool
