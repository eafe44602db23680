-- A failing statement sends "scriptError" with its number to the object
-- whose script failed: the object itself while its window is open, here a
-- button, the card and a field of the shown card.

-- The stand-ins every test here passes through until their subsystems arrive.

--@ world objects

--@ script card
on cardfails
  get the name of card 99 -- expect error: 51
end cardfails
on scriptError n
  global where
  put "card " & n into where -- expect where: card 51
end scriptError

--@ script field
on boom
  get the id of window 9 -- expect error: 61
end boom
on scriptError n
  global where
  put "field " & n into where -- expect where: field 61
end scriptError

--@ test tobutton
on scriptError n
  global got
  put n into got -- expect got: 11
end scriptError
get the name of card graphic 5 -- expect error: 11

--@ test tocard
cardfails

--@ test tofield
send "boom" to card field "log"
