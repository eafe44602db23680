-- find: the fields of window 1 of Main searched card by card (card 1 holds
-- card field "Log"; bkgnd field 1 is "Notes" on cards 1 and 3, the field of
-- the other background on cards 2 and 4), with the match described.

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
on setup
  put "a world apart" into card field 1 of card 1
  put "the big cat" & return & "sat on a mat" into bkgnd field 1 of card 1
  put "cat bag" into bkgnd field 1 of card 2
  put "hello World" & return & "two" & return & "of wor ld" into bkgnd field 1 of card 3
  put "nothing" into bkgnd field 1 of card 4
end setup
function where
  return the number of this card && the foundText && "|" && the foundChunk && "|" && the foundLine
end where

--@ test modes
setup
find "wor"
put where() into x -- expect x: 1 world | char 3 to 7 of card field 1 | line 1 of card field 1
find "orld"
put the result into x -- expect x: Not found.
put the foundText into x -- expect x: 
find chars "orld"
put where() into x -- expect x: 1 orld | char 4 to 7 of card field 1 | line 1 of card field 1
find word "wor"
put where() into x -- expect x: 3 wor | char 20 to 22 of bkgnd field 1 | line 3 of bkgnd field 1
find whole "big cat"
put where() into x -- expect x: 1 big cat | char 5 to 11 of bkgnd field 1 | line 1 of bkgnd field 1
find "cat big"
put where() into x -- expect x: 1 cat | char 9 to 11 of bkgnd field 1 | line 1 of bkgnd field 1
find string "at b"
put where() into x -- expect x: 2 at b | char 2 to 5 of bkgnd field 1 | line 1 of bkgnd field 1
find "   "
put the result into x -- expect x: Not found.
find "WORLD"
put where() into x -- expect x: 3 World | char 7 to 11 of bkgnd field 1 | line 1 of bkgnd field 1

--@ test runs
-- A normal find reports the run of characters of the class its text begins
-- with: after a word, a full stop ends the match; after a dash, a letter.
setup
put "see v1.2 and x-abc" into card field 1 of card 1
find "v1.2"
put where() into x -- expect x: 1 v1 | char 5 to 6 of card field 1 | line 1 of card field 1
find "-ab"
put where() into x -- expect x: 1 - | char 15 to 15 of card field 1 | line 1 of card field 1

--@ test repeats
setup
find "wor"
put where() into x -- expect x: 1 world | char 3 to 7 of card field 1 | line 1 of card field 1
find "wor"
put where() into x -- expect x: 3 World | char 7 to 11 of bkgnd field 1 | line 1 of bkgnd field 1
find "wor"
put where() into x -- expect x: 3 wor | char 20 to 22 of bkgnd field 1 | line 3 of bkgnd field 1
find "wor"
put where() into x -- expect x: 1 world | char 3 to 7 of card field 1 | line 1 of card field 1
put the foundField into x -- expect x: card field 1
put word 1 to 4 of the foundWindow into x -- expect x: window "Tools" of project

--@ test infield
setup
find "cat" in field 1
put where() into x -- expect x: 1 cat | char 9 to 11 of bkgnd field 1 | line 1 of bkgnd field 1
find "world" in card field 1
put where() into x -- expect x: 1 world | char 3 to 7 of card field 1 | line 1 of card field 1
find "hello" in card field 1
put the result into x -- expect x: Not found.
put outcome("find 1 in button 1") into x -- expect x: error 2
put outcome("find 1 2") into x -- expect x: error 19

--@ test skipped
setup
set the dontSearch of card field 1 of card 1 to true
find "world"
put where() into x -- expect x: 3 World | char 7 to 11 of bkgnd field 1 | line 1 of bkgnd field 1

--@ test cleared
setup
find "wor"
find "wor"
put the number of this card into x -- expect x: 3
click at 1,1
find "wor"
put where() into x -- expect x: 3 World | char 7 to 11 of bkgnd field 1 | line 1 of bkgnd field 1

--@ test fresh
setup
find "wor"
put the number of this card into x -- expect x: 1
new card
go card 1
find "wor"
put where() into x -- expect x: 1 world | char 3 to 7 of card field 1 | line 1 of card field 1

--@ test centred
setup
set the style of card field 1 to scrolling
set the rect of card field 1 to 10,10,200,70
repeat with i = 1 to 100
  put "line" && i & return after lines
end repeat
put lines & "the needle" into card field 1
find "needle"
put the foundLine into x -- expect x: line 101 of card field 1
put the scroll of card field 1 > 0 into x -- expect x: true
put the scroll of card field 1 < the textHeightSum of card field 1 into x -- expect x: true

--@ test lists
-- A list field is never searched: its lines are for choosing, not reading;
-- the same text in an ordinary field is found.
setup
put "Apples" & return & "Quinces" & return & "Pears" into card field 1
set the style of card field 1 to list
find "Quinces"
put the result into x -- expect x: Not found.
set the style of card field 1 to rectangle
find "Quinces"
put where() into x -- expect x: 1 Quinces | char 8 to 14 of card field 1 | line 2 of card field 1

--@ test passedover
-- Cards whose stored records lack a word of the search are passed over
-- without being read; a card whose record holds the word outside its
-- fields (its name) is read and passed; the match past many cards is still
-- found, in either case of letters, and found again from there.
setup
repeat 60 times
  new card
end repeat
put "the Needle here" into bkgnd field 1 of card 50
set the name of card 20 to "needle"
put "needle and thread" into card field 1 of card 1
go card 2
find "NEEDLE thread"
put where() into x -- expect x: 1 needle | char 1 to 6 of card field 1 | line 1 of card field 1
go card 2
find "needle"
put where() into x -- expect x: 50 Needle | char 5 to 10 of bkgnd field 1 | line 1 of bkgnd field 1
find "needle"
put where() into x -- expect x: 1 needle | char 1 to 6 of card field 1 | line 1 of card field 1
find "needle"
put where() into x -- expect x: 50 Needle | char 5 to 10 of bkgnd field 1 | line 1 of bkgnd field 1
find "thimble"
put the result into x -- expect x: Not found.
