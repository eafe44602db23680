-- The colour table of cards and backgrounds: its ID is stored in the record,
-- words and numbers that no project carries, and objects without one. The
-- world is tests/support/objectworld.h.

--@ world objects

--@ test cardclut
set the clut of this card to "default"
put the clut of this card into x -- expect x: -31234
put line 2 of the properties of this card into x -- expect x: clut,-31234
put the clut of card 2 into x -- expect x: 0
set the clut of card 2 to system
put the clut of card 2 into x -- expect x: 0
set the clut of this card to 0
put the clut of this card into x -- expect x: 0

--@ test backgroundclut
set the clut of bg 1 to -31234
put the clut of bg 1 into x -- expect x: -31234
put the clut of this card into x -- expect x: 0

--@ test missing
set the clut of this card to "default"
set the clut of this card to 4242
put the result into x -- expect x: No such resource.
put the clut of this card into x -- expect x: -31234
set the clut of this card to "Sunset"
put the clut of this card into x -- expect x: -31234

--@ test errors
try
  set the clut of button 1 to 5
catch e
end try
put e into x -- expect x: 2
try
  put the clut of button 1 into y
catch e
end try
put e into x -- expect x: 2
