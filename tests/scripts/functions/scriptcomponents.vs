-- The script function on a system without scripting components: nothing to
-- list, and every verb that needs a component fails.

--@ test lists are empty
put script(list) into x -- expect x:
put script(list, open) into x -- expect x:
put script(list, "AppleScript") into x -- expect x:

--@ test do needs a component
get script(do, "AppleScript", "1 + 1") -- expect error: 1

--@ test close of a component never opened
get script(close, "AppleScript") -- expect error: 1

--@ test type of a missing script
get script(type, "nosuchscript") -- expect error: 1

--@ test unknown verbs
get script(frobnicate, "x") -- expect error: 2
