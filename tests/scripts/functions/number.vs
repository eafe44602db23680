-- The number function in its parenthesis form (the "of" forms arrive
-- through the number property): parts by class and owner, cards, backgrounds,
-- windows, menus and their items, open windows and the chunks of a value.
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
