-- Property listings of cards, backgrounds, windows, menus and projects, and
-- the lines of a part that depend on where it lies. The world is
-- tests/support/objectworld.h: window 1 "Tools" (ID 100) shows card 1
-- "Intro" (ID 300) of background "A" (ID 200, 400 by 300, with button ID 2
-- "Go"); menu 1 is "File" (ID 100).

--@ world objects

--@ test card
-- The background's long reference follows the number on its line.
put "cantDelete,false" & return & "clut,0" & return & "id,300" & return & "name,Intro" & return & "number,1 " & the long id of bg 1 into want
put the properties of card 1 = want into x -- expect x: true
put the number of lines of the properties of card 1 into x -- expect x: 5

--@ test unnamedcard
put "cantDelete,false" & return & "clut,0" & return & "id,301" & return & "name," & return & "number,2 " & the owner of card 2 into want
put the properties of card 2 = want into x -- expect x: true

--@ test background
put the properties of bg 1 into x -- expect x: autoResize,false\rbackSize,400,300\rcantDelete,false\rclut,0\rheight,300\rid,200\rautoBackSize,false\rname,A\rnumber,1\rwidth,400\r
put the props of bg id 201 into x -- expect x: autoResize,false\rbackSize,400,300\rcantDelete,false\rclut,0\rheight,300\rid,201\rautoBackSize,false\rname,\rnumber,2\rwidth,400\r

--@ test menu
put the properties of menu 1 into x -- expect x: disabled,false\rid,100\rname,File\rnumber,1\rvisible,false
put the props of menu "Edit" into x -- expect x: disabled,false\rid,101\rname,Edit\rnumber,2\rvisible,false

--@ test window
put the properties of window 1 into x -- expect x: autoCenter,false\rbotRight,400,340\rbottom,340\rcloseBox,true\rcollapseBox,true\rcollapsed,false\rdoLimitWindow,false\rdontIdleControls,false\rdraggable,true\reditBackground,false\rheight,300\rhiliteColor,0\rid,100\rinWindowMenu,true\rleft,0\rliveResize,false\rlocalOpacity,true\rlocation,200,190\rlockRecent,false\rlockScreen,false\rmodified,false\rname,Tools\rnumber,1\ropacity,100\rrect,0,40,400,340\rresizable,true\rright,400\rscroll,0,0\rshadow,true\rshowInvisibles,false\rstyle,standard\rthemeBackground,default\rtitleBar,top\rtool,browse tool\rtop,40\rtopLeft,0,40\rvisible,false\rwidth,400\rwindowSize,400,300\rzoomBox,true

--@ test windowrestricted
set the plugin to true
try
  put the properties of window 1 into x
catch e
end try
put e into x -- expect x: 177
set the plugin to false
put line 1 of the properties of window 1 into x -- expect x: autoCenter,false

--@ test project
put the properties of this project into x
put line 1 to 3 of x into y -- expect y: cantModify,false\rdontIndexFields,false\rdontIndexScripts,false
put item 1 of line 5 of x into y -- expect y: name
put item 2 of line 5 of x is the short name of this project into y -- expect y: true
put item 2 of line 6 of x > 0 into y -- expect y: true
put the last char of x is return into y -- expect y: false

--@ test sharedhilite
-- A background button lists sharedHilite; a card button does not.
put "sharedHilite" is in the properties of bg button 1 into x -- expect x: true
put "sharedHilite" is in the properties of card button 1 into x -- expect x: false
-- (background button 1 of the test world is a push button, drawn as a native control)
put line 16 of the properties of bg button 1 into x -- expect x: id,2

--@ test partnotfound
put the properties of card button 9 into x -- expect error: 11

--@ test needsof
put the properties into x -- expect error: 5
