-- select: field text and chunks in the open field, parts with their tools,
-- nothing, and a reference held in a variable.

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

--@ test fieldtext
put "one" & return & "two" & return & "three" into card field "Log"
select text of card field "Log"
put word 1 to 8 of the selectedChunk into x -- expect x: char 1 to 13 of card field 1
select after text of card field "Log"
put word 1 to 8 of the selectedChunk into x -- expect x: char 14 to 13 of card field 1
select before text of card field "Log"
put word 1 to 8 of the selectedChunk into x -- expect x: char 1 to 0 of card field 1
select line 2 of card field "Log"
put the selectedText into x -- expect x: two
put "line 3 of card field" && quote & "Log" & quote into r
select r
put the selectedText into x -- expect x: three
select after word 1 of line 3 of card field "Log"
put word 1 to 8 of the selectedChunk into x -- expect x: char 14 to 13 of card field 1
select empty
put word 1 to 8 of the selectedChunk into x -- expect x: 

--@ test listfield
-- A list field's lines are chosen by its hilitedLines, not selected as
-- text: selecting a line or its text succeeds and leaves the list as it was.
put "one" & return & "two" & return & "three" into card field "Log"
set the style of card field "Log" to list
set the hilitedLines of card field "Log" to 1
put outcome("select line 3 of card field 1") && the hilitedLines of card field 1 into x -- expect x: ok 1
put outcome("select text of card field 1") && the hilitedLines of card field 1 into y -- expect y: ok 1

--@ test parts
select card button "OK"
put the selectedChunk into x -- expect x: 

--@ test partstools
-- Selecting a part takes the tool of its class and selects it alone;
-- selecting text takes the browse tool again.
select card button "OK"
put the tool into a -- expect a: button tool
put getSelected(this card) into b -- expect b: cd btn ID 5
select card field "Log"
put the tool into c -- expect c: field tool
put getSelected(this card) into d -- expect d: cd fld ID 6
select card graphic "Line"
put the tool into e -- expect e: graphic tool
select text of card field "Log"
put the tool into f -- expect f: browse tool

--@ test errors
-- A reading that fails is tried again on the value of the words: a
-- variable's text is read as the selection, and its error is the answer.
put "text card field 1" into r
put outcome("select r") into x -- expect x: error 16
select r -- expect error: 5

--@ test notfield
put "text of card button 1" into r
select r -- expect error: 10

--@ test extra
-- The direct reading stops at the extra word; the words as a value do not read.
select card button "OK" now -- expect error: 16

--@ test notpart
put "this card" into r
select r -- expect error: 2

--@ test centres
-- A line outside the view of a scrolling field comes into the middle of it,
-- where find puts a match on the same line; a line in view stays where it is.
set the style of card field "Log" to scrolling
set the rect of card field "Log" to 0,0,180,60
repeat with i = 1 to 30
  put "row" & i & return after rows
end repeat
put "target" into line 20 of rows
put rows into card field "Log"
find "target"
put the scroll of card field "Log" into found
select empty
set the scroll of card field "Log" to 0
select line 20 of card field "Log"
put the scroll of card field "Log" = found and found > 0 into a -- expect a: true
select line 19 of card field "Log"
put the scroll of card field "Log" = found into b -- expect b: true
select line 2 of card field "Log"
put the scroll of card field "Log" into c -- expect c: 0
