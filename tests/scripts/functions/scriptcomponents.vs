-- The script function on a system without scripting components: nothing to
-- list, and every verb that needs a component fails.

--@ test lists are empty
put script(list) into x -- expect x:
put script(list, open) into x -- expect x:
put script(list, "AppleScript") into x -- expect x:

--@ test do needs a component
--@ standins currentscrap, killall, readesk
get script(do, "AppleScript", "1 + 1") -- expect error: 1

--@ test close of a component never opened
--@ standins currentscrap
get script(close, "AppleScript") -- expect error: 1

--@ test type of a missing script
--@ standins currentscrap
get script(type, "nosuchscript") -- expect error: 1

--@ test unknown verbs
--@ standins currentscrap
get script(frobnicate, "x") -- expect error: 2
