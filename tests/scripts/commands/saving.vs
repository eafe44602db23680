-- save and revert: the words they take, a revert that drops the unsaved
-- changes of the card and its background, and a save that the next revert
-- keeps.

--@ world objects

--@ test words
save other -- expect error: 19

--@ test wordsrevert
revert now -- expect error: 19

--@ test revertdrops
put background field "Notes" into notes
put "typed" into card field "Log"
set the name of card button 1 to "Renamed"
set the name of this background to "Z"
put "typed" into background field "Notes"
revert
put card field "Log" into logtext -- expect logtext: card text
put the short name of card button 1 into named -- expect named: OK
put the short name of this background into back -- expect back: A
put background field "Notes" is notes into same -- expect same: true

--@ test savekeeps
set the name of card button 2 to "Kept"
save
set the name of card button 2 to "Lost"
revert
put the short name of card button 2 into named -- expect named: Kept

--@ test saveall
set the name of card button 2 to "Everywhere"
save all
revert
put the short name of card button 2 into named -- expect named: Everywhere
