-- sort: the cards of window 1 of Main (IDs 300 to 303) reordered by keys
-- kept in a global and looked up by each card's ID, in every mode.

--@ world objects


--@ script card
function outcome s
  try
    do s
  catch e
    return "error" && e
  end try
  return "ok"
end outcome

--@ script project
function keyof
  global keys
  return line (the short id of this card) - 299 of keys
end keyof
function order
  repeat with i = 1 to 4
    put (the short id of card i) - 299 after r
  end repeat
  return r
end order
function sortedby how
  sort numeric by the short id of this card
  do "sort" && how
  return order()
end sortedby
-- The open and close messages a sort sends, started on card number startat
-- of the cards in ID order, and the card it ends on.
function visitsof how, startat
  global visits
  sort numeric by the short id of this card
  go card startat
  put empty into visits
  do "sort" && how
  return visits & the short id of this card
end visitsof
on openCard
  global visits
  put "open" && the short id of this card & "," after visits
end openCard
on closeCard
  global visits
  put "close" && the short id of this card & "," after visits
end closeCard

--@ test modes
global keys
put "9" & return & "10" & return & "9" & return & "1" into keys
sort numeric by keyof()
put order() into x -- expect x: 4132
put the number of this card into x -- expect x: 1
sort descending numeric by keyof()
put order() into x -- expect x: 2134
sort text by keyof()
put order() into x -- expect x: 4213
sort descending by keyof()
put order() into x -- expect x: 1324

--@ test texts
global keys
put "abc" & return & "ABC" & return & "ab" & return & "Abd" into keys
sort by keyof()
put order() into x -- expect x: 3124
sort descending text by keyof()
put order() into x -- expect x: 4123
put "b" & return & "a" & return & "B" & return & "[" into keys
sort by keyof()
put order() into x -- expect x: 4213

--@ test dates
global keys
put "1/2/2020" & return & "soon" & return & "12/31/2019" & return & empty into keys
sort dateTime by keyof()
put order() into x -- expect x: 2431
sort descending dateTime by keyof()
put order() into x -- expect x: 1324

--@ test international
global keys
put "e" & return & "f" & return & "E" & return & "d" into keys
sort international by keyof()
put order() into x -- expect x: 4132

--@ test errors
put outcome("sort keyof()") into x -- expect x: error 47
put outcome("sort by 1 2") into x -- expect x: error 110

--@ test messages
-- The cards are visited first to last with messages locked; the go to the
-- new card 1 that ends the sort leaves the last card visited (ID 303), also
-- when the keys are read from the cards' stored records, and sends nothing
-- when that card comes first.
global keys
put "b" & return & "a" & return & "d" & return & "c" into keys
put "b" into bkgnd field 1 of card 1
put "a" into bkgnd field 1 of card 2
put "d" into bkgnd field 1 of card 3
put "c" into bkgnd field 1 of card 4
put visitsof("by keyof()", 3) into x -- expect x: close 303,open 301,301
put visitsof("by bkgnd field 1", 3) into x -- expect x: close 303,open 301,301
put visitsof("by char 1 of bkgnd field 1", 3) into x -- expect x: close 303,open 301,301
put visitsof("by keyof()", 2) into x -- expect x: close 303,open 301,301
put visitsof("by bkgnd field 1", 2) into x -- expect x: close 303,open 301,301
put visitsof("by bkgnd field 1", 4) into x -- expect x: close 303,open 301,301
put visitsof("descending numeric by the short id of this card", 1) into x -- expect x: 303
put visitsof("numeric by (the short id of this card) mod 303", 2) into x -- expect x: 303

--@ test fieldkeys
-- A key that is one field's text is read from the cards' stored records
-- without going to each card. Each order must be the one that going to
-- every card gives: the same key joined with empty is evaluated there.
-- Background field 1 is "Notes" on background A (cards 1 and 3) and the
-- unnamed field of the other background (cards 2 and 4); only card 1 has
-- a card field.
put "pear" & return & "Apple" into bkgnd field 1 of card 1
put "apple" into bkgnd field 1 of card 2
put "10" into bkgnd field 1 of card 3
put "9" into bkgnd field 1 of card 4
put "zeta" into card field "Log" of card 1
set the textStyle of word 1 of bkgnd field 1 of card 1 to bold
put sortedby("by bkgnd field 1") into x -- expect x: 3421
put sortedby("by bkgnd field 1 & empty") into x -- expect x: 3421
put sortedby("by field id 1") into x -- expect x: 3421
put sortedby("descending by bkgnd field 1") into x -- expect x: 1243
put sortedby("descending by bkgnd field 1 & empty") into x -- expect x: 1243
put sortedby("numeric by bkgnd field 1") into x -- expect x: 1243
put sortedby("numeric by bkgnd field 1 & empty") into x -- expect x: 1243
put sortedby("international by bkgnd field 1") into x -- expect x: 3421
put sortedby("international by bkgnd field 1 & empty") into x -- expect x: 3421
put sortedby("by bkgnd field" && quote & "Notes" & quote) into x -- expect x: 2431
put sortedby("by bkgnd field" && quote & "Notes" & quote && "& empty") into x -- expect x: 2431
put sortedby("by card field" && quote & "Log" & quote) into x -- expect x: 2341
put sortedby("by card field 1 & empty") into x -- expect x: 2341
-- A key no card has fails the sort, which stops on the last card.
put outcome("sort by bkgnd field" && quote & "None" & quote) into x -- expect x: error 110
put the number of this card into x -- expect x: 4
go card 1
put outcome("sort by bkgnd field" && quote & "None" & quote && "& empty") into x -- expect x: error 110
put the number of this card into x -- expect x: 4

--@ test chunkkeys
-- A key that is a chunk of one field, its numbers literals or ordinals, is
-- cut from the cards' stored records too. For every key and mode the order
-- must be the one going to every card gives (the same key joined with
-- empty): past the end, empty items, quoted words, ranges given backwards,
-- another itemDelimiter, cards without the field.
put "pear 10,1/2/2020,x;3" & return & "Zed" && quote & "q r" & quote && "7,,5;1" into bkgnd field 1 of card 1
put "apple 9,12/31/2019,y;1" & return & "ant" && quote & "a b" & quote && "30,2,;9" into bkgnd field 1 of card 2
put "Fig 100,soon,;2" & return & "moth 4" into bkgnd field 1 of card 3
put "kiwi -2,3/4/2021,z;" & return into bkgnd field 1 of card 4
put "zeta 5,b" into card field "Log" of card 1
put "word 2 of|word 1 to 2 of|word 3 to 1 of|word 0 of|the last word of|middle word of" into keys
put "|item 2 of|item 3 of|item 5 of|last item of|item 2 of line 2 of|first item of line 2 of" after keys
put "|line 2 of|line 2 to 1 of|last line of|char 3 of|char 5 to 3 of|middle char of" after keys
put "|char 2 to 4 of word 1 of line 2 of|word 2 of line 2 of|word 1 of word 2 of|the second word of line 2 of" after keys
put "" into mismatched
set the itemDelimiter to "|"
put "|numeric|dateTime|international|descending|descending numeric" into modes
repeat with i = 1 to the number of items of keys
  repeat with j = 1 to the number of items of modes
    put item j of modes && "by" && item i of keys && "bkgnd field 1" into s
    put "" into bad
    set the itemDelimiter to ","
    if sortedby(s) is not sortedby(s && "& empty") then put s & return after bad
    set the itemDelimiter to ";"
    if sortedby(s) is not sortedby(s && "& empty") then put s && "(;)" & return after bad
    set the itemDelimiter to "|"
    put bad after mismatched
  end repeat
end repeat
put sortedby("by word 1 of card field" && quote & "Log" & quote) into x -- expect x: 2341
put sortedby("numeric by item 1 of word 2 of card field 1") into x -- expect x: 2341
put sortedby("numeric by item 1 of word 2 of card field 1 & empty") into x -- expect x: 2341
put sortedby("numeric by item 1 of word 2 of bkgnd field 1") into x -- expect x: 4213
put sortedby("dateTime by item 2 of bkgnd field 1") into x -- expect x: 3214
put sortedby("by item 3 of line 1 of bkgnd field 1") into x -- expect x: 3124
put mismatched into x -- expect x:
-- A chunk of a field no card has fails the sort as going to each card does.
put outcome("sort by word 1 of bkgnd field" && quote & "None" & quote) into x -- expect x: error 110
put the number of this card into x -- expect x: 4
