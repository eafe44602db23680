-- send: to a part while messages are locked, to the card, the window and the
-- project, also through another card of the window; the words of a literal message that name variables; no target
-- runs the message as a statement; menus that are not in the menu bar, and
-- programs while the window is restricted.

--@ world objects

--@ script button
on ping
  global trail
  put "ping " & the short name of me & ";" after trail
end ping

--@ script card
on show v, w
  global trail
  put "show " & v & "/" & w & ";" after trail
end show

on where
  global trail
  put the short name of me & "/" & field "Notes" & ";" after trail
end where

--@ script window
on hail
  global trail
  put "window;" after trail
end hail

--@ test lockedmessages
global trail
set lockMessages to true
send "ping" to card button "OK"
send "show" to this card
put trail into a -- expect a: ping OK;show /;
set lockMessages to false

--@ test levels
global trail
send "hail" to this window
send "hail" to this card
put trail into a -- expect a: window;window;

--@ test anothercard
-- A card or background the window does not show names the window: the
-- message goes to what it shows, its own background texts in place. A card
-- of a window that is not open stays out of reach.
global trail
send "where" to card "Third"
send "hail" to background id 201
put trail into a -- expect a: Intro/one;window;
send "where" to card 1 of window 2 -- expect error: 79

--@ test partofanothercard
-- A part of a card its window does not show is reached along that card's
-- path, while messages are locked too: a card button, a card field and a
-- button of another background.
global trail
set the script of card field "Log" to the script of card button "OK"
set the script of background button "Go" to the script of card button "OK"
go to card 2
set lockMessages to true
send "ping" to card button "OK" of card 1
send "ping" to card field "Log" of card 1
send "ping" to background button "Go" of card 1
set lockMessages to false
send "where" to card button "OK" of card "Intro"
put trail into a -- expect a: ping OK;ping Log;ping Go;Intro/one;
put the number of this card into a -- expect a: 2

--@ test substitution
global trail
put 5 into x
put "abc" into y
send "show x,y" to this card
put "show x" into m
send m to this card
put trail into a -- expect a: show 5/abc;show x/;
send "show X, z" to this card
put trail into b -- expect b: show 5/abc;show x/;show 5/z;

--@ test statement
put 1 into n
put "add 2 to n" into m
send m
put n into a -- expect a: 3

--@ test statementliteral
-- The literal's n is replaced by its value: "add 2 to 1".
put 1 into n
send "add 2 to n" -- expect error: 45

--@ test menunotinbar
send "itemSelect" to menu "File" -- expect error: 79

--@ test itemnotinbar
send "itemSelect" to item 1 of menu "File" -- expect error: 79

--@ test program
send "hello" to program "Finder"

--@ test programrestricted
set the plugin to true
send "hello" to program "Finder" -- expect error: 175

--@ test nota
send "ping" for this card -- expect error: 7

--@ test extrawords
send "ping" to this card now -- expect error: 2
