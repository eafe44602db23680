-- Projects made with the new command, from an empty folder: the first test
-- makes a project file with cards, a background and a window and puts text
-- into a field of its second card; every window and file is closed when a
-- test ends, so the later tests read the file again from the disk.

-- The stand-ins every test here passes through until their subsystems arrive.

--@ world objects keep

--@ test make
new project "Made.vl45"
put the short name of this project into x -- expect x: Made.vl45
put the id of this card into x -- expect x: card ID 101
new card
new field
put "hello" into card field 1 of card 2
put card field 1 into x -- expect x: hello
new background
put the short id of this background into x -- expect x: 103
new window
put the short id of this window into x -- expect x: 101
put there is a card 1 of window 2 into x -- expect x: true

--@ test reopen
put there is a window 2 of project "Made.vl45" into x -- expect x: true
put card field 1 of card 2 of project "Made.vl45" into x -- expect x: hello
put the short id of card 2 of project "Made.vl45" into x -- expect x: 102
put the short id of last card of project "Made.vl45" into x -- expect x: 104
put the short id of background 2 of project "Made.vl45" into x -- expect x: 103
put the name of card field 1 of card 2 of project "Made.vl45" into x -- expect x: card field ID 100

--@ test changeagain
put "again" into card field 1 of card 2 of project "Made.vl45"
put card field 1 of card 2 of project "Made.vl45" into x -- expect x: again

--@ test readagain
put card field 1 of card 2 of project "Made.vl45" into x -- expect x: again
