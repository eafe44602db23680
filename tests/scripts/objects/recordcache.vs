-- Cards read again and again through a record cache far smaller than the
-- project: with an object cache of 10 and 60 cards, every visit drops the
-- least recently used record and reads the card from the file, its parts
-- made in blocks the dropped records gave back. Each card must come back
-- with its own name, field text and user property, also once the project
-- is closed and read from the disk.

--@ world objects keep

--@ test churn
new project "Churn.vl45"
set the objectCache to 10
repeat with i = 1 to 60
  new card
  set the name of this card to "c" & i
  new field
  put "text of card " & i & return & "line two" into card field 1
  define "visited" of this card
  set the visited of this card to i * 3
end repeat
put the number of cards into x -- expect x: 61
put empty into wrong
repeat 2 times
  repeat with i = 2 to 61
    go card i
    put i - 1 into k
    if the short name of this card is not ("c" & k) then put "name of card " & i & return after wrong
    if card field 1 is not ("text of card " & k & return & "line two") then put "text of card " & i & return after wrong
    if the visited of this card is not (k * 3) then put "property of card " & i & return after wrong
  end repeat
end repeat
put wrong into x -- expect x: 
put the short name of card 31 into x -- expect x: c30

--@ test reopen
put line 1 of card field 1 of card 45 of project "Churn.vl45" into x -- expect x: text of card 44
put the short name of card 61 of project "Churn.vl45" into x -- expect x: c60
put the number of cards of project "Churn.vl45" into x -- expect x: 61
