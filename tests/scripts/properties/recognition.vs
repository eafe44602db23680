-- Settings that act on the player: speech recognition opened and closed by
-- its flag and by its phrases, refused in restricted mode, and the object
-- cursors. The world is tests/support/objectworld.h.

--@ world objects

--@ test recognition
put the allowRecog into x -- expect x: false
set the allowRecog to true
put the allowRecog into x -- expect x: true
set the allowRecog to true
put the allowRecog into x -- expect x: true
set the allowRecog to false
put the allowRecog into x -- expect x: false

--@ test phrasesopen
set the recogPhrases to "open" & return & "close"
put the allowRecog into x -- expect x: true
put the recogPhrases into x -- expect x: open\rclose
set the allowRecog to false

--@ test restricted
set the plugin to true
try
  put the allowRecog into x
catch e
end try
put e into x -- expect x: 177
put empty into e
try
  put the recogPhrases into x
catch e
end try
put e into x -- expect x: 177
set the plugin to false

--@ test objectcursors
set the allowObjectCursors to true
put the allowObjectCursors into x -- expect x: true
set the allowObjectCursors to false
put the allowObjectCursors into x -- expect x: false
