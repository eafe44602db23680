-- The functions without argument: forms, options, refusals, and the words of
-- the mouse, the modifier keys and the clocks on the headless host.

--@ script card
function outcome s
  try
    get value(s)
  catch e
    return "error" && e
  end try
  return "ok:" & it
end outcome

--@ test forms
put the ticks into a
put ticks() into b
put b - a into x -- expect x: 0
put outcome("ticks(1)") into x -- expect x: error 88
put outcome("ticks(") into x -- expect x: error 8
put the ticks + 1 - a into x -- expect x: 1
put outcome("the audioStatus") into x -- expect x: error 124
put outcome("audioStatus()") into x -- expect x: error 124
put outcome("audioTrackCount()") into x -- expect x: error 124
put outcome("audioPlayMode()") into x -- expect x: error 124
put outcome("audioDriverVers()") into x -- expect x: error 124

--@ test options
put outcome("windows(id)") into x -- expect x: ok:
put outcome("windows(name)") into x -- expect x: error 88
put outcome("menus(id)") into x -- expect x: ok:
put char 1 to 3 of outcome("machine(long)") into x -- expect x: ok:
put char 1 to 3 of outcome("machine(full)") into x -- expect x: ok:
put char 1 to 3 of outcome("machine(short)") into x -- expect x: ok:
put outcome("machine(inches)") into x -- expect x: error 88
put outcome("paperSize(name)") into x -- expect x: ok:US Letter
put outcome("paperSize(inches)") into x -- expect x: ok:8.50x11.00
put char 1 to 3 of outcome("systemVersion(long)") into x -- expect x: ok:
put outcome("ticks(id)") into x -- expect x: error 88
put outcome("screenRect(9)") into x -- expect x: error 209
put outcome("the screenRect of monitor 9") into x -- expect x: error 209
put outcome("screenRect(1)") into x -- expect x: ok:0,0,1024,768

--@ test keys
put the shiftKey into x -- expect x: up
put optionKey() into x -- expect x: up
put the commandKey into x -- expect x: up
put the cmdKey into x -- expect x: up
put the controlKey into x -- expect x: up
put the mouse into x -- expect x: up
put the mouseClick into x -- expect x: false
put the interrupt into x -- expect x: false
put the clickH into x -- expect x: 0
put the clickLoc into x -- expect x: 0,0
put the mouseLoc into p
put item 1 of p = the mouseH and item 2 of p = the mouseV into x -- expect x: true

--@ test clocks
put the seconds into s
put s > 2 ^ 31 into x -- expect x: true
put the secs - s < 2 into x -- expect x: true
put the milliseconds into m
put m >= 0 into x -- expect x: true
put the doubleClickTime > 0 into x -- expect x: true
