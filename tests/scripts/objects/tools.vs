-- The creation and pointer tools driven by the drag and click commands:
-- a rectangle drawn, then moved with the pointer tool, and the messages the
-- card hears.

--@ world objects

--@ script card
on newGraphic
  global log
  put "newGraphic;" after log
end newGraphic
on pointerDown
  global log
  put "pointerDown;" after log
end pointerDown
on dragGraphic
  global log
  put "dragGraphic;" after log
end dragGraphic
on cardClick
  global log
  put "cardClick;" after log
end cardClick

--@ test drawandmove
global log
put empty into log
set the dragSpeed to 0
choose draw rectangle tool
drag from 200,100 to 260,140
put the rect of last graphic into a -- expect a: 200,100,260,140
put log into b -- expect b: newGraphic;
put empty into log
choose pointer tool
drag from 210,110 to 230,120
put the rect of last graphic into c -- expect c: 220,110,280,150
put log into d -- expect d: pointerDown;dragGraphic;
put empty into log
click at 240,130
put log into e -- expect e: pointerDown;cardClick;
-- A drag command on a selection handle only sends "pointerDown": the
-- reshaping goes on only while the real button is held.
put empty into log
drag from 280,150 to 300,170
put the rect of last graphic into f -- expect f: 220,110,280,150
put log into g -- expect g: pointerDown;
choose browse tool
