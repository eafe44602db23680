-- Deleting the current window (clear window) and a menu (delete menu): the
-- project's indexes and the positions of what follows.
-- Main: windows ID 100 "Tools", 101 and 102 "Third"; menus "File" (ID 100)
-- and "Edit" (101).

--@ world objects


--@ script window2
on deleteCard
  global trail, stay
  put "deleteCard," after trail
  if stay is "card" then go to card 2
end deleteCard

on deleteBackground
  global trail
  put "deleteBackground," after trail
end deleteBackground

on deleteWindow
  global trail, stay
  put "deleteWindow," after trail
  if stay is "window" then go to card 3
end deleteWindow

--@ script card
function outcome s
  try
    do s
  catch e
    return "error" && e
  end try
  return "ok"
end outcome

--@ test deletewindow
global trail
put empty into trail
open window 2
clear window
put trail into x -- expect x: deleteCard,deleteBackground,deleteWindow,
put the number of windows into x -- expect x: 2
-- the third window is the second now, also while it is open
go to window "Third"
put the number of this window into x -- expect x: 2
put the short id of window 2 into x -- expect x: 102

--@ test cancelled
global trail, stay
put "window" into stay
put empty into trail
open window 2
delete window
put trail into x -- expect x: deleteCard,deleteBackground,deleteWindow,
put the number of windows into x -- expect x: 3
put empty into stay

--@ test deletemenu
put the number of menus into x -- expect x: 2
delete menu "File"
put the number of menus into x -- expect x: 1
put the short name of menu 1 into x -- expect x: Edit

--@ test onlyopenwindowofaproject
-- X's second window is the last of X that is open: clearing it closes X,
-- which is opened again, out of sight, to take the window out of its file
new project "X.vl45"
new window
close window 1 of project "X.vl45"
put the short id of this window into x -- expect x: 101
clear window
put the windows contains "X.vl45" into x -- expect x: false
go to window 1 of project "X.vl45"
put the number of windows into x -- expect x: 1
