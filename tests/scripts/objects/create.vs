-- The new command from an empty folder: a project file with windows,
-- backgrounds and cards, field texts that outlive closing the file, and the
-- messages new objects announce themselves with.

-- The stand-ins every test here passes through until their subsystems arrive.

--@ script back
on newCard
  global made
  put "card," after made
end newCard
on newBackground
  global made
  put "background," after made
end newBackground
on newWindow
  global made
  put "window," after made
end newWindow
on newProject
  global made
  put "project," after made
end newProject
on newField
  global made
  put "field," after made
end newField
on newButton
  global made
  put "button," after made
end newButton

--@ test makeproject
new project "Notes.vl45"
set editBackground to true
new field
set editBackground to false
new card
put "hello" into field 1 of card 2
new card
new field
put "on card 3" into card field 1
new background
new window
put field 1 of card 2 of window 1 into x  -- expect x: hello
put field 1 of card 1 of window 1 into x  -- expect x:

--@ test reopen
-- The file was closed after the last test: reading it opens it again.
put field 1 of card 2 of project "Notes.vl45" into x  -- expect x: hello
put card field 1 of card 3 of project "Notes.vl45" into x  -- expect x: on card 3
put field 1 of card 1 of project "Notes.vl45" into x  -- expect x:
put "hello again" into field 1 of card 2 of project "Notes.vl45"
put field 1 of card 2 of project "Notes.vl45" into x  -- expect x: hello again

--@ test reopenagain
put field 1 of card 2 of project "Notes.vl45" into x  -- expect x: hello again

--@ test chunks
new project "Chunks.vl45"
new field
put "one two three" into card field 1
put "2" into word 2 of card field 1
put "!" after card field 1
put "[" before char 1 of card field 1
put card field 1 into x  -- expect x: [one 2 three!
put "a" into line 3 of card field 1
put card field 1 into x  -- expect x: [one 2 three!\r\ra
get word 2 of card field 1  -- expect it: 2
put "x" into card field 2  -- expect error: 11

--@ test messages
global made
put empty into made
new project "Messages.vl45"
put made into m  -- expect m: project,window,background,card,
put empty into made
new card
put made into m  -- expect m: card,
put empty into made
new background
put made into m  -- expect m: background,card,
put empty into made
new window
put made into m  -- expect m: window,background,card,
put empty into made
new field
new button
put made into m  -- expect m: field,button,

--@ test errors
new project "Errors.vl45"
new card hide extension  -- expect error: 19

--@ test invisible
new project "Invisible.vl45"
new invisible card  -- expect error: 2
