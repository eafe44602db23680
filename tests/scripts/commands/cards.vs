-- Deleting the current card (clear card, delete card) with its messages
-- and the window's page list, and the card clipboard's function.
-- Window 1 of Main: cards ID 300 (background 200), 301 (201), 302 (200)
-- and 303 (201). Window 3 holds one card.

--@ world objects


--@ script window
on deleteCard
  global trail, stay
  put "deleteCard" && the short id of this card & "," after trail
  if stay is true then go to card 1
end deleteCard

on deleteBackground
  global trail
  put "deleteBackground" && the short id of this background & "," after trail
end deleteBackground

--@ script card
function cardids
  put empty into o
  repeat with i = 1 to the number of cards
    put the short id of card i & "," after o
  end repeat
  return o
end cardids

function outcome s
  try
    do s
  catch e
    return "error" && e
  end try
  return "ok"
end outcome

--@ test deletecard
global trail
put empty into trail
go to card 2
delete card
put trail into x -- expect x: deleteCard 301,
put cardids() into x -- expect x: 300,302,303,
-- the next card is shown at its new position
put the short id of this card && the number of this card into x -- expect x: 302 2
go to card 3
put empty into trail
clear card
-- 303 was the last card of background 201: both go
put trail into x -- expect x: deleteCard 303,deleteBackground 201,
put cardids() into x -- expect x: 300,302,
-- the last card's next card is the first
put the short id of this card into x -- expect x: 300
put the number of backgrounds into x -- expect x: 1

--@ test lastofbackground
global trail
new background
put the short id of this background into b
put the number of backgrounds into x -- expect x: 3
put empty into trail
delete card
put trail = "deleteCard" && word 1 of cardids() into x
put the number of backgrounds into x -- expect x: 2
put the number of cards into x -- expect x: 4
put trail contains ("deleteBackground" && b) into x -- expect x: true

--@ test cancelled
global trail, stay
put true into stay
go to card 3
delete card
put cardids() into x -- expect x: 300,301,302,303,
put the short id of this card into x -- expect x: 300

--@ test locked
global trail
put empty into trail
set the lockMessages to true
go to card 4
delete card
put trail into x -- expect x: 
put cardids() into x -- expect x: 300,301,302,
put the short id of this card into x -- expect x: 300

--@ test refused
put outcome("go to window 3" & return & "delete card") into x -- expect x: error 105
put clipBoard(card) into x -- expect x: 

--@ test copypaste
copy card 2
put clipBoard(card) into x
put word 1 to 7 of x into y -- expect y: Card ID 301 of window ID 100
put the clipBoard into y -- expect y: cards
go to card 3
paste card
-- after the current card, with the background it came from
put the number of this card && the number of cards into x -- expect x: 4 5
put the short id of this background into x -- expect x: 201
put the number of backgrounds into x -- expect x: 2
put field 1 into x -- expect x: two
put the short id of this card into x -- expect x: 304
-- into another window: a copy of the background comes too
go to window 2
paste card
put the number of backgrounds && the number of cards into x -- expect x: 2 4
put the short id of this background is not 201 into x -- expect x: true
put field 1 into x -- expect x: two
copy card button 1 of card 1 of window 1
put clipBoard(card) into x -- expect x: 
put the clipBoard into x -- expect x: objects

--@ test cutcard
go to card 3
cut card
put cardids() into x -- expect x: 300,301,303,
put the clipBoard into x -- expect x: cards
go to card 1
paste card
put cardids() into x -- expect x: 300,304,301,303,
put field 1 into x -- expect x: three
