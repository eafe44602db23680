-- Going to another card while the background is edited ends the editing,
-- and the card arrived at hears "editBackgroundChange false". An error in
-- that handler belongs to the script that went: the go answers it, and what
-- the go would have done after it is not done.

--@ world objects

--@ script project
on editBackgroundChange editing
  global heard
  put editing after heard
  if editing is false then put 1 + "abc" into editing
end editBackgroundChange
on openCard
  global heard
  put "/opened" after heard
end openCard

--@ test goendsediting
global heard
set the editBackground to true
put heard into a -- expect a: true
put empty into heard
put "untouched" into e
try
  go next card
catch e
end try
put e into b -- expect b: 9
put heard into c -- expect c: false
put the editBackground into d -- expect d: false
put the number of this card into f -- expect f: 2
