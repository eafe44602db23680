-- Window, menu, project and screen functions, currentWindow, getSelected
-- and doAsMessage.
--@ world objects

--@ script card
function outcome s
  try
    get value(s)
  catch e
    return "error" && e
  end try
  return "ok:" & it
end outcome

--@ test lists
put the windows into w
put "window " & quote & "Tools" & quote & " of project " & quote is in w into x -- expect x: true
put "Main.vl45" & quote is in w into x -- expect x: true
put "window ID 100 of project " is in windows(id) into x -- expect x: true
put the topWindow = windows(id) into x -- expect x: true
put "project " & quote is in the projects into x -- expect x: true
put "Main.vl45" & quote is in the projects into x -- expect x: true
put the userWindows = windows(id) into x -- expect x: true
put the xwindows into x -- expect x: 
put outcome("windows(name)") into x -- expect x: error 88

--@ test screens
put the screenRect into x -- expect x: 0,0,1024,768
put the screenLoc into x -- expect x: 512,384
put screenRect(1) into x -- expect x: 0,0,1024,768
put the screenLoc of monitor 1 into x -- expect x: 512,384
put outcome("screenRect(9)") into x -- expect x: error 209
put outcome("screenLoc(0)") into x -- expect x: error 209

--@ test menus
put the menus into x -- expect x: 
put outcome("currentMenu(1)") into x -- expect x: error 2

--@ test current
put currentWindow(1) = windows(id) into x -- expect x: true
put the currentWindow of 1 = windows(id) into x -- expect x: true
put outcome("currentWindow(0)") into x -- expect x: error 2
put outcome("currentWindow(9)") into x -- expect x: error 2
put outcome("the currentWindow 1") into x -- expect x: error 5

--@ test selected
put getSelected(this card) into x -- expect x: 
put getSelected(this card, long) into x -- expect x: 
put outcome("getSelected(this card, nothing)") into x -- expect x: error 2
put outcome("getSelected(card button 1)") into x -- expect x: error 2
put outcome("the getSelected(this card)") into x -- expect x: error 49

--@ test doasmessage
global gv
put doAsMessage("1+2") into x -- expect x: 3
put the result into x -- expect x: 
put doAsMessage("put 5 into gv") into x -- expect x: 
put gv into x -- expect x: 5
put doAsMessage("nosuchcommand 1") into x -- expect x: 
put the result is not empty into x -- expect x: true
put outcome("the doAsMessage " & quote & "1" & quote) into x -- expect x: error 5
