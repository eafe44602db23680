-- The number function in its parenthesis form (the "of" forms arrive
-- through the number property): parts by class and owner, cards, backgrounds,
-- windows, menus and their items, open windows and the chunks of a value;
-- and what it counts of an owner that is not there, in both forms.
--@ world objects

--@ script card
function outcome s
  try
    get value(s)
  catch e
    return "error" && e
  end try
  return "ok" && it
end outcome

--@ test parts
put number(buttons) into x -- expect x: 2
put number(card buttons) into x -- expect x: 2
put number(bg buttons) into x -- expect x: 1
put number(fields) into x -- expect x: 1
put number(card fields) into x -- expect x: 1
put number(graphics) into x -- expect x: 1
put number(card parts) into x -- expect x: 4
put number(card buttons of card 2) into x -- expect x: 0
put outcome("number(card windows)") into x -- expect x: error 2

--@ test cards
put number(cards) into x -- expect x: 4
put number(backgrounds) into x -- expect x: 2
put number(cards of background 2) into x -- expect x: 2
put number(cards of background "A") into x -- expect x: 2
put number(cards of window 2) into x -- expect x: 3
put number(windows) into x -- expect x: 3
put number(menus) into x -- expect x: 2
put number(items of menu "File") into x -- expect x: 4
put number(items of menu "Edit") into x -- expect x: 0
put number(this windows) into x -- expect x: 1
put outcome("number(this cards)") into x -- expect x: error 2
put outcome("number(nothing)") into x -- expect x: error 4

--@ test chunks
put "a" & return & "b,c" & return & "d e" into v
put number(lines of v) into x -- expect x: 3
put number(items of v) into x -- expect x: 2
put number(words of v) into x -- expect x: 4
put number(chars of v) into x -- expect x: 9
put number(lines of v) + 1 into x -- expect x: 4
put outcome("number(lines)") into x -- expect x: error 5

--@ test missingowners
-- An owner that cannot be read answers its own error, as any other
-- reference to it does, never that of reading the words as one object.
put outcome("the number of card fields of card id 99999") into x -- expect x: error 51
put outcome("the number of card buttons of card id 99999") into x -- expect x: error 51
put outcome("the number of buttons of card id 99999") into x -- expect x: error 51
put outcome("the number of fields of card id 99999") into x -- expect x: error 51
put outcome("the number of bg buttons of card id 99999") into x -- expect x: error 51
put outcome("the number of graphics of card 99") into x -- expect x: error 51
put outcome("the number of card parts of card 99") into x -- expect x: error 51
put outcome("number of card fields of card id 99999") into x -- expect x: error 51
put outcome("number(card fields of card id 99999)") into x -- expect x: error 51
put outcome("the number of bg fields of background id 999") into x -- expect x: error 60
put outcome("the number of cards of background 9") into x -- expect x: error 60
put outcome("the number of cards of window 9") into x -- expect x: error 61
put outcome("the number of backgrounds of window 9") into x -- expect x: error 61
put outcome("the number of card buttons of window 9") into x -- expect x: error 61
put outcome("the number of items of menu 9") into x -- expect x: error 63
put outcome("the number of objects of card field 9") into x -- expect x: error 11
put outcome("the number of lines of card field 9") into x -- expect x: error 11
put outcome("the number of windows of card 1") into x -- expect x: error 2
-- What is no count is still the number of the object.
put outcome("the number of card 3") into x -- expect x: ok 3
put outcome("the number of this card") into x -- expect x: ok 1
put outcome("the number of card button 1") into x -- expect x: ok 1
put outcome("the number of background 2") into x -- expect x: ok 2
put outcome("the number of item 2 of menu 1") into x -- expect x: ok 2
put outcome("the number of card buttons of card id 300") into x -- expect x: ok 2

--@ test missingownerstops
put the number of card fields of card id 99999 into x -- expect error: 51

--@ test missingownertoscripterror
on scriptError n
  global got
  put n into got -- expect got: 51
end scriptError
get the number of card buttons of card id 99999 -- expect error: 51
