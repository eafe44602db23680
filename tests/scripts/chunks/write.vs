-- Writing chunks: put into, before and after lines, items, words and
-- characters; lines and items beyond the end get their delimiters; delete
-- takes a chunk with its delimiter; the arithmetic commands on chunks.

--@ test putlines
put "a" & return & "b" & return & "c" into s
put "X" into line 2 of s
put s into x -- expect x: a\rX\rc
put "Y" before line 3 of s
put s into x -- expect x: a\rX\rYc
put "Z" after line 1 of s
put s into x -- expect x: aZ\rX\rYc

--@ test missinglines
put empty into s
put "X" into line 3 of s
put s into x -- expect x: \r\rX
put "a" & return & "b" into s
put "X" into line 5 of s
put s into x -- expect x: a\rb\r\r\rX
put "a" & return & "b" & return into s
put "X" into line 5 of s
put s into x -- expect x: a\rb\r\r\rX

--@ test missingitems
put "a" into s
put "X" into item 3 of s
put s into x -- expect x: a,,X
put "a" into s
put "X" into item 2 of line 2 of s
put s into x -- expect x: a\r,X
set the itemDelimiter to ";"
put "a" into s
put "X" into item 3 of s
put s into x -- expect x: a;;X

--@ test putwordsandchars
put "one two three" into s
put "X" into word 2 of s
put s into x -- expect x: one X three
put "abcdef" into s
put "X" into char 2 to 4 of s
put s into x -- expect x: aXef
put "X" into char 9 of s
put s into x -- expect x: aXefX
put "Y" into the last char of s
put s into x -- expect x: aXefY

--@ test putordinals
put "a,b,c" into s
put "X" into the last item of s
put s into x -- expect x: a,b,X
put "Y" into the second item of s
put s into x -- expect x: a,Y,X
put "Z" into first item of s
put s into x -- expect x: Z,Y,X

--@ test deletechunks
put "a" & return & "b" & return & "c" into s
delete line 2 of s
put s into x -- expect x: a\rc
delete the last line of s
put s into x -- expect x: a
put "a,b,c" into s
delete item 1 of s
put s into x -- expect x: b,c
put "one  two" into s
delete word 1 of s
put s into x -- expect x: two
put "abc" into s
delete char 2 of s
put s into x -- expect x: ac
put "a" & return & "b" into s
delete line 5 of s
put s into x -- expect x: a\rb

--@ test numbersinchunks
put 5 into n
put 3 after n
put n into x -- expect x: 53
put "a,b" into s
put 1 / 4 into item 2 of s
put s into x -- expect x: a,0.25
set the numberFormat to "0.00"
put 1 / 3 into item 1 of s
put s into x -- expect x: 0.33,0.25
put item 1 of s = 0.33 into x -- expect x: true
put item 2 of s > item 1 of s into x -- expect x: false

--@ test arithmeticonchunks
put "a,7,c" into s
add 3 to item 2 of s
put s into x -- expect x: a,10,c
multiply item 2 of s by 2
put s into x -- expect x: a,20,c
subtract 25 from item 2 of s
put s into x -- expect x: a,-5,c
put empty into e
add 1 to e
put e into x -- expect x: 1

--@ test arithmeticonatext
put "abc" into s
add 1 to s -- expect error: 12

--@ test writetoaconstant
put 1 into empty -- expect error: 45

--@ test writetoaliteral
put 1 into "abc" -- expect error: 45

--@ test missingpreposition
put 1 onto s -- expect error: 2

--@ test wordsafterthecontainer
put 1 into s t -- expect error: 19

--@ test fieldlinebyline
-- A field's text is built line by line and rewritten in place: each put
-- goes on from where the one before it ended, and every line read after
-- is the one written last.
new project "Lines.vl45"
new field
repeat with i = 1 to 30
  put "row" && i into line i of card field 1
end repeat
put "again" into line 30 of card field 1
put "row" && 12 & return & "extra" into line 12 of card field 1
put "row 33" into line 33 of card field 1
put line 13 of card field 1 into x  -- expect x: extra
put line 31 of card field 1 into x  -- expect x: again
put line 33 of card field 1 into x  -- expect x: row 33
delete line 2 of card field 1
put "end" into line 34 of card field 1
put line 2 of card field 1 & "/" & line 32 of card field 1 & "/" & line 33 of card field 1 & "/" & line 34 of card field 1 into x  -- expect x: row 3/row 33//end
