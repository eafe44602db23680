-- The backdrop window: its clauses, what it reads back, words given as a
-- value, the errors that keep the backdrop before, and restricted mode. The
-- world is tests/support/objectworld.h.

--@ world objects

--@ test words
put the backDrop into x -- expect x: none
set the backDrop to black
put the backDrop into x -- expect x: black
set the backDrop to white
put the backDrop into x -- expect x: white
put "black" into v
set the backDrop to v
put the backDrop into x -- expect x: black
set the backDrop to none
put the backDrop into x -- expect x: none

--@ test clauses
set the backDrop to foreGround 255,0,0
put the backDrop into x -- expect x: fillpat
set the backDrop to pattern 2 and fillFore 3
put the backDrop into x -- expect x: fillpat
set the backDrop to themeBG 3
put the backDrop into x -- expect x: themebackground
set the backDrop to backGround 0,0,255 and themeBG 2
put the backDrop into x -- expect x: themebackground
set the backDrop to none

--@ test errors
set the backDrop to black
try
  set the backDrop to purple
catch e
end try
put e into x -- expect x: 2
put the backDrop into x -- expect x: black
put empty into e
try
  set the backDrop to themeBG "x"
catch e
end try
put e into x -- expect x: 13
put the backDrop into x -- expect x: black
set the backDrop to file ""
put the result into x -- expect x: The file can't be found.
put the backDrop into x -- expect x: black
set the backDrop to none

--@ test restricted
set the plugin to true
try
  set the backDrop to black
catch e
end try
put e into x -- expect x: 177
put empty into e
try
  put the backDrop into y
catch e
end try
put e into x -- expect x: 177
set the plugin to false
put the backDrop into x -- expect x: none
