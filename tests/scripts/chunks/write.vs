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

--@ test fieldscrollkept
-- Text put into a whole field shows it from the top; put into a line of it,
-- or before or after all of it, the field stays where it was scrolled.
new project "Scrolled.vl45"
new field
set the style of card field 1 to scrolling
repeat with i = 1 to 100
  put "line" && i & return after lines
end repeat
put lines into card field 1
set the scroll of card field 1 to 200
put "x" into line 3 of card field 1
put "x" after card field 1
put "x" before card field 1
put the scroll of card field 1 into x -- expect x: 200
new card
put "x" after card field 1 of card 1
put the scroll of card field 1 of card 1 into x -- expect x: 200
put "x" into card field 1 of card 1
put the scroll of card field 1 of card 1 into x -- expect x: 0

--@ test putintoachunkofavariable
-- "put a & b into line k of v" (item, word, char, a chain of them; into,
-- before, after), k a literal or a variable holding a whole number, writes
-- where v's text lies; "line (k) of v" resolves the chunk the general way.
-- The two agree over texts of every shape, chunks past the end (whose
-- missing delimiters come first), empty chunks, a value that reads v, a
-- number in v, and the item delimiter changed between statements.
put "first line, with items" & return & "c,,d" & return & return & "e f  g, more words here" & return into t1
put "x y z and a text longer than an inline one" into t2
put quote & "q r" & quote && "s,t" & return & "  leading,  spaces  " & return & ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,," into t3
put empty into t4
put "one" & return & "two" & return & "three" & return & "four, the last line of five" into t5
put putmismatches(t1) & putmismatches(t2) & putmismatches(t3) & putmismatches(t4) & putmismatches(t5) into x -- expect x:
set the itemDelimiter to "e"
put putmismatches(t1) & putmismatches(t5) into y -- expect y:
set the itemDelimiter to ","
put "a text of more than thirty-one characters" into s
put 2 into k
put s & "!" into item k of s
put s into z -- expect z: a text of more than thirty-one characters,a text of more than thirty-one characters!
put 12345 into n
put "x" into char k of n
put n into w -- expect w: 1x345
-- Numbers joined into the chunk are written under the number format.
set the numberFormat to "0.00"
put "a text of more than thirty-one characters" into a
put a into b
put 1 / 3 into share
put share && k into line k of a
put share && k into line (k) of b
put a & "/" & b into v -- expect v: a text of more than thirty-one characters\r0.33 2.00/a text of more than thirty-one characters\r0.33 2.00

--@ test putintoachunknumberthatisnotanumber
put "a text of more than thirty-one characters" into a
put "two" into k
put "x" into line k of a -- expect error: 13

function putmismatches t
  put empty into bad
  repeat with k = 1 to 7
    put t & "" into a
    put t & "" into b
    put "<" & k & ">" into line k of a
    put "<" & k & ">" into line (k) of b
    put "[" && k into item k of a
    put "[" && k into item (k) of b
    put k after word k of a
    put k after word (k) of b
    put "c" & k before char k of a
    put "c" & k before char (k) of b
    put "i" & k into item 2 of line k of a
    put "i" & k into item (2) of line (k) of b
    put empty into word k of line 2 of a
    put empty into word (k) of line (2) of b
    put comma into the last item of a
    put comma into the last item of b
    if a & "|" is not b & "|" or length(a) <> length(b) then put k & ":" & a & "/" & b & "," after bad
  end repeat
  -- Line after line, up and then down, as a loop builds a text.
  put t & "" into a
  put t & "" into b
  repeat with k = 1 to 12
    put "line" && k into line k of a
    put "line" && k into line (k) of b
    put k & comma after item k of line 3 of a
    put k & comma after item (k) of line (3) of b
  end repeat
  repeat with k = 12 down to 1
    put "L" & k into line k of a
    put "L" & k into line (k) of b
    if line k of a & "|" is not line (k) of b & "|" then put "read" && k & "," after bad
  end repeat
  if a & "|" is not b & "|" or length(a) <> length(b) then put "loop:" & a & "/" & b & "," after bad
  return bad
end putmismatches

--@ test getachunkintoit
-- "get line k of v" copies the chunk into "it" where v's text lies; "get
-- line (k) of v" reads it the general way. Short and long chunks follow
-- one another in "it" (a text given back, a text reused), "it" may be the
-- variable cut, and "it" is whole afterwards for a put after it.
put "a short line" & return & "a line that is longer than thirty-one characters" & return & "c,d" into t
put empty into seen
repeat with k = 1 to 4
  get line k of t
  put it & "|" after seen
  get line (k) of t
  put it & "|" after seen
end repeat
put seen into x -- expect x: a short line|a short line|a line that is longer than thirty-one characters|a line that is longer than thirty-one characters|c,d|c,d|||
get line 2 of t
get word 3 of it
put it into y -- expect y: that
get line 2 of t
get char 3 to 40 of it
put "!" after it
put it into z -- expect z: line that is longer than thirty-one ch!
get line 2 of t
get item 1 of line 1 of t
put "?" after it
put it into w -- expect w: a short line?
get line 2 of t
put it into v
get line 1 of t
put v & "/" & it into u -- expect u: a line that is longer than thirty-one characters/a short line

--@ test joinedoperandsafteravariable
-- Operands of every length up to 40 (and longer ones whose numbers land
-- where a value's widest text would no longer fit in the joined text)
-- appended to a variable as they lie, and through a value in parentheses,
-- which the evaluator joins: both must give the same text.
put "a text of more than thirty-one characters" into base
put empty into w
put empty into bad
repeat with n = 0 to 40
  put base into a
  put base into b
  put w & "|" && n & w & 2.5 & return after a
  put (w & "|" && n & w & 2.5 & return) after b
  if a & "|" is not b & "|" then put n & "," after bad
  put "x" after w
end repeat
repeat 6 times
  put w after w
end repeat
put char 1 to 250 of w into w
repeat with n = 1 to 3
  put base into a
  put base into b
  put w & n & w & n after a
  put (w & n & w & n) after b
  if a & "|" is not b & "|" then put "long" && n & "," after bad
  put "y" after w
end repeat
-- Many appends to one variable, which go into its block's room until it
-- grows, each item read back as it is appended: the same text both ways.
put empty into a
put empty into b
repeat with n = 1 to 400
  put n & comma after a
  put (n & comma) after b
  if item n of a is not n then put "item" && n & "," after bad
end repeat
if a is not b then put "appended," after bad
put bad into x -- expect x:
put base into a
put "ab" && 12 & "" & "c" after a
put a into y -- expect y: a text of more than thirty-one charactersab 12c
