-- Clicks in a list field: the row under the click is selected, the field
-- hears "clickList", and a second click on the same row at once
-- "doubleClickList". The world is tests/support/objectworld.h; its parts
-- lie at 0,0, so the field is moved clear of them first.

--@ world objects

--@ script field
on clickList
  global heard
  put "click " & the hilitedLines of me & ";" after heard
end clickList
on doubleClickList
  global heard
  put "double " & the hilitedLines of me & ";" after heard
end doubleClickList

--@ test clicks
global heard
put "one" & return & "two" & return & "three" into card field 1
set the style of card field 1 to list
set the rect of card field 1 to 250,100,400,180
put the rect of card field 1 into r
put (item 1 of r) + 20 into h
put (item 2 of r) + 4 into v
click at h, v
put heard into x -- expect x: click 1;
put empty into heard
wait 100
click at h, v + the textHeight of card field 1
put heard into x -- expect x: click 2;
put empty into heard
click at h, v + the textHeight of card field 1
put heard into x -- expect x: double 2;
put the hilitedLines of card field 1 into x -- expect x: 2

--@ test belowthelastrow
global heard
put "one" into card field 1
set the style of card field 1 to list
set the rect of card field 1 to 250,100,400,180
set the hilitedLines of card field 1 to 1
put the rect of card field 1 into r
put (item 1 of r) + 20 into h
put (item 4 of r) - 4 into v
click at h, v
put heard into x -- expect x: click ;
put the hilitedLines of card field 1 into x -- expect x: 
