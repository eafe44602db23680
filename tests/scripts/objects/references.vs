-- Object references over real project files: which object a reference
-- reaches, and the names and IDs of objects in their forms. The world is
-- described in tests/support/objectworld.h: window 1 "Tools" of Main shows
-- card 1 "Intro"; the tests run in the script of its card button 1 "OK".

--@ world objects

--@ test exists
put there is a card 3 into x -- expect x: true
put there is a card 9 into x -- expect x: false
put there is not a card 9 into x -- expect x: true
put there is a button "ok" into x -- expect x: true
put there is a card button 3 into x -- expect x: false
put there is a card 2 of window 2 into x -- expect x: true
put there is a window 4 into x -- expect x: false
put there is a card "Far" of project "Other.vl45" into x -- expect x: true
put there is a card 3 of project "Other.vl45" into x -- expect x: false
put there is an item 4 of menu "file" into x -- expect x: true

--@ test ordinals
put the id of the first card into x -- expect x: card ID 300
put the id of last card into x -- expect x: card ID 303
put the id of middle card into x -- expect x: card ID 302
put the id of next card into x -- expect x: card ID 301
put the id of prev card into x -- expect x: card ID 303
put the id of next card of background 1 into x -- expect x: card ID 302
put the id of last card of background 2 into x -- expect x: card ID 303
put the short id of card 1 of last window into x -- expect x: 320
put the short id of any card into x
put x is in "300 301 302 303" into y -- expect y: true

--@ test byidandname
put the short name of card id 302 into x -- expect x: Third
put the id of card Intro into x -- expect x: card ID 300
put the id of card "third" into x -- expect x: card ID 302
put the id of window "tools" into x -- expect x: window ID 100
put the short id of button "ok" into x -- expect x: 5
put the short id of part 4 into x -- expect x: 8
put the id of background "A" into x -- expect x: 200

--@ test nameforms
put the name of card 1 into x -- expect x: card "Intro"
put the name of card 2 into x -- expect x: card ID 301
put the short name of card 1 into x -- expect x: Intro
put the short name of card 2 into x -- expect x:
put the name of background 1 into x -- expect x: bkgnd "A"
put the name of background button 1 into x -- expect x: bkgnd button "Go"
put the name of button 2 into x -- expect x: card button ID 7
put the name of window 2 into x -- expect x: window ID 101
put the short name of window 1 into x -- expect x: Tools
put the name of menu "edit" into x -- expect x: menu "Edit"
put the name of item 2 of menu 1 into x -- expect x: item "Open"
put the name of me into x -- expect x: card button "OK"
put the name of this project into x -- expect x: project "Main.vl45"
put the short name of this project into x -- expect x: Main.vl45
put the short name of card 2 of project "Other.vl45" into x -- expect x: Far

--@ test idforms
put the id of card 2 into x -- expect x: card ID 301
put the short id of card 2 into x -- expect x: 301
put the id of button 2 into x -- expect x: 7
put the abbreviated id of button 2 into x -- expect x: card button ID 7
put the id of field 1 of card 2 into x -- expect x: 1
put the abbreviated id of field 1 of card 2 into x -- expect x: bkgnd field ID 1
put the long id of card 2 into x
put x starts with "card ID 301 of window ID 100 of project " into y -- expect y: true
put x ends with "/Main.vl45" & quote into y -- expect y: true
put the long name of button "ok" into x
put x starts with "card button " & quote & "OK" & quote & " of card " & quote & "Intro" & quote into y -- expect y: true
put the long id of item 1 of menu 1 into x
put x starts with "item ID 1 of menu ID 100 of project " into y -- expect y: true

--@ test fieldtexts
put field 1 into x -- expect x: one
put field 1 of card 3 into x -- expect x: three
put field 1 of card 2 into x -- expect x: two
put card field "log" into x -- expect x: card text
put field 1 of card 1 of project "Other.vl45" into x -- expect x: far away
put field "Notes" into x -- expect x: one

--@ test nocard
get the name of card 9 -- expect error: 51

--@ test nowindow
get the id of window 4 -- expect error: 61

--@ test nobackground
get the id of card 1 of background 3 -- expect error: 60

--@ test nopart
get the name of graphic 2 -- expect error: 11

--@ test noitem
get the name of item 5 of menu 1 -- expect error: 64

--@ test nomenu
get the name of menu 3 -- expect error: 63

--@ test noproject
get the id of card 1 of project "Missing.vl45" -- expect error: 62

--@ test messagebox
get the name of msg -- expect error: 59
